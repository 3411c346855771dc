/*
 * Drives an NPC through idling, following the player and leaping. Following moves the NPC behind
 * the player at each update and then judges the distance: police start to aim, the others show a
 * warning and, after a delay, may change to the swoop state. That state plans a curved path on
 * entry, runs it as a tween and reports to SwoopEnd on arrival. Delayed work goes through
 * IEnumeratorHelper and outlives the call that ordered it, so it carries Refs and checks them
 * before use.
 */
#include "zidi/npc/NpcStates.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"
#include "framework/config/ConfigComponent.h"
#include "framework/core/Log.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/IEnumeratorHelper.h"
#include "zidi/entities/PlayerEvents.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/game/Game.h"
#include "zidi/game/RunMoments.h"
#include "zidi/npc/AIUtility.h"
#include "zidi/npc/MathUtil.h"
#include "zidi/npc/SceneNpcComp.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

namespace ZIDI {

namespace {

float FixedStep() {
    return Engine::World::Get().GetTime().fixedDeltaTime;
}

float ConfigFloat(std::string_view name) {
    const Framework::ConfigComponent* config = GameEntry::Config();
    if (config == nullptr) {
        Framework::Log::Warning("Config is not ready; '{0}' reads as 0.", name);
        return 0;
    }
    return config->GetFloat(name);
}

bool IsFinished() {
    // Having no game counts as not finished, so a missing game does not by itself call off a leap.
    const Game* game = Game::Find();
    return game != nullptr && game->State == GameState::Finish;
}

bool DriftsWhenIdle(SceneNpcType type) {
    // Types not listed here, such as any added later, stand still while idle.
    switch (type) {
        case SceneNpcType::Normal:
        case SceneNpcType::Grandma:
        case SceneNpcType::Boy:
        case SceneNpcType::Girl:
        case SceneNpcType::Headset:
            return true;
        default:
            return false;
    }
}

}  // namespace

void SceneNpcStateBase::OnInit(SceneNpcComp& owner, Machine& fsm) {
    ZDFSMState::OnInit(owner, fsm);
    // Kept because the event handlers and judging helpers are not handed the owner. The state does
    // not own it, and OnInit has to run before any other method here.
    m_CachedOwner = &owner;
    m_CachedFSM = &fsm;
}

// ---------------------------------------------------------------- idle

void SceneNpcIdleState::OnUpdate(SceneNpcComp& owner, Machine& fsm, float dt) {
    SceneNpcStateBase::OnUpdate(owner, fsm, dt);
    if (!DriftsWhenIdle(m_CachedOwner->NpcType))
        return;
    Engine::Transform& npc = m_CachedOwner->GetTransform();
    // The step is the fixed one and dt is not used; normalizing makes the speed independent of the
    // length of the forward vector.
    npc.Translate(npc.Forward().Normalized() * (kDriftSpeed * FixedStep()), false);
}

// ---------------------------------------------------------------- follow

void SceneNpcFollowState::OnEnter(SceneNpcComp& owner, Machine& fsm) {
    SceneNpcStateBase::OnEnter(owner, fsm);
    // Drawn once per entry, so each follower keeps its own place: up to 0.5 closer than the
    // configured distance and up to 0.6 to either side.
    m_MinDolloDis = ConfigFloat("Npc.FollowDis") + MathUtil::Random(-0.5f, 0.f);
    m_FollowX = MathUtil::Random(-0.6f, 0.6f);
    m_CachedOwner->SetRigidbody(false);
    SubscribeEvent(SceneNpcFSM::EventId_CheckPointEnter,
                   Handler::Bind(this, &SceneNpcFollowState::OnCheckPointEnter));
    if (Framework::EventComponent* events = GameEntry::Event()) {
        // The handler captures this state, so the subscription is kept in a member that
        // Unsubscribe resets on exit.
        m_DriveSubscription = events->Subscribe(
            PlayerDriveEvent::EventId,
            [this](Framework::EventSender sender, const Framework::GameEventArgs& e) {
                OnPlayerDrive(sender, e);
            });
    }
    // Police follow straight behind the player. The sideways draw above is made for them too, so
    // the sequence of random numbers does not depend on the type.
    if (m_CachedOwner->IsPolice())
        m_FollowX = 0;
    m_SwoopDealy = ConfigFloat("Npc.SwoopDealy");
    m_SwoopDis = ConfigFloat("Npc.SwoopDis");
    m_FireDis = ConfigFloat("Npc.FireDis");
    if (PlayerRootEntity* player = m_CachedOwner->FindPlayer())
        player->AddFollowNum(1);
    RunMoments::Follower(m_CachedOwner);
}

void SceneNpcFollowState::OnExit(SceneNpcComp& owner, Machine& fsm, bool isShutdown) {
    SceneNpcStateBase::OnExit(owner, fsm, isShutdown);
    Unsubscribe();
}

void SceneNpcFollowState::Unsubscribe() {
    // This must name the same object and method as the subscription in OnEnter, or the handler
    // would stay registered.
    UnsubscribeEvent(SceneNpcFSM::EventId_CheckPointEnter,
                     Handler::Bind(this, &SceneNpcFollowState::OnCheckPointEnter));
    m_DriveSubscription.Reset();
}

void SceneNpcFollowState::OnUpdate(SceneNpcComp& owner, Machine& fsm, float dt) {
    SceneNpcStateBase::OnUpdate(owner, fsm, dt);
    PlayerRootEntity* player = m_CachedOwner->FindPlayer();
    if (player == nullptr)
        return;
    Engine::Transform& npc = m_CachedOwner->GetTransform();
    // Moving comes first, so the judging below measures the distance from where the NPC now
    // stands.
    FollowPlayer(npc, *player, dt);
    m_CachedOwner->ResetBody();
    if (m_CachedOwner->IsPolice())
        JudgeFire(npc, *player);
    else
        JudgeSwoop(npc, *player);
}

void SceneNpcFollowState::FollowPlayer(Engine::Transform& npc, const PlayerRootEntity& player,
                                       float dt) {
    const float distance =
        player.CurPlayerState() == PlayerState::Body ? m_MinDolloDis : m_MinDolloDis + dt;
    const Engine::Vec3 goal =
        player.GetTransform().Position() + Engine::Vec3{m_FollowX, 0, -distance};
    // Each step covers the same fraction of the gap that is left, so a far follower closes in fast
    // and a near one eases in.
    Engine::Vec3 position = Engine::Lerp(npc.Position(), goal, kCatchUp);
    // On a road 10 wide with a player 2 wide the bound is 5 - 1 - 1 = 3, so x stays within -3 and
    // 3. On a very narrow road it would turn negative; raising it to 0 keeps the clamp limits in
    // order and holds the follower at x = 0.
    const float bound = player.RoadWidth * 0.5f - player.PlayerWidth * 0.5f - 1.f;
    position.x = std::clamp(position.x, -std::max(bound, 0.f), std::max(bound, 0.f));
    npc.SetPosition(position);
    // The look aims at the unclamped goal, so a follower held at the road's edge still turns
    // towards its place behind the player.
    LookTowards(npc, goal);
}

void SceneNpcFollowState::LookTowards(Engine::Transform& npc, Engine::Vec3 goal) {
    // Each step's look replaces the last one; aiming the running tween anew
    // does that without making a tween a step for every follower.
    if (m_LookTween.Reaim(goal))
        return;
    m_LookTween.Kill();
    m_LookTween = Engine::Tweens::LookAt(npc, goal, kLookSeconds);
}

void SceneNpcFollowState::JudgeFire(const Engine::Transform& from, PlayerRootEntity& player) {
    if (AIUtility::GetDistance(from, player.GetTransform()) <= m_FireDis)
        m_CachedOwner->StartAim();
}

bool SceneNpcFollowState::IsSeenLongEnough(float inViewSeconds) {
    // The in-view time is a sum of fixed steps: allow for its rounding.
    constexpr float kStepRounding = 1e-4f;
    // Many steps of 0.02 may add up to slightly less than the exact total; without the allowance
    // an NPC seen for just long enough could lose its leap.
    return inViewSeconds + kStepRounding >= kFairWarningSeconds;
}

void SceneNpcFollowState::JudgeSwoop(const Engine::Transform& from, PlayerRootEntity& player) {
    if (!(AIUtility::GetDistance(from, player.GetTransform()) <= m_SwoopDis))
        return;
    // The exclamation is a warning only where the player can see it.
    if (!m_CachedOwner->IsInView())
        return;
    // Asked last, so the player is not consulted about an NPC that is too far away or out of view.
    if (!player.JudgeCanBeHit())
        return;
    m_CachedOwner->HoldSwoopFX(true);
    m_CachedOwner->PlaySwoopFX();
    const Engine::Ref<SceneNpcComp> owner(m_CachedOwner);
    const Engine::Ref<PlayerRootEntity> target(&player);
    // The NPC goes on following during the delay, so everything that decides the leap is judged
    // again when it ends.
    IEnumeratorHelper::Instance().DelayCallback(m_SwoopDealy, [owner, target] {
        SceneNpcComp* npc = owner.Get();
        PlayerRootEntity* p = target.Get();
        if (npc == nullptr || p == nullptr)
            return;
        npc->HoldSwoopFX(false);
        // A fast enough player or a finished level ends the attack without a leap, and this is
        // tested before the viewing time. Otherwise an NPC seen too briefly only gives its hit
        // back through SubBeHitNum, and the rest go on to leap.
        if (p->GetAddSpeed() >= kEscapeBonus || IsFinished()) {
            npc->SwoopEnd(*p, true);
        } else if (!IsSeenLongEnough(npc->InViewSeconds())) {
            Framework::Log::Debug("NPC '{0}' was on screen {1:.2f} s only; its leap is off.",
                                  npc->GetGameObject().Name(), npc->InViewSeconds());
            p->SubBeHitNum();
        } else if (SceneNpcFSM* machine = npc->Fsm()) {
            machine->ChangeState(SceneNpcFState::Swoop);
        }
    });
}

void SceneNpcFollowState::OnCheckPointEnter(Machine& /*fsm*/, const void* /*sender*/,
                                            const std::any& /*data*/) {}

void SceneNpcFollowState::OnPlayerDrive(Framework::EventSender /*sender*/,
                                        const Framework::GameEventArgs& /*e*/) {
    // The callback holds the NPC and not this state. Leaving the follow state does not cancel it,
    // so an NPC that has begun to leap by then is hidden as well.
    const Engine::Ref<SceneNpcComp> owner(m_CachedOwner);
    IEnumeratorHelper::Instance().DelayCallback(kVanishAfterBoarding, [owner] {
        if (SceneNpcComp* npc = owner.Get())
            npc->GetGameObject().SetActive(false);
    });
}

// ---------------------------------------------------------------- swoop

void SceneNpcSwoopState::OnEnter(SceneNpcComp& owner, Machine& fsm) {
    SceneNpcStateBase::OnEnter(owner, fsm);
    m_CachedOwner->SetRigidbody(true);
    PlayerRootEntity* player = m_CachedOwner->FindPlayer();
    if (player == nullptr) {
        Framework::Log::Warning("NPC '{0}' leaps with no player to leap at; it stays put.",
                                m_CachedOwner->GetGameObject().Name());
        return;
    }
    RunMoments::Leap(m_CachedOwner, LeapEvent(m_CachedOwner->InViewSeconds()));
    const Engine::Transform& npc = m_CachedOwner->GetTransform();
    // The landing point lies 4 units past the player along the NPC's own facing and 0.5 up. It is
    // taken once, so a player who moves on afterwards is not tracked.
    const Engine::Vec3 endPos =
        player->GetTransform().Position() + npc.Forward() * 4.f + Engine::Vec3::Up() * 0.5f;
    SwoopMove(endPos, *player);
}

std::string SceneNpcSwoopState::LeapEvent(float inViewSeconds) {
    return fmt::format("Leap:{:.1f}", inViewSeconds);
}

void SceneNpcSwoopState::SwoopMove(Engine::Vec3 endPos, PlayerRootEntity& target) {
    Framework::Log::Debug("SWOOP:::");
    const Engine::Vec3 start = m_CachedOwner->GetTransform().Position();
    // The curve rises half as far as its control point. From y = 0 to y = 0.5 the control lies at
    // 1.75 and the path passes y = 1 halfway.
    const Engine::Vec3 control = (start + endPos) * 0.5f + Engine::Vec3{0, 1.5f, 0};
    std::vector<Engine::Vec3> points = MathUtil::GetBeizerList(start, endPos, control, 50);
    const Engine::Ref<SceneNpcComp> owner(m_CachedOwner);
    const Engine::Ref<PlayerRootEntity> player(&target);
    IEnumeratorHelper::Instance().DelayCallback(
        kLeapStartDelay, [owner, player, points = std::move(points)] {
            SceneNpcComp* npc = owner.Get();
            if (npc == nullptr)
                return;
            npc->PlayAni(SceneNpcComp::Ani_NpcSwoop, 0.2f);
            Engine::PathOptions options;
            // Straight pieces are enough, since the 50 points already trace the curve.
            options.type = Engine::PathType::Linear;
            options.mode = Engine::PathMode::Full3D;
            options.resolution = 10;
            Engine::Tweens::MoveAlongPath(npc->GetTransform(), points, kLeapSeconds, options)
                .OnComplete([owner, player] {
                    // Both are checked again because either may have been destroyed during the
                    // flight. The false passed to SwoopEnd marks a completed leap, where the
                    // follow state passes true for one called off.
                    SceneNpcComp* leaper = owner.Get();
                    PlayerRootEntity* p = player.Get();
                    if (leaper != nullptr && p != nullptr)
                        leaper->SwoopEnd(*p, false);
                });
        });
}

}  // namespace ZIDI
