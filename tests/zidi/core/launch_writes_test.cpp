// What the game writes to the settings file, counted as the device sees it:
// a launch that finds its settings stored writes nothing, any other launch
// writes once, and a won level is on the device before it is reported.

#include "support/GameWorld.h"

#include "framework/procedure/ProcedureComponent.h"
#include "framework/setting/SettingsFileWrites.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/Procedures.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/game/RunStats.h"
#include "zidi/services/ZDGameAnalytics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace {

using ZIDI::Game;
using ZIDI::GameState;

// Every value a launch restores, as a launch stores them.
const nlohmann::ordered_json kLaunchSettings = {
    {"Setting.Language", "English"}, {"Setting.MusicMuted", false}, {"Setting.MusicVolume", 0.3},
    {"Setting.SoundMuted", false},   {"Setting.SoundVolume", 1.0},  {"Setting.UISoundMuted", false},
    {"Setting.UISoundVolume", 1.0},
};

class LaunchWritesTest : public ::Test::GameWorldFixture {
protected:
    LaunchWritesTest() { ZIDI::RunStats::Get().Reset(); }
    ~LaunchWritesTest() override { ZIDI::RunStats::Get().Reset(); }

    bool InMain() {
        auto* procedures = ZIDI::GameEntry::Procedure();
        return procedures &&
               dynamic_cast<ZIDI::ProcedureMain*>(procedures->CurrentProcedure()) != nullptr;
    }
    bool LevelIsIn() {
        const ZIDI::GameBase* mode = Game::Instance().CurrentGame();
        return Game::Instance().State == GameState::Loaded && mode && mode->PlayerRoot();
    }
    nlohmann::json Stored() const {
        return nlohmann::json::parse(::Test::ReadFile(SettingsPath()));
    }
};

struct LaunchCase {
    const char* name;
    std::optional<nlohmann::ordered_json> stored;  // none: a first launch
    const char* device;
    std::size_t writes;
};

class LaunchWritesCaseTest : public LaunchWritesTest,
                             public ::testing::WithParamInterface<LaunchCase> {};

// Up to the main procedure with the first level loading: the launch's sound
// and language settings, the splash, the preload.
TEST_P(LaunchWritesCaseTest, WritesOnlyWhatChangedAndAtMostOnce) {
    const LaunchCase& c = GetParam();
    if (c.stored)
        ::Test::WriteFile(SettingsPath(), c.stored->dump());
    ::Test::SettingsFileWrites writes(SettingsPath());
    ASSERT_TRUE(writes.Watching());
    Boot(c.device);
    ASSERT_TRUE(RunUntil([&] { return InMain(); }));
    RunSeconds(1);
    EXPECT_EQ(writes.Count(), c.writes);

    // Whatever was written holds every value the launch restored.
    const nlohmann::json stored = Stored();
    for (const auto& item : kLaunchSettings.items()) {
        if (item.key() != "Setting.Language") {
            EXPECT_TRUE(stored.contains(item.key())) << item.key();
        }
    }
    if (c.stored) {
        EXPECT_EQ(c.writes == 0, ::Test::ReadFile(SettingsPath()) == c.stored->dump());
    }
}

// The launch's settings with some of them stored otherwise.
nlohmann::ordered_json With(const nlohmann::ordered_json& changes) {
    nlohmann::ordered_json settings = kLaunchSettings;
    for (const auto& item : changes.items())
        settings[item.key()] = item.value();
    return settings;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchWritesCaseTest,
    ::testing::Values(
        LaunchCase{"StoredAlready", kLaunchSettings, "English", 0},
        LaunchCase{"StoredMutedAndQuieter",
                   With({{"Setting.MusicMuted", true}, {"Setting.SoundVolume", 0.25}}), "Korean",
                   0},
        LaunchCase{"FirstLaunch", std::nullopt, "English", 1},
        LaunchCase{"FirstLaunchOnADeviceLanguageTheGameLacks", std::nullopt, "Korean", 1},
        LaunchCase{
            "AGroupNotStoredYet",
            nlohmann::ordered_json{{"Setting.SoundVolume", 0.25}, {"Setting.UISoundMuted", true}},
            "English", 1},
        LaunchCase{"AStoredLanguageTheGameLacks",
                   With({{"Setting.Language", "ChineseTraditional"}}), "English", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The won level's progress is on the device when the report of the win goes
// out: an analytics line never tells of a level a crash would take back.
TEST_F(LaunchWritesTest, AWonLevelIsOnTheDeviceBeforeItIsReported) {
    const nlohmann::json settings = {
        {"Setting.UserData", R"({"LogicLevelId":4,"UILevelId":5,"SceneTheme":0,"GameCount":1})"}};
    ::Test::WriteFile(SettingsPath(), settings.dump());
    Boot();
    ASSERT_TRUE(RunUntil([this] { return LevelIsIn(); }, 20.f));
    std::vector<int> storedWhenReported;
    Zandor::ZDGameAnalytics::Find()->On_LevelSuccess1.Add([&](const std::string&, int) {
        const nlohmann::json user =
            nlohmann::json::parse(Stored().at("Setting.UserData").get<std::string>());
        storedWhenReported.push_back(user.at("UILevelId").get<int>());
    });
    ::Test::SettingsFileWrites writes(SettingsPath());
    Game::Instance().Start();
    Game::Instance().FinishGame(ZIDI::GameFinish::Success, "DebugKey");
    ASSERT_TRUE(RunUntil([&] { return !storedWhenReported.empty(); }, 2.f));
    EXPECT_EQ(storedWhenReported, std::vector<int>{6});
    EXPECT_EQ(writes.Count(), 1u);
}

}  // namespace
