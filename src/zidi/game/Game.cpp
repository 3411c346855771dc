/*
 * Takes a run through its phases by setting State and passing the work on to the current game
 * mode. LoadGame replaces that mode, while Start, FinishGame and ShutdownGame forward to it. A win
 * is settled in two steps: FinishGame records the result, then SaveWin advances the user's record
 * and reports it. m_WinSaved and m_WinReported carry that progress between the two and are reset
 * for the next level.
 */
#include "zidi/game/Game.h"

#include "engine/scene/World.h"
#include "framework/core/Text.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/GameSetting.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/game/GameBase.h"
#include "zidi/game/LevelSceneManager.h"
#include "zidi/game/RunMoments.h"
#include "zidi/game/RunStats.h"
#include "zidi/services/UserComponent.h"
#include "zidi/services/ZDGameAnalytics.h"

namespace ZIDI {

const char* GameStateName(GameState state) {
    switch (state) {
        case GameState::None:
            return "None";
        case GameState::Init:
            return "Init";
        case GameState::HomeLoad:
            return "HomeLoad";
        case GameState::Loading:
            return "Loading";
        case GameState::Loaded:
            return "Loaded";
        case GameState::Started:
            return "Started";
        case GameState::Finish:
            return "Finish";
        case GameState::Shutdown:
            return "Shutdown";
    }
    // Reached by a value outside the enumerators. The switch has no default, so compilers can warn
    // when a new state lacks a case.
    return "None";
}

// Defined here, where GameBase is a complete type, because the unique_ptr members need that to
// destroy their modes.
Game::Game() = default;
Game::~Game() = default;

void Game::LoadHome() {
    State = GameState::HomeLoad;
    LoadGame();
}

void Game::LoadGame() {
    State = GameState::Loading;
    m_WinSaved = false;
    // True means that no win is outstanding, which is what WinAwaitsSave reads.
    m_WinReported = true;
    // The mode that asked for this load (from its own shutdown) is still on
    // the stack; it is released on the next load.
    m_PreviousGame = std::move(m_CurrentGame);
    m_CurrentGame = std::make_unique<LevelGame>();
    UserComponent* user = GameEntry::User();
    RunStats::Get().BeginLevel(user ? user->GetCurLogicLevelId() : 0, CurrentUILevelId(), {},
                               LevelGame::EffectiveSkinType(), Engine::World::Get().GetTime().time);
    m_CurrentGame->OnLoad();
    // The scene name is chosen during OnLoad, so it can be passed to the statistics only after
    // that call.
    if (const auto* level = dynamic_cast<const LevelGame*>(m_CurrentGame.get())) {
        RunStats::Get().SetScene(level->CurLevelName());
    }
    QuilloOnGameStarted(std::to_string(CurrentUILevelId()));
}

void Game::Start() {
    // LevelGame::OnStart sets Started, so a second call ends here.
    if (State != GameState::Loaded || !m_CurrentGame)
        return;
    RunMoments::Note(this, "Start");
    m_CurrentGame->OnStart();
}

void Game::FinishGame(GameFinish finish, std::string_view cause) {
    // The level's number is taken before anything can advance the record: a
    // success form from the pool opens, and saves, inside OnFinish.
    m_FinishedUILevelId = CurrentUILevelId();
    m_FinishCause = cause;
    // Both flags are set before OnFinish runs, because SaveWin may be called from within it and
    // depends on them.
    m_WinSaved = false;
    m_WinReported = finish != GameFinish::Success;
    State = GameState::Finish;
    const PlayerRootEntity* player = m_CurrentGame ? m_CurrentGame->PlayerRoot() : nullptr;
    // Any finish other than Success counts as a failure, GameFinish::None included.
    const std::string_view result = finish == GameFinish::Success ? "Success" : "Fail";
    if (RunStats::Get().FinishLevel(result, cause, player ? player->AddMoneyNum() : 0,
                                    Engine::World::Get().GetTime().time))
        RunMoments::Note(this, "Finish:" + std::string(result));
    if (m_CurrentGame)
        m_CurrentGame->OnFinish(finish);
    if (finish != GameFinish::Success)
        QuilloOnFinishGame(false, std::to_string(m_FinishedUILevelId), 0);
}

void Game::SaveWin() {
    if (m_WinSaved)
        return;
    // Set before the work, so a call arriving while the record is being saved returns at once.
    m_WinSaved = true;
    const GameSetting* setting = GameSetting::Instance();
    UserComponent* user = GameEntry::User();
    // With no user or with a fixed level the record stays put, but the win is still reported
    // below.
    if (user && !(setting && setting->IsFixLevel())) {
        const int next = user->AddLogicLevelId();
        user->Save(true);
        // Warm up the scene the next level game will load, under the same name.
        LevelSceneManager::Instance().Prelaod(LevelGame::LevelSceneAssetFor(next));
    }
    if (!m_WinReported) {
        m_WinReported = true;
        // The stored number is used because the record may have moved on: a win on level 3 must be
        // reported as Level3 even if the record now shows 4.
        QuilloOnFinishGame(true, std::to_string(m_FinishedUILevelId), 0);
    }
}

void Game::ShutdownGame() {
    State = GameState::Shutdown;
    RunMoments::Note(this, "Shutdown");
    // For a LevelGame this call also loads the next level: it ends in LoadGame, which moves the
    // running mode to m_PreviousGame. State has therefore left Shutdown by the time it returns.
    if (m_CurrentGame)
        m_CurrentGame->OnShutdown();
}

void Game::QuilloOnGameStarted(const std::string& levelNumber) {
    const std::string pro1 = Framework::Text::Format("Level{0}", levelNumber);
    if (auto* analytics = GameEntry::GameAnalytics())
        analytics->LevelStart(pro1, 0);
}

void Game::QuilloOnFinishGame(bool isSuccess, const std::string& levelNumber, float /*userScore*/) {
    // A level number of "7" is reported as "Level7".
    const std::string pro1 = Framework::Text::Format("Level{0}", levelNumber);
    auto* analytics = GameEntry::GameAnalytics();
    if (!analytics)
        return;
    if (isSuccess) {
        analytics->LevelSuccess(pro1, 0);
    } else {
        analytics->LevelFail(pro1, 0);
    }
}

int Game::CurrentUILevelId() {
    UserComponent* user = GameEntry::User();
    return user ? user->GetUILevelId() : 1;
}

}  // namespace ZIDI
