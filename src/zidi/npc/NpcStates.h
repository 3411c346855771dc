#pragma once
// The three states of an NPC's machine: idle (standing, some types shuffle
// forward), follow (running behind the player; bystanders may schedule a leap,
// officers aim), and swoop (the leap along a curve, which ends the NPC).

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "framework/event/EventComponent.h"
#include "zidi/entities/NpcContact.h"
#include "zidi/npc/fsm/ZDFSMState.h"

#include <any>
#include <cstddef>
#include <span>
#include <string>

namespace Engine {
class Transform;
}

namespace ZIDI {

class SceneNpcComp;
class PlayerRootEntity;

class SceneNpcStateBase : public Fsm::ZDFSMState<SceneNpcComp, SceneNpcFState> {
protected:
    void OnInit(SceneNpcComp& owner, Machine& fsm) override;

    SceneNpcComp* m_CachedOwner = nullptr;
    Machine* m_CachedFSM = nullptr;
};

class SceneNpcIdleState final : public SceneNpcStateBase {
public:
    enum class IdleType { None = 0, Stand = 1, Argue = 2, HoldGun = 3, MoveZ = 4, ByBike = 5 };

    // Units per second of the shuffle of the types that drift.
    static constexpr float kDriftSpeed = 0.05f;

protected:
    void OnUpdate(SceneNpcComp& owner, Machine& fsm, float dt) override;
};

class SceneNpcFollowState final : public SceneNpcStateBase {
public:
    // Fraction of the gap to the slot closed per physics step.
    static constexpr float kCatchUp = 0.025f;
    static constexpr float kLookSeconds = 2.8f;
    static constexpr float kVanishAfterBoarding = 1.5f;
    // A leap is given up when the player's bonus has reached this.
    static constexpr float kEscapeBonus = 5.f;
    // A follower leaps only after this many seconds on screen without a
    // break; one that has slipped out of view calls its leap off and keeps
    // following, free to announce another.
    static constexpr float kFairWarningSeconds = 0.5f;

    // Whether a follower that has been on screen `inViewSeconds` may leap.
    static bool IsSeenLongEnough(float inViewSeconds);

    float MinDolloDis() const { return m_MinDolloDis; }
    float FollowX() const { return m_FollowX; }
    // Where the look-at tween's record lies, for a hint (see StepLookahead).
    std::span<const std::byte> LookTweenMemory() const { return m_LookTween.Memory(); }

protected:
    void OnEnter(SceneNpcComp& owner, Machine& fsm) override;
    void OnUpdate(SceneNpcComp& owner, Machine& fsm, float dt) override;
    void OnExit(SceneNpcComp& owner, Machine& fsm, bool isShutdown) override;

private:
    void OnCheckPointEnter(Machine& fsm, const void* sender, const std::any& data);
    void OnPlayerDrive(Framework::EventSender sender, const Framework::GameEventArgs& e);
    void FollowPlayer(Engine::Transform& npc, const PlayerRootEntity& player, float dt);
    void LookTowards(Engine::Transform& npc, Engine::Vec3 goal);
    void JudgeFire(const Engine::Transform& from, PlayerRootEntity& player);
    void JudgeSwoop(const Engine::Transform& from, PlayerRootEntity& player);
    void Unsubscribe();

    float m_MinDolloDis = 0;
    float m_FollowX = 0;
    float m_SwoopDealy = 0;
    // Read once on entering, like the follow distance: the range checks run
    // every step for every follower.
    float m_SwoopDis = 0;
    float m_FireDis = 0;
    // The look-at of the last step: each step's tween replaces it, so that the
    // tween list stays one entry per follower.
    Engine::Tween m_LookTween;
    Framework::EventSubscription m_DriveSubscription;
};

class SceneNpcSwoopState final : public SceneNpcStateBase {
public:
    static constexpr float kLeapSeconds = 0.5f;
    static constexpr float kLeapStartDelay = 0.01f;

    // The trace's event for a leap whose follower had been on screen
    // `inViewSeconds`: "Leap:" and the seconds with one decimal.
    static std::string LeapEvent(float inViewSeconds);

protected:
    void OnEnter(SceneNpcComp& owner, Machine& fsm) override;

private:
    void SwoopMove(Engine::Vec3 endPos, PlayerRootEntity& target);
};

}  // namespace ZIDI
