#pragma once
// The game driver: which game mode runs and in which phase the run is. Nearly
// everything reads State to decide whether to act.

#include "zidi/core/SingletonMono.h"

#include <memory>
#include <string>
#include <string_view>

namespace ZIDI {

class GameBase;

enum class GameState {
    None = 0,
    Init = 1,
    HomeLoad = 2,
    Loading = 3,
    Loaded = 4,
    Started = 5,
    Finish = 6,
    Shutdown = 7
};

enum class GameFinish { None = 0, Success = 1, Fail = 2 };

const char* GameStateName(GameState state);

class Game final : public SingletonMono<Game> {
public:
    Game();
    ~Game() override;

    GameBase* CurrentGame() const { return m_CurrentGame.get(); }
    GameState State = GameState::None;
    std::string SkinType;
    bool IsSkin = false;

    void Init() { State = GameState::Init; }
    void LoadHome();
    void LoadGame();
    void Start();
    // `cause` names what ended the level for the run summary (EndLine,
    // Bullet, Gearwheel, Leap, Arrest, DebugKey).
    // The report of a loss is made at once; that of a win once its advanced
    // record is saved (SaveWin).
    void FinishGame(GameFinish finish, std::string_view cause = {});
    void ShutdownGame();

    // Advances the record past the level just won and saves it, then reports
    // the win; once a level, whoever calls first: the success form at its
    // opening, or the level game when that form cannot open. A fixed level
    // (the designer switch) keeps the record as it is.
    void SaveWin();
    bool WinSaved() const { return m_WinSaved; }
    // A level was won and its record is not saved yet (the success form is
    // still loading): a run that stops now would lose the win.
    bool WinAwaitsSave() const { return !m_WinReported; }
    // The shown level number of the level that finished last, read before
    // anything advanced it.
    int FinishedUILevelId() const { return m_FinishedUILevelId; }
    // What ended the level that finished last, as FinishGame was told it.
    const std::string& FinishCause() const { return m_FinishCause; }

    void QuilloOnGameStarted(const std::string& levelNumber);
    void QuilloOnFinishGame(bool isSuccess, const std::string& levelNumber, float userScore);

private:
    static int CurrentUILevelId();

    int m_FinishedUILevelId = 1;
    std::string m_FinishCause;
    bool m_WinSaved = false;
    bool m_WinReported = true;

    std::unique_ptr<GameBase> m_CurrentGame;
    // A shut-down mode is kept until the next one has loaded, since its
    // shutdown is what asks for the next load.
    std::unique_ptr<GameBase> m_PreviousGame;
};

}  // namespace ZIDI
