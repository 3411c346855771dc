/*
 * Boots the game and follows it through its start-up procedures, checking the log, the settings
 * file, the splash screen and the game state on the way. A test first writes any stored settings,
 * then calls Boot with a device language and, where needed, a resource mode and content path. It
 * then runs frames until a given procedure is current and checks what the earlier ones have left
 * behind. Procedures are recognised by their C++ type through In<T>().
 */
#include "support/GameWorld.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/FadeGroup.h"
#include "framework/config/ConfigComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/procedure/ProcedureComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/setting/SettingComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/Procedures.h"
#include "zidi/core/SplashView.h"
#include "zidi/game/Game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Framework::Language;

class StartUpChainTest : public ::Test::GameWorldFixture {
protected:
    // Gives null when GameEntry has no procedure component, so the tests can poll it at any time.
    Framework::ProcedureBase* Current() {
        auto* procedures = ZIDI::GameEntry::Procedure();
        return procedures ? procedures->CurrentProcedure() : nullptr;
    }
    // The cast turns a null procedure into false, and a class derived from T would also count as
    // T.
    template <class T>
    bool In() {
        return dynamic_cast<T*>(Current()) != nullptr;
    }
    // Call it before Boot, as the tests do, so that the launch finds these values in the file.
    void StoreSettings(const std::string& json) { ::Test::WriteFile(SettingsPath(), json); }
};

TEST_F(StartUpChainTest, EditorModeRunsLaunchSplashPreloadMainInOrder) {
    Boot("English");
    ASSERT_TRUE(RunUntil([&] { return In<ZIDI::ProcedureMain>(); }));
    // Each search is given the previous hit as its start, which ties the five messages to one
    // order.
    const int launch = log.IndexOf("Procedure changed to 'ZIDI.ProcedureLaunch'.");
    const int splash = log.IndexOf("Procedure changed to 'ZIDI.ProcedureSplash'.", launch);
    const int editor = log.IndexOf("Editor resource mode detected.", splash);
    const int preload = log.IndexOf("Procedure changed to 'ZIDI.ProcedurePreload'.", editor);
    const int main = log.IndexOf("Procedure changed to 'ZIDI.ProcedureMain'.", preload);
    EXPECT_GE(launch, 0);
    EXPECT_GT(main, preload);
    EXPECT_GT(preload, 0);
    // These two messages belong to the package route, which
    // PackageModeWithoutAPackWaitsOnTheSplashScreen covers; editor mode goes from splash straight
    // to preload.
    EXPECT_FALSE(log.Contains("ProcedureInitResources"));
    EXPECT_FALSE(log.Contains("Init current variant complete."));
    // The splash wait is one second of game time.
    EXPECT_GE(world().GetTime().time, 1.0);
    EXPECT_EQ(ZIDI::Game::Instance().State, ZIDI::GameState::Loading);
    // Walks the procedure's own list, so a table added there is expected here without a change to
    // this test.
    for (const char* table : ZIDI::ProcedurePreload::DataTableNames) {
        EXPECT_TRUE(log.Contains(std::string("Load data table 'Assets/GameMain/DataTables/") +
                                 table + ".txt' OK."))
            << table;
    }
    EXPECT_TRUE(log.Contains("Load font 'Main SDF' OK."));
}

// One launch: what the settings file holds and what the device reports, then the language and the
// stored text that must come out of them.
struct LanguageCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* stored;  // "" when the store has no language
    const char* device;
    Language expected;
    const char* storedAfter;  // "" when nothing is stored afterwards
};

class LaunchLanguageTest : public StartUpChainTest,
                           public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LaunchLanguageTest, SettlesTheLanguage) {
    const LanguageCase& c = GetParam();
    // With no stored language the file is not written at all, so the launch starts without saved
    // settings.
    if (*c.stored)
        StoreSettings(std::string(R"({"Setting.Language": ")") + c.stored + "\"}");
    Boot(c.device);
    ASSERT_TRUE(RunUntil([&] { return In<ZIDI::ProcedureSplash>(); }));
    EXPECT_EQ(ZIDI::GameEntry::Localization()->GetLanguage(), c.expected);
    const auto* settings = ZIDI::GameEntry::Setting();
    // An empty storedAfter demands that the key is absent, which is stricter than an empty value.
    // Otherwise the text is checked both in memory and in the file, since a change kept only in
    // memory would be lost at the next start.
    if (*c.storedAfter) {
        EXPECT_EQ(settings->GetString("Setting.Language"), c.storedAfter);
        EXPECT_NE(::Test::ReadFile(SettingsPath()).find(c.storedAfter), std::string::npos)
            << "saved at once";
    } else {
        EXPECT_FALSE(settings->HasSetting("Setting.Language"));
    }
}

// A Korean device ends in English and a stored ChineseTraditional is replaced by English; both
// results are written back. A ChineseSimplified device keeps its language without storing it. A
// stored ChineseSimplified wins over an English device. The lower-case "chinesesimplified" does
// not count as a language name, so the device's language applies and the stored text stays as it
// was.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchLanguageTest,
    ::testing::Values(LanguageCase{"FreshKorean", "", "Korean", Language::English, "English"},
                      LanguageCase{"FreshChinese", "", "ChineseSimplified",
                                   Language::ChineseSimplified, ""},
                      LanguageCase{"StoredTraditional", "ChineseTraditional", "English",
                                   Language::English, "English"},
                      LanguageCase{"StoredChinese", "ChineseSimplified", "English",
                                   Language::ChineseSimplified, "ChineseSimplified"},
                      LanguageCase{"StoredNonsense", "chinesesimplified", "ChineseSimplified",
                                   Language::ChineseSimplified, "chinesesimplified"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUpChainTest, SoundGroupsGetTheirStoredOrDefaultSettingsWrittenBack) {
    // Only two keys are stored, so the music values read below must come from defaults that the
    // launch wrote back.
    StoreSettings(R"({"Setting.SoundVolume": 0.25, "Setting.UISoundMuted": true})");
    Boot("English");
    ASSERT_TRUE(RunUntil([&] { return In<ZIDI::ProcedureSplash>(); }));
    const auto* settings = ZIDI::GameEntry::Setting();
    // The fallback arguments are chosen to differ from the expected values: a key that was never
    // written would give -1 here, and the wrong bool in the two checks below.
    EXPECT_FLOAT_EQ(settings->GetFloat("Setting.MusicVolume", -1), 0.3f);
    EXPECT_FLOAT_EQ(settings->GetFloat("Setting.SoundVolume", -1), 0.25f);
    EXPECT_TRUE(settings->GetBool("Setting.UISoundMuted", false));
    EXPECT_FALSE(settings->GetBool("Setting.MusicMuted", true));
    EXPECT_NE(::Test::ReadFile(SettingsPath()).find("Setting.MusicVolume"), std::string::npos);
    EXPECT_TRUE(log.Contains("Init sound settings complete."));
}

// The shipped settings asset shows the health notice only in Chinese.
class HealthNoticeTest : public StartUpChainTest,
                         public ::testing::WithParamInterface<std::pair<const char*, float>> {};

// An alpha of 1 means the notice is shown and 0 that it is hidden. The object must be found in
// both cases, because hiding does not remove it.
TEST_P(HealthNoticeTest, FollowsTheRuleAndTheLanguage) {
    const auto& [device, alpha] = GetParam();
    Boot(device);
    ASSERT_TRUE(RunUntil([&] { return In<ZIDI::ProcedureSplash>(); }));
    const Engine::Transform* health =
        ZIDI::SplashView::instance()->GetTransform().FindDescendant("splash_health");
    ASSERT_NE(health, nullptr);
    EXPECT_FLOAT_EQ(health->GetGameObject().GetComponent<Engine::FadeGroup>()->Alpha(), alpha);
}

INSTANTIATE_TEST_SUITE_P(Cases, HealthNoticeTest,
                         ::testing::Values(std::pair{"ChineseSimplified", 1.f},
                                           std::pair{"English", 0.f}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST_F(StartUpChainTest, PackageModeWithoutAPackWaitsOnTheSplashScreen) {
    // Package mode is switched on with a pack that cannot be opened, so the resources fail to
    // initialize.
    Boot("English", true, DataDir().File("missing.pak"));
    ASSERT_TRUE(RunUntil([&] { return In<ZIDI::ProcedureInitResources>(); }));
    EXPECT_TRUE(log.Contains("Init current variant complete."));
    EXPECT_TRUE(log.Contains("Package resource mode detected."));
    // The variant follows from the language: an English launch gives "en-us".
    EXPECT_EQ(ZIDI::GameEntry::Resource()->CurrentVariant(), "en-us");
    // Three more seconds show that the failure neither moves the chain on nor ends it: the
    // procedure stays current and the splash keeps simulating progress.
    RunSeconds(3);
    EXPECT_TRUE(In<ZIDI::ProcedureInitResources>());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Can not initialize resources"));
    EXPECT_TRUE(ZIDI::SplashView::instance()->IsSimulating());
}

TEST_F(StartUpChainTest, PreloadIgnoresOthersLoadsAndStopsOnAMissingTable) {
    ::Test::TempDir content;
    // Works on a copy, because the next step deletes a table and the shared test content has to
    // stay whole for other tests.
    std::filesystem::copy(ZIDI_TEST_CONTENT_DIR, content.Path(),
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(content.Path() / "Assets/GameMain/DataTables/Sound.txt");
    Boot("English", false, {}, content.Path().string());
    // Stops as soon as preload is current, while its own config load is still open; a flag that is
    // already true would prove nothing about the event fired below.
    ASSERT_TRUE(RunUntil([&] { return In<ZIDI::ProcedurePreload>(); }));

    // A success that another requester's load reports changes no flag.
    const std::string config = "Assets/GameMain/Configs/DefaultConfig.txt";
    // Its address serves as the event's user data, which marks the load as someone else's although
    // the asset name matches.
    int stranger = 0;
    ZIDI::GameEntry::Event()->FireNow(nullptr,
                                      Framework::LoadConfigSuccessEventArgs(config, 0, &stranger));
    // The pointer is used again after more frames have run, which holds because preload is still
    // the current procedure then.
    const auto* preload = dynamic_cast<ZIDI::ProcedurePreload*>(Current());
    EXPECT_FALSE(preload->LoadedFlags().at(config));
    // One flag for each asset that preload waits for; this number has to follow when the list of
    // preloaded assets changes.
    EXPECT_EQ(preload->LoadedFlags().size(), 12u);

    // Time enough for the real loads to report: the config flag turns true through preload's own
    // request, while the deleted Sound table keeps the chain from reaching the main procedure.
    RunSeconds(2);
    EXPECT_TRUE(In<ZIDI::ProcedurePreload>());
    EXPECT_TRUE(preload->LoadedFlags().at(config));
    const std::string sound = "Assets/GameMain/DataTables/Sound.txt";
    EXPECT_TRUE(log.Contains(
        Engine::LogLevel::Error,
        "Can not load data table '" + sound + "' from '" + sound + "' with error message"));
}

}  // namespace
