#include "zidi/ui/PauseForm.h"

#include "engine/core/RunContext.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/FadeGroup.h"
#include "framework/base/BaseComponent.h"
#include "framework/core/Log.h"
#include "framework/ui/UIComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/game/Game.h"
#include "zidi/ui/CommonButton.h"
#include "zidi/ui/FormWidgets.h"
#include "zidi/ui/UIExtension.h"
#include "zidi/ui/UIFormId.h"

namespace ZIDI {
namespace {

// Set from the pause until Resume (or until the overlay goes with the level);
// a new run starts unpaused.
struct PauseState {
    bool paused = false;
};

bool& Paused() {
    return Engine::RunContext::Get().GetOrCreate<PauseState>().paused;
}

Engine::Time* WorldTime() {
    Engine::World* world = Engine::World::Find();
    return world ? &world->GetTime() : nullptr;
}

void StopTime() {
    if (Engine::Time* time = WorldTime())
        time->timeScale = 0;
}

void RestoreTime() {
    const Framework::BaseComponent* base = GameEntry::Base();
    if (Engine::Time* time = WorldTime())
        time->timeScale = base ? base->GameSpeed() : 1.f;
}

bool TimeStopped() {
    const Engine::Time* time = WorldTime();
    return time && time->timeScale == 0;
}

bool LevelRuns() {
    const Game* game = Game::Find();
    return game && (game->State == GameState::Loaded || game->State == GameState::Started);
}

// The overlay is shown or on its way: its template may still be loading.
bool OverlayUpOrComing() {
    const Framework::UIComponent* ui = GameEntry::UI();
    if (!ui)
        return false;
    return UIExtension::HasUIForm(*ui, UIFormId::PauseForm) ||
           UIExtension::IsLoadingUIForm(*ui, UIFormId::PauseForm);
}

void Release() {
    Paused() = false;
    RestoreTime();
}

}  // namespace

bool PauseForm::PauseGame() {
    if (Paused())
        return true;
    Framework::UIComponent* ui = GameEntry::UI();
    if (!ui || !LevelRuns())
        return false;
    // Time stops at once: the overlay's template may take frames to load.
    Paused() = true;
    StopTime();
    if (!OverlayUpOrComing() && !UIExtension::OpenUIForm(*ui, UIFormId::PauseForm)) {
        Framework::Log::Warning("The pause overlay can not open; the game goes on.");
        Release();
        return false;
    }
    return true;
}

void PauseForm::ResumeGame() {
    if (Paused())
        Release();
    Framework::UIComponent* ui = GameEntry::UI();
    if (UGuiForm* form = ui ? UIExtension::GetUIForm(*ui, UIFormId::PauseForm) : nullptr)
        form->Close(true);
}

bool PauseForm::IsGamePaused() {
    return Paused();
}

void PauseForm::OnApplicationPause() {
    PauseGame();
}

void PauseForm::OnApplicationResume() {
    if (Paused())
        StopTime();
}

void PauseForm::OnInit(const Framework::UserData& userData) {
    UGuiForm::OnInit(userData);
    m_ResumeBtn = FormWidgets::GetOrAddButton(*this, "resumeBtn");
    if (CommonButton* button = m_ResumeBtn.Get())
        button->OnClick().AddListener([] { ResumeGame(); });
    m_SettingsBtn = FormWidgets::GetOrAddButton(*this, "settingsBtn");
    if (CommonButton* button = m_SettingsBtn.Get()) {
        button->OnClick().AddListener([] {
            if (Framework::UIComponent* ui = GameEntry::UI())
                UIExtension::OpenUIForm(*ui, UIFormId::SettingsForm);
        });
    }
}

void PauseForm::OnOpen(const Framework::UserData& userData) {
    UGuiForm::OnOpen(userData);
    // Opened by other means than PauseGame, the overlay still holds the game.
    if (!Paused()) {
        Paused() = true;
        StopTime();
    }
    // The fade-in runs on game time, which stands still now: show at once.
    StopAllSequences();
    if (Engine::FadeGroup* group = CanvasGroup())
        group->SetAlpha(1);
}

void PauseForm::OnClose(bool isShutdown, const Framework::UserData& userData) {
    UGuiForm::OnClose(isShutdown, userData);
    // Closed with the level or the framework: the next level must not start
    // with time stopped.
    if (Paused())
        Release();
}

void PauseForm::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    UGuiForm::OnUpdate(elapseSeconds, realElapseSeconds);
    // The platform gives time back when the window regains the focus; the
    // overlay holds it until Resume.
    if (Paused() && !TimeStopped())
        StopTime();
}

// --- The pause button -------------------------------------------------------

bool PauseButton::Offered() {
    return LevelRuns() && !Paused();
}

void PauseButton::OnStart() {
    m_Button = FormWidgets::Descendant(*this, "pauseBtn");
    if (CommonButton* button = FormWidgets::GetOrAddButton(*this, "pauseBtn"))
        button->OnClick().AddListener([] { PauseForm::PauseGame(); });
    OnFrameUpdate();
}

void PauseButton::OnFrameUpdate() {
    // A pause whose overlay never came (its template failed to load) would
    // hold the level for ever.
    if (Paused() && !OverlayUpOrComing()) {
        Framework::Log::Warning("The pause overlay is not up; the game goes on.");
        Release();
    }
    if (Engine::GameObject* button = m_Button.Get(); button && button->ActiveSelf() != Offered())
        button->SetActive(Offered());
}

}  // namespace ZIDI
