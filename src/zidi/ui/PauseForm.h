#pragma once
// Pausing a level: the pause button of the game form and the overlay it
// opens. While the overlay is up game time stands still (no physics step, no
// tween, no timed wait advances) and only the UI answers; Resume gives game
// time back at the framework's game speed. Losing the window's focus or going
// to the background opens the same overlay, so a player who comes back finds
// the level waiting for Resume instead of running on.

#include "engine/core/Object.h"
#include "engine/scene/Behaviour.h"
#include "zidi/ui/UGuiForm.h"

namespace Engine {
class GameObject;
}

namespace ZIDI {

class CommonButton;

class PauseForm final : public UGuiForm {
public:
    // Stops game time and opens the overlay, while a level is loaded or
    // running; false (and nothing changed) at any other time.
    static bool PauseGame();
    // Closes the overlay and lets game time go on.
    static void ResumeGame();
    // Game time is held by the pause.
    static bool IsGamePaused();
    // The application's pause hook: the window lost the focus or the app went
    // to the background.
    static void OnApplicationPause();
    // The application's resume hook: the platform gave game time back, which
    // the overlay keeps stopped until Resume.
    static void OnApplicationResume();

    void OnInit(const Framework::UserData& userData) override;
    void OnOpen(const Framework::UserData& userData) override;
    void OnClose(bool isShutdown, const Framework::UserData& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

private:
    Engine::Ref<CommonButton> m_ResumeBtn;
    Engine::Ref<CommonButton> m_SettingsBtn;
};

// The game form's pause button: on the holder object "pauseBtnRoot", it shows
// its child "pauseBtn" only while a level is loaded or running and not paused,
// and pauses the game when it is clicked.
class PauseButton final : public Engine::Behaviour {
public:
    void OnStart() override;
    void OnFrameUpdate() override;

    // Whether the button is offered now.
    static bool Offered();

private:
    Engine::Ref<Engine::GameObject> m_Button;
};

}  // namespace ZIDI
