/*
 * Turns pointer events into alpha feedback and listener calls. Entering and leaving fade gradually
 * through a sequence, while press and release set the alpha at once; these four react to the left
 * button only. A click plays its sound and then runs its listeners. OnCreate supplies the fade
 * group that the feedback works on.
 */
#include "zidi/ui/CommonButton.h"

#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/FadeGroup.h"
#include "zidi/core/GameEntry.h"
#include "zidi/ui/SoundExtension.h"
#include "zidi/ui/UGuiForm.h"
#include "zidi/ui/UIExtension.h"

namespace ZIDI {

void ButtonEvent::Invoke() const {
    // Listeners may replace listeners; call the ones present now.
    const auto authored = authored_;
    // Because the run works on copies, a listener removed by an earlier one is still called this
    // time, and one added is first called next time.
    const auto added = added_;
    for (const auto& l : authored) {
        // Calling an empty std::function would throw std::bad_function_call.
        if (l)
            l();
    }
    for (const auto& l : added) {
        if (l)
            l();
    }
}

void CommonButton::ReadFields(const Engine::DocumentNode& fields) {
    Fade = fields.GetBool("fade", Fade);
}

void CommonButton::OnCreate() {
    Engine::FadeGroup* group = GetGameObject().GetComponent<Engine::FadeGroup>();
    // A group already on the object is shared rather than doubled.
    m_CanvasGroup = group ? group : &GetGameObject().AddComponent<Engine::FadeGroup>();
}

void CommonButton::OnDisable() {
    // A button disabled in mid-fade or while hovered would otherwise come back dimmed.
    if (Engine::FadeGroup* group = m_CanvasGroup.Get())
        group->SetAlpha(1.f);
}

void CommonButton::FadeTo(float alpha) {
    if (Engine::FadeGroup* group = m_CanvasGroup.Get(); group && IsActiveAndEnabled()) {
        StartSequence(UIExtension::FadeToAlpha(*group, alpha, FadeTime));
    }
}

void CommonButton::OnPointerEnter(const Engine::PointerEventData& eventData) {
    if (eventData.button != Engine::PointerButton::Left)
        return;
    // Ends the running fade first, so that two sequences never pull the same alpha towards
    // different goals.
    StopAllSequences();
    if (Fade)
        FadeTo(OnHoverAlpha);
    m_OnHover.Invoke();
}

void CommonButton::OnPointerExit(const Engine::PointerEventData& eventData) {
    if (eventData.button != Engine::PointerButton::Left)
        return;
    StopAllSequences();
    if (Fade)
        FadeTo(1.f);
    m_OnExit.Invoke();
}

void CommonButton::OnPointerDown(const Engine::PointerEventData& eventData) {
    if (eventData.button != Engine::PointerButton::Left)
        return;
    if (Fade) {
        if (Engine::FadeGroup* group = m_CanvasGroup.Get())
            group->SetAlpha(OnClickAlpha);
    }
    m_OnDown.Invoke();
}

void CommonButton::OnPointerUp(const Engine::PointerEventData& eventData) {
    if (eventData.button != Engine::PointerButton::Left)
        return;
    if (Fade) {
        // Goes back to the hover alpha, not to 1; leaving the button brings the full alpha.
        if (Engine::FadeGroup* group = m_CanvasGroup.Get())
            group->SetAlpha(OnHoverAlpha);
    }
    m_OnUp.Invoke();
}

void CommonButton::OnPointerClick(const Engine::PointerEventData&) {
    PlayClick();
    m_OnClick.Invoke();
}

// Every button clicks, through its form when it has one; before the
// listeners, which may close the form.
void CommonButton::PlayClick() {
    // Without a form above it the button uses the sound component directly, and without that it
    // stays silent.
    if (UGuiForm* form = GetGameObject().GetComponentInParent<UGuiForm>()) {
        form->PlayUISound(SoundExtension::kButtonClickUISoundId);
    } else if (Framework::SoundComponent* sound = GameEntry::Sound()) {
        SoundExtension::PlayUISound(*sound, SoundExtension::kButtonClickUISoundId);
    }
}

void CommonButton::AddOnPointerEnterListen(ButtonEvent::Listener call) {
    m_OnEnter.RemoveAllListeners();
    m_OnEnter.AddListener(std::move(call));
}

// Replaces rather than adds: listeners added in code before are dropped, authored ones stay. The
// down and up versions work the same way.
void CommonButton::AddOnPointerExitListen(ButtonEvent::Listener call) {
    m_OnExit.RemoveAllListeners();
    m_OnExit.AddListener(std::move(call));
}

void CommonButton::AddOnPointerDownListen(ButtonEvent::Listener call) {
    m_OnDown.RemoveAllListeners();
    m_OnDown.AddListener(std::move(call));
}

void CommonButton::AddOnPointerUpListen(ButtonEvent::Listener call) {
    m_OnUp.RemoveAllListeners();
    m_OnUp.AddListener(std::move(call));
}

}  // namespace ZIDI
