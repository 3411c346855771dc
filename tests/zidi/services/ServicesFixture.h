#pragma once
// A world with the settings store (on a temporary file) and the event bus
// registered in GameEntry, for the game's service components.

#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/event/EventComponent.h"
#include "framework/setting/SettingComponent.h"
#include "zidi/core/GameEntry.h"

namespace ServicesTest {

class ServicesFixture : public Test::WorldFixture {
protected:
    ServicesFixture() {
        settings.SetFilePath(dir.File("settings.json"));
        settings.Load();
    }

    // Fills GameEntry once the test has added its components.
    void InitGameEntry() {
        ZIDI::GameEntry::InitBuiltinComponents();
        ZIDI::GameEntry::InitCustomComponents();
    }

    ::Test::TempDir dir;
    Engine::GameObject& host = Engine::GameObject::Create("Framework");
    Framework::SettingComponent& settings = host.AddComponent<Framework::SettingComponent>();
    Framework::EventComponent& events = host.AddComponent<Framework::EventComponent>();
};

}  // namespace ServicesTest
