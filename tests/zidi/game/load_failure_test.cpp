// What the player sees when a part of the content does not load: a level
// scene, a form's template or one of the start-up preloads. The game never
// sits on an empty loading screen: it offers a retry, which the autoplay bot
// takes, and a headless run that keeps failing ends naming what failed.

#include "support/GameWorld.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/TextLabel.h"
#include "zidi/StartUp.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/SplashView.h"
#include "zidi/game/AutoplayBot.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/game/RunStats.h"
#include "zidi/services/UserComponent.h"
#include "zidi/ui/LoadErrorView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ZIDI::Game;
using ZIDI::GameState;
using ZIDI::LoadErrorView;

// Asset names are relative to the content root. This one names the file to take away, is the key
// under which the error view counts failed tries, and appears in the 'Giving up on' log line.
constexpr const char* kLevel2 = "Assets/GameMain/Scenes/Level/Level2.scene";
constexpr const char* kSuccessForm = "Assets/GameMain/UI/UIForms/SuccessForm.template";

// The game on a copy of the shipped content, so that a test can take a file
// away, and on the record of the second level (no bank opening).
class LoadFailureTest : public ::Test::GameWorldFixture {
protected:
    // The content copy and the settings file must both be in place before Boot reads them, so they
    // are made here and each test boots later. The value of Setting.UserData is itself JSON text
    // inside a JSON string. RunStats is shared by the whole process, so it is reset here and again
    // in the destructor to keep one test's levels out of the next.
    LoadFailureTest() {
        ZIDI::RunStats::Get().Reset();
        fs::copy(ZIDI_TEST_CONTENT_DIR, content_.Path(), fs::copy_options::recursive);
        const nlohmann::json settings = {
            {"Setting.UserData",
             R"({"LogicLevelId":1,"UILevelId":2,"SceneTheme":0,"GameCount":1})"}};
        ::Test::WriteFile(SettingsPath(), settings.dump());
    }
    ~LoadFailureTest() override { ZIDI::RunStats::Get().Reset(); }

    // The name must stay relative: joining an absolute path with operator/ would drop the copy's
    // root and reach outside it.
    fs::path ContentFile(const std::string& assetName) const { return content_.Path() / assetName; }
    // Takes a file away, answering what it held.
    std::string TakeAway(const std::string& assetName) {
        // The text is read before the file goes, so that a test can write it back later.
        std::string text = ::Test::ReadFile(ContentFile(assetName));
        fs::remove(ContentFile(assetName));
        return text;
    }
    void BootOnCopy() { Boot("English", false, {}, content_.Path().string()); }
    // The bot exists only from this call on, which lets a test look at the error view before
    // anything takes the retry.
    void StartBot() { world().GetOrCreateSystem<ZIDI::AutoplayBot>(); }

    static const LoadErrorView* View() { return LoadErrorView::instance(); }
    static bool ViewIsShown() { return View() && View()->IsShown(); }
    // Call this only once ViewIsShown() has held, because View() is dereferenced without a check.
    // A view with no errorText child gives an empty string.
    static std::string ViewText() {
        const Engine::Transform* text = View()->GetTransform().FindDescendant("errorText");
        return text ? text->GetGameObject().GetComponent<Engine::TextLabel>()->Text() : "";
    }
    // The Loaded state alone is not enough: the game mode and its player root must exist too
    // before a test may play on.
    bool LevelIsIn() {
        const ZIDI::GameBase* mode = Game::Instance().CurrentGame();
        return Game::Instance().State == GameState::Loaded && mode && mode->PlayerRoot();
    }
    // Parses twice, first the settings file and then the string it holds. It reads from disk, so
    // it shows what was really saved and not what the game holds in memory.
    nlohmann::json StoredRecord() const {
        const nlohmann::json settings = nlohmann::json::parse(::Test::ReadFile(SettingsPath()));
        return nlohmann::json::parse(settings.at("Setting.UserData").get<std::string>());
    }

private:
    ::Test::TempDir content_;
};

TEST_F(LoadFailureTest, AMissingLevelSceneOffersARetryAndAHeadlessBotGivesUpAfterThreeTries) {
    TakeAway(kLevel2);
    BootOnCopy();
    ASSERT_TRUE(RunUntil([] { return ViewIsShown(); }, 10.f)) << "an empty loading screen";
    EXPECT_EQ(ViewText(), "This level could not be loaded (Level2).");
    EXPECT_EQ(View()->FailedTries(kLevel2), 1);
    EXPECT_FALSE(ZIDI::RunFailed()) << "a player can still try again";

    // Started only after the checks above, as its retries would raise the count past 1.
    StartBot();
    ASSERT_TRUE(RunUntil([] { return ZIDI::RunFailed(); }, 10.f));
    EXPECT_EQ(View()->FailedTries(kLevel2), LoadErrorView::kMaxTries);
    EXPECT_TRUE(ZIDI::ShutdownRequested());
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Error, std::string("Giving up on '") + kLevel2 + "'"));
}

TEST_F(LoadFailureTest, TryingAgainOnceTheSceneIsBackPlaysTheLevel) {
    const std::string scene = TakeAway(kLevel2);
    BootOnCopy();
    ASSERT_TRUE(RunUntil([] { return ViewIsShown(); }, 10.f));
    ::Test::WriteFile(ContentFile(kLevel2), scene);
    // The scene is back before the bot starts, so its retry finds the file.
    StartBot();
    ASSERT_TRUE(RunUntil([this] { return LevelIsIn(); }, 10.f));
    EXPECT_FALSE(ViewIsShown());
    EXPECT_EQ(View()->FailedTries(kLevel2), 0) << "a scene that loaded starts counting afresh";
    EXPECT_EQ(ZIDI::RunStats::Get().Current().scene, "Level2");
}

TEST_F(LoadFailureTest, AMissingSuccessFormStillSavesAndReportsTheWin) {
    // Only the form's template is missing, so the level itself loads and the failure first shows
    // when the win tries to open the form.
    TakeAway(kSuccessForm);
    BootOnCopy();
    ASSERT_TRUE(RunUntil([this] { return LevelIsIn(); }, 20.f));
    Game::Instance().Start();
    Game::Instance().FinishGame(ZIDI::GameFinish::Success, "DebugKey");
    ASSERT_TRUE(RunUntil([] { return ViewIsShown(); }, 5.f));
    EXPECT_EQ(ViewText(), "A screen of the game could not be opened (SuccessForm).");
    // The record began at UILevelId 2, so 3 means the win was stored although its form never
    // opened.
    EXPECT_EQ(StoredRecord().at("UILevelId"), 3);
    EXPECT_EQ(Progressions(), (std::vector<std::string>{"Start Level2", "Complete Level2"}));

    StartBot();
    ASSERT_TRUE(RunUntil([] { return ZIDI::RunFailed(); }, 10.f));
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Error, std::string("Giving up on '") + kSuccessForm + "'"));
    EXPECT_EQ(StoredRecord().at("UILevelId"), 3) << "the retries saved nothing more";
    EXPECT_EQ(Progressions(), (std::vector<std::string>{"Start Level2", "Complete Level2"}));
}

TEST_F(LoadFailureTest, AFailedPreloadEndsAHeadlessRunWithItsErrorLine) {
    TakeAway("Assets/GameMain/DataTables/Sound.txt");
    BootOnCopy();
    // No bot is started here: unlike a missing level scene, a failed preload fails the run without
    // any retry.
    ASSERT_TRUE(RunUntil([] { return ZIDI::RunFailed(); }, 10.f));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "Can not load data table 'Assets/GameMain/DataTables/Sound.txt' from "
                             "'Assets/GameMain/DataTables/Sound.txt'"));
    EXPECT_NE(Game::Instance().State, GameState::Loading) << "the main procedure never ran";
}

// A windowed run cannot end by itself: its splash says what went wrong.
TEST_F(LoadFailureTest, TheSplashSaysInWordsWhatDidNotLoad) {
    BootOnCopy();
    ZIDI::SplashView* splash = ZIDI::SplashView::instance();
    ASSERT_NE(splash, nullptr);
    RunFrames(2);
    // Nothing was taken away; the error is raised by hand. The full asset name goes in, and the
    // text expected below shows just its last part, Sound.txt.
    splash->ShowError("Assets/GameMain/DataTables/Sound.txt");
    EXPECT_TRUE(splash->ShowsError());
    EXPECT_FALSE(splash->IsSimulating());
    const Engine::Transform* tip = splash->GetTransform().FindDescendant("errorTip");
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->GetGameObject().ActiveSelf());
    EXPECT_EQ(tip->GetGameObject().GetComponent<Engine::TextLabel>()->Text(),
              "The game could not load its files (Sound.txt). Please reinstall it.");
}

}  // namespace
