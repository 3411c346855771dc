// The game driver on the real start-up scene: which phases the run goes
// through, when the run may start, and what each finish reports and saves.

#include "support/GameWorld.h"

#include "zidi/core/GameEntry.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/game/RunStats.h"
#include "zidi/services/UserComponent.h"
#include "zidi/ui/UIExtension.h"
#include "zidi/ui/UIFormId.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using ZIDI::Game;
using ZIDI::GameFinish;
using ZIDI::GameState;

class GameDriverTest : public ::Test::GameWorldFixture {
protected:
    GameDriverTest() { ZIDI::RunStats::Get().Reset(); }
    ~GameDriverTest() override { ZIDI::RunStats::Get().Reset(); }

    // Boots on the record of the fifth level (no bank opening).
    void BootOnLevelFive() {
        const nlohmann::json settings = {
            {"Setting.UserData",
             R"({"LogicLevelId":4,"UILevelId":5,"SceneTheme":0,"GameCount":1})"}};
        ::Test::WriteFile(SettingsPath(), settings.dump());
        Boot();
    }
    bool LevelIsIn() {
        const ZIDI::GameBase* mode = Game::Instance().CurrentGame();
        return Game::Instance().State == GameState::Loaded && mode && mode->PlayerRoot();
    }
    bool SuccessFormIsOpen() {
        const Framework::UIComponent* ui = ZIDI::GameEntry::UI();
        return ui && ZIDI::UIExtension::HasUIForm(*ui, ZIDI::UIFormId::SuccessForm);
    }
    int StoredUILevelId() const {
        const nlohmann::json settings = nlohmann::json::parse(::Test::ReadFile(SettingsPath()));
        return nlohmann::json::parse(settings.at("Setting.UserData").get<std::string>())
            .at("UILevelId")
            .get<int>();
    }
};

TEST_F(GameDriverTest, TheRunStartsOnlyFromLoadedAndOnlyOnce) {
    BootOnLevelFive();
    ASSERT_TRUE(RunUntil([] { return Game::Instance().State == GameState::Loading; }, 5.f));
    Game::Instance().Start();
    EXPECT_EQ(Game::Instance().State, GameState::Loading) << "a touch while loading starts nothing";

    ASSERT_TRUE(RunUntil([this] { return LevelIsIn(); }, 20.f));
    Game::Instance().Start();
    EXPECT_EQ(Game::Instance().State, GameState::Started);
    const ZIDI::GameBase* mode = Game::Instance().CurrentGame();
    Game::Instance().Start();
    EXPECT_EQ(Game::Instance().State, GameState::Started);
    EXPECT_EQ(Game::Instance().CurrentGame(), mode);
}

TEST_F(GameDriverTest, ALossIsReportedAtOnceAndTheSameLevelStartsAgain) {
    BootOnLevelFive();
    ASSERT_TRUE(RunUntil([this] { return LevelIsIn(); }, 20.f));
    Game::Instance().Start();
    Game::Instance().FinishGame(GameFinish::Fail, "DebugKey");
    EXPECT_EQ(Game::Instance().State, GameState::Finish);
    EXPECT_EQ(Progressions(), (std::vector<std::string>{"Start Level5", "Fail Level5"}));

    Game::Instance().ShutdownGame();
    // Shutdown and HomeLoad pass at once; the next level waits in Loading.
    EXPECT_EQ(Game::Instance().State, GameState::Loading);
    ASSERT_TRUE(RunUntil([this] { return LevelIsIn(); }, 20.f));
    EXPECT_EQ(Progressions(),
              (std::vector<std::string>{"Start Level5", "Fail Level5", "Start Level5"}));
    EXPECT_EQ(ZIDI::GameEntry::User()->GetUILevelId(), 5);
}

// The first win loads the success form; later wins take it from the pool and
// open it inside FinishGame. Either way the report names the level just
// played and follows the save of the next.
TEST_F(GameDriverTest, AWinIsReportedAsTheLevelPlayedOnceTheNextLevelIsSaved) {
    BootOnLevelFive();
    for (const int level : {5, 6}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(RunUntil([this] { return LevelIsIn(); }, 20.f));
        Game::Instance().Start();
        Game::Instance().FinishGame(GameFinish::Success, "DebugKey");
        ASSERT_TRUE(RunUntil([this] { return SuccessFormIsOpen(); }, 2.f));
        const std::string complete = "Complete Level" + std::to_string(level);
        EXPECT_EQ(Progressions().back(), complete);
        EXPECT_EQ(StoredUILevelId(), level + 1);
        RunSeconds(0.5f);
        EXPECT_EQ(Progressions().back(), complete) << "reported once";
        Game::Instance().ShutdownGame();
    }
    ASSERT_TRUE(RunUntil([this] { return LevelIsIn(); }, 20.f));
    EXPECT_EQ(Progressions(),
              (std::vector<std::string>{"Start Level5", "Complete Level5", "Start Level6",
                                        "Complete Level6", "Start Level7"}));
}

}  // namespace
