/*
 * Pairs a plain listener list with the behaviour that runs such lists on pointer events. Other
 * code either adds to a list through its accessor or replaces the listeners added in code through
 * the listen methods. The alpha feedback is separate from the lists and can be switched off by
 * itself.
 */
#pragma once
// The game's button: pointer events become six notification lists (enter,
// hover, exit, down, up, click), with optional alpha feedback through the
// object's fade group.

#include "engine/core/Object.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/PointerEvents.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {
class FadeGroup;
}

namespace ZIDI {

// A list of listeners: those authored with the object stay, those added in
// code can be replaced.
class ButtonEvent {
public:
    using Listener = std::function<void()>;
    // A listener gets no token, so it cannot be taken out alone, only together with the others
    // added in code.
    void AddListener(Listener listener) { added_.push_back(std::move(listener)); }
    void AddAuthoredListener(Listener listener) { authored_.push_back(std::move(listener)); }
    void RemoveAllListeners() { added_.clear(); }
    // Counts empty listeners too, though Invoke skips them.
    std::size_t ListenerCount() const { return authored_.size() + added_.size(); }
    void Invoke() const;

private:
    std::vector<Listener> authored_;
    std::vector<Listener> added_;
};

class CommonButton final : public Engine::Behaviour, public Engine::PointerHandler {
public:
    static constexpr float FadeTime = 0.3f;
    static constexpr float OnHoverAlpha = 0.7f;
    // Lower than the hover alpha, so that a press still shows on a button already dimmed to 0.7.
    static constexpr float OnClickAlpha = 0.6f;

    // When false only the alpha changes stop; listeners and the click sound go on.
    bool Fade = true;

    void ReadFields(const Engine::DocumentNode& fields) override;
    void OnCreate() override;
    void OnDisable() override;

    void OnPointerEnter(const Engine::PointerEventData& eventData) override;
    void OnPointerExit(const Engine::PointerEventData& eventData) override;
    void OnPointerDown(const Engine::PointerEventData& eventData) override;
    void OnPointerUp(const Engine::PointerEventData& eventData) override;
    void OnPointerClick(const Engine::PointerEventData& eventData) override;

    void AddOnPointerEnterListen(ButtonEvent::Listener call);
    void AddOnPointerExitListen(ButtonEvent::Listener call);
    void AddOnPointerDownListen(ButtonEvent::Listener call);
    void AddOnPointerUpListen(ButtonEvent::Listener call);

    // Gives out the list itself, so adding the same handler twice makes one click run it twice.
    ButtonEvent& OnClick() { return m_OnClick; }
    ButtonEvent& OnHover() { return m_OnHover; }
    ButtonEvent& OnExit() { return m_OnExit; }
    ButtonEvent& OnDown() { return m_OnDown; }
    ButtonEvent& OnUp() { return m_OnUp; }
    ButtonEvent& OnEnter() { return m_OnEnter; }

private:
    void FadeTo(float alpha);
    void PlayClick();

    ButtonEvent m_OnEnter;
    ButtonEvent m_OnHover;
    ButtonEvent m_OnExit;
    ButtonEvent m_OnUp;
    ButtonEvent m_OnDown;
    ButtonEvent m_OnClick;
    // Filled in by OnCreate; the code checks it for null at each use.
    Engine::Ref<Engine::FadeGroup> m_CanvasGroup;
};

}  // namespace ZIDI
