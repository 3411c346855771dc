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
    void FinishGame(GameFinish finish, std::string_view cause = {});
    void ShutdownGame();

    void QuilloOnGameStarted(const std::string& levelNumber);
    void QuilloOnFinishGame(bool isSuccess, const std::string& levelNumber, float userScore);

private:
    std::string UILevelText() const;

    std::unique_ptr<GameBase> m_CurrentGame;
    // A shut-down mode is kept until the next one has loaded, since its
    // shutdown is what asks for the next load.
    std::unique_ptr<GameBase> m_PreviousGame;
};

}  // namespace ZIDI
