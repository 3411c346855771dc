/*
 * Checks when GameEntry's service slots fill and empty: each Init call fills its own group from
 * the components in the scene, a slot empties once its service has gone, and a new run starts with
 * none filled. The fixture adds the event and setting services but calls no Init, so each test
 * decides when the slots open.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/event/EventComponent.h"
#include "framework/setting/SettingComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/services/UserComponent.h"

#include <gtest/gtest.h>

namespace {

using ZIDI::GameEntry;

class GameEntryTest : public ::Test::WorldFixture {
protected:
    // Members are initialised in the order declared, so the host must stay above the two services
    // added to it.
    Engine::GameObject& host = Engine::GameObject::Create("Framework");
    Framework::EventComponent& events = host.AddComponent<Framework::EventComponent>();
    Framework::SettingComponent& settings = host.AddComponent<Framework::SettingComponent>();
};

// The framework's slots and the game's own open separately, each on the
// entry's first frame in its turn.
TEST_F(GameEntryTest, SlotsAreEmptyUntilTheirGroupIsFilled) {
    auto& user = host.AddComponent<ZIDI::UserComponent>();
    EXPECT_EQ(GameEntry::Event(), nullptr);
    GameEntry::InitBuiltinComponents();
    EXPECT_EQ(GameEntry::Event(), &events);
    EXPECT_EQ(GameEntry::Setting(), &settings);
    EXPECT_EQ(GameEntry::UI(), nullptr) << "a service the scene lacks";
    EXPECT_EQ(GameEntry::User(), nullptr);
    GameEntry::InitCustomComponents();
    EXPECT_EQ(GameEntry::User(), &user);
}

TEST_F(GameEntryTest, ASlotWhoseServiceHasGoneIsEmpty) {
    GameEntry::InitBuiltinComponents();
    // Destroys the one component and not its host, so the setting service beside it stays.
    world().Destroy(events);
    EXPECT_EQ(GameEntry::Event(), &events) << "until the end of the frame";
    RunFrames(1);
    EXPECT_EQ(GameEntry::Event(), nullptr);
    EXPECT_EQ(GameEntry::Setting(), &settings);
}

// The slots are the run's: a restart's new run fills them afresh.
TEST_F(GameEntryTest, ANewRunStartsWithEmptySlots) {
    GameEntry::InitBuiltinComponents();
    // From here on the fixture's host, events and settings belong to a world that has gone and
    // must not be used.
    BeginNewRun();
    EXPECT_EQ(GameEntry::Event(), nullptr);
    auto& next = Engine::GameObject::Create("Framework").AddComponent<Framework::EventComponent>();
    EXPECT_EQ(GameEntry::Event(), nullptr);
    GameEntry::InitBuiltinComponents();
    EXPECT_EQ(GameEntry::Event(), &next);
}

}  // namespace
