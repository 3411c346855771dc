#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/SceneComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/game/LevelSceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZIDI::LevelSceneManager;
using ZIDI::LevelSceneState;

std::string Text(const Framework::UserData& u) {
    const auto* s = std::any_cast<std::string>(&u);
    return s ? *s : "none";
}

// Two small level scenes in a content folder, the loaders that read them, and
// a journal of the manager's notifications.
class LevelSceneManagerTest : public ::Test::WorldFixture {
protected:
    LevelSceneManagerTest() {
        ::Test::WriteFile(dir.Path() / "A.scene", R"({"name": "A", "objects": [{"name": "InA"}]})");
        ::Test::WriteFile(dir.Path() / "B.scene", R"({"name": "B", "objects": [{"name": "InB"}]})");
        auto& services = Engine::GameObject::Create("Services");
        services.AddComponent<Framework::EventComponent>();
        services.AddComponent<Framework::ResourceComponent>().SetContentRoot(dir.Path().string());
        scenes = &services.AddComponent<Framework::SceneComponent>();
        ZIDI::GameEntry::InitBuiltinComponents();
        manager = &LevelSceneManager::Instance();
        manager->OnLevelSceneLoad.Add([this](const std::string& n, const Framework::UserData& u) {
            journal.push_back("load:" + n + ":" + Text(u));
        });
        manager->OnLevelScenePreload.Add(
            [this](const std::string& n, const Framework::UserData& u) {
                journal.push_back("preload:" + n + ":" + Text(u));
            });
        manager->OnLevelSceneUnLoad.Add([this](const std::string& n, const Framework::UserData&) {
            journal.push_back("unload:" + n);
        });
        manager->OnLevelSceneLoadUpdate.Add(
            [this](const std::string& n, const Framework::UserData& u, float) {
                journal.push_back(
                    std::string("progress:") + n +
                    (std::any_cast<std::shared_ptr<ZIDI::LevelSceneInfo>>(&u) ? ":slot" : ""));
            });
    }
    ~LevelSceneManagerTest() override { ZIDI::GameEntry::Clear(); }

    ::Test::TempDir dir;
    Framework::SceneComponent* scenes = nullptr;
    LevelSceneManager* manager = nullptr;
    std::vector<std::string> journal;
};

TEST_F(LevelSceneManagerTest, LoadDuringAnUnloadWaitsForIt) {
    manager->Load("A.scene");
    RunFrames(3);
    ASSERT_TRUE(scenes->SceneIsLoaded("A.scene"));
    journal.clear();
    manager->Unload("A.scene");
    manager->Load("B.scene");
    EXPECT_EQ(manager->PlayScene().State, LevelSceneState::WaitingForUnload);
    RunFrames(4);
    EXPECT_EQ(journal, (std::vector<std::string>{"unload:A.scene", "progress:B.scene:slot",
                                                 "load:B.scene:none"}));
    EXPECT_FALSE(scenes->SceneIsLoaded("A.scene"));
    EXPECT_TRUE(scenes->SceneIsLoaded("B.scene"));
}

TEST_F(LevelSceneManagerTest, APreloadedSceneIsHandedOverWithoutASecondLoad) {
    manager->Prelaod("B.scene", std::string("p"));
    RunFrames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"preload:B.scene:p"}))
        << "no progress for preloads";
    manager->Load("B.scene", std::string("u"));
    EXPECT_EQ(journal.back(), "load:B.scene:u");
    RunFrames(3);
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_EQ(manager->PreloadScene().State, LevelSceneState::None);
}

TEST_F(LevelSceneManagerTest, LoadOfARunningPreloadWaitsForIt) {
    manager->Prelaod("B.scene");
    manager->Load("B.scene");
    EXPECT_EQ(manager->PlayScene().State, LevelSceneState::WaitingForPreload);
    RunFrames(4);
    EXPECT_EQ(journal, (std::vector<std::string>{"preload:B.scene:none", "load:B.scene:none"}));
}

TEST_F(LevelSceneManagerTest, PreloadOfALoadedSceneDoesNothing) {
    manager->Load("A.scene");
    RunFrames(3);
    journal.clear();
    manager->Prelaod("A.scene");
    RunFrames(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(manager->PreloadScene().State, LevelSceneState::None);
}

TEST_F(LevelSceneManagerTest, AMissingSceneIsLoggedAndLeavesTheSlotLoading) {
    manager->Load("Missing.scene");
    RunFrames(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(manager->PlayScene().State, LevelSceneState::Loading);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Can not load level scene 'Missing.scene'"));
}

}  // namespace
