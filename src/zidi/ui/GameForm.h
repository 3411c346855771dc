#pragma once
// The game form: the level label and a sweeping finger hint until the run
// starts, then a money counter that trails the player on screen and counts
// up (or down) whenever the player's money changes. On the level that opens
// at the bank the run starts by itself, so the hint stays into the run there
// until the player first drags or a few seconds have passed.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/input/FingerEvent.h"
#include "framework/event/EventComponent.h"
#include "zidi/ui/UGuiForm.h"

namespace Engine {
class Camera;
class GameObject;
class Image;
class RectTransform;
class TextLabel;
}  // namespace Engine

namespace ZIDI {

class GameForm final : public UGuiForm {
public:
    static constexpr float kFingerStartX = 90.f;
    static constexpr float kFingerSweep = 210.f;
    static constexpr float kFollowFactorX = 0.3f;
    static constexpr float kFollowFactorY = 0.1f;
    static constexpr float kLongCountTime = 0.3f;
    static constexpr float kShortCountTime = 0.1f;
    // How long the hint stays into a run that started by itself.
    static constexpr float kTeachSeconds = 3.f;

    void OnInit(const Framework::UserData& userData) override;
    void OnOpen(const Framework::UserData& userData) override;
    void OnClose(bool isShutdown, const Framework::UserData& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

    // Places the finger hint for time `t`: it sweeps right in one second and
    // back in the next.
    void UpdateFinger(float t);
    // The point of `rect`'s local plane under the world position (z = 0);
    // zero when there is no main camera.
    Engine::Vec3 World2Screen(const Engine::RectTransform& rect, Engine::Vec3 worldPosition) const;
    void OnPlayerAddMoney(Framework::EventSender sender, const Framework::GameEventArgs& e);

    float ElapseSecondsAddit() const { return m_ElapseSecondsAddit; }
    // The hint stays into the run of this opening (the level opened at the bank).
    bool TeachesSteering() const { return m_TeachesSteering; }

private:
    void FollowPlayer();
    void ShowGuide(bool show);
    bool GuideStaysIntoRun() const;
    void ListenForFirstDrag();
    void StopListeningForDrag();

    Engine::Ref<Engine::RectTransform> m_Finger;
    Engine::Ref<Engine::TextLabel> m_LevelText;
    Engine::Ref<Engine::RectTransform> m_MoneyTips;
    Engine::Ref<Engine::TextLabel> m_MoneyNum;
    Engine::Ref<Engine::GameObject> m_SpeedPro;
    Engine::Ref<Engine::Image> m_ProgressFg;
    Engine::Ref<Engine::Camera> uiCamera;
    float m_ElapseSecondsAddit = 0;
    // Seconds of the run since it started, in this opening.
    float m_RunSeconds = 0;
    bool m_TeachesSteering = false;
    bool m_PlayerHasDragged = false;
    Engine::Subscription m_DragSubscription;
    Framework::EventSubscription addMoneySubscription_;
};

}  // namespace ZIDI
