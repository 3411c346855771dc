/*
 * Drives one NPC from standing in a level, through being knocked over, to following the player or
 * retiring. OnStart collects the parts and launches the state machine; while the game is started,
 * each physics step updates the on-screen clock and then the machine. Contact arrives through
 * BeHit, and its later stages run in delayed callbacks that hold Ref handles and test them when
 * they fire. The flag m_FsmRunning, set in OnStart and cleared in OnDestroy, gates the state
 * changes, updates and events sent to the machine.
 */
#include "zidi/npc/SceneNpcComp.h"

#include "engine/animation/Animator.h"
#include "engine/core/Prefetch.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"
#include "framework/core/Log.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/event/EventComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/IEnumeratorHelper.h"
#include "zidi/data/DRNpc.h"
#include "zidi/data/DataTableExtension.h"
#include "zidi/entities/EntityExtension.h"
#include "zidi/entities/PlayerEvents.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/entities/PoliceBulletEntity.h"
#include "zidi/game/CameraFollower.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/game/LevelReader.h"
#include "zidi/game/RunMoments.h"
#include "zidi/npc/AIUtility.h"
#include "zidi/npc/MathUtil.h"
#include "zidi/npc/NpcStates.h"
#include "zidi/npc/StepLookahead.h"
#include "zidi/services/NativeComponent.h"
#include "zidi/ui/HUDComponent.h"
#include "zidi/ui/SoundExtension.h"

#include <charconv>
#include <string>

namespace ZIDI {

namespace {

constexpr float kFadeSeconds = 0.2f;
constexpr float kEffectKeepTime = 3.f;
// Half of kAimDelay, so the scope has finished turning red 0.5 s before the shot.
constexpr float kScopeTweenSeconds = 0.5f;
constexpr float kSmileDelay = 0.2f;
constexpr float kAttackMoveSeconds = 0.5f;
// Every NPC pays what the first row pays, officers included.
constexpr int kPaidNpcType = 1;

// Without a Game both this and IsStarted are false: the physics step then does nothing, and a
// retiring NPC gets the full hide delay.
bool IsFinished() {
    const Game* game = Game::Find();
    return game != nullptr && game->State == GameState::Finish;
}

bool IsStarted() {
    const Game* game = Game::Find();
    return game != nullptr && game->State == GameState::Started;
}

// "NPC" removed wherever it stands, then the rest read as a whole decimal
// number; anything else is no type.
SceneNpcType ParseNpcType(std::string_view name) {
    std::string digits(name);
    constexpr std::string_view kPrefix = "NPC";
    // The search starts again from the front after each removal, so a prefix formed by joining the
    // two sides goes as well: "NNPCPC5" becomes "NPC5" and then "5".
    for (std::size_t at = digits.find(kPrefix); at != std::string::npos; at = digits.find(kPrefix))
        digits.erase(at, kPrefix.size());
    int type = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), type);
    // The whole rest must be the number. "NPC7" gives 7, Boy2; "NPC7 (1)" leaves "7 (1)", where
    // parsing stops at the space, so the name yields None.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        Framework::Log::Warning("NPC '{0}' is not named NPC and a type number; it has no type.",
                                name);
        return SceneNpcType::None;
    }
    // The number is not checked against the enumerators: "NPC12" gives the value 12, which has no
    // name and falls to the default in IdleAnimationOf.
    return static_cast<SceneNpcType>(type);
}

std::string_view IdleAnimationOf(SceneNpcType type) {
    switch (type) {
        case SceneNpcType::Normal:
        case SceneNpcType::Headset:
            return SceneNpcComp::Ani_NpcWalk;
        case SceneNpcType::Phone:
            return SceneNpcComp::Ani_NpcCell;
        case SceneNpcType::Grandma:
            return SceneNpcComp::Ani_Npc3ldle1;
        case SceneNpcType::Boy:
            return SceneNpcComp::Ani_Npc4ldle2;
        case SceneNpcType::Girl:
            return SceneNpcComp::Ani_Npc4ldle1;
        case SceneNpcType::Boy2:
            return SceneNpcComp::Ani_NpcHandleboy1;
        case SceneNpcType::Girl2:
            return SceneNpcComp::Ani_NpcHandlegile1;
        case SceneNpcType::Police:
            return SceneNpcComp::Ani_NpcStandby1;
        default:
            // Empty means that InitNpcType starts no animation; None and numbers without an
            // enumerator end here.
            return {};
    }
}

Engine::Transform* FindIn(const Engine::Ref<Engine::Transform>& parent, std::string_view name) {
    const Engine::Transform* root = parent.Get();
    return root != nullptr ? root->FindDescendant(name) : nullptr;
}

void SetActive(const Engine::Ref<Engine::Transform>& node, bool active) {
    if (Engine::Transform* transform = node.Get())
        transform->GetGameObject().SetActive(active);
}

// Null when any link is absent: no Game, no current mode or no player in it. Callers have to test
// the result.
PlayerRootEntity* CurrentLevelPlayer() {
    const Game* game = Game::Find();
    const GameBase* mode = game != nullptr ? game->CurrentGame() : nullptr;
    return mode != nullptr ? mode->PlayerRoot() : nullptr;
}

Engine::Camera* CurrentLevelCamera() {
    const LevelReader* reader = LevelReader::Find();
    const CameraFollower* rig = reader != nullptr ? reader->CameraFollower() : nullptr;
    Engine::Camera* camera = rig != nullptr ? rig->MainCamera() : nullptr;
    // The level rig's camera wins; the main camera serves when there is no reader, no rig or no
    // camera on the rig.
    return camera != nullptr ? camera : Engine::Camera::Main();
}

}  // namespace

std::string_view EnumName(SceneNpcFState state) {
    switch (state) {
        case SceneNpcFState::Idle:
            return "Idle";
        case SceneNpcFState::Follow:
            return "Follow";
        case SceneNpcFState::Swoop:
            return "Swoop";
        default:
            return "None";
    }
}

SceneNpcFSM::SceneNpcFSM(SceneNpcComp& owner) : ZDFSM(owner) {
    // StepReads casts the state kept under Follow to SceneNpcFollowState, so that key and class
    // must stay paired here.
    AddState(SceneNpcFState::Idle, std::make_unique<SceneNpcIdleState>());
    AddState(SceneNpcFState::Follow, std::make_unique<SceneNpcFollowState>());
    AddState(SceneNpcFState::Swoop, std::make_unique<SceneNpcSwoopState>());
}

// The machine's states are made with the component; it runs from the first
// frame (see OnStart).
SceneNpcComp::SceneNpcComp() : m_SceneNpcFSM(*this) {}
SceneNpcComp::~SceneNpcComp() = default;

// ---------------------------------------------------------------- hooks

void SceneNpcComp::OnStart() {
    // The animator and the ragdoll sit on the "Body" child, the rigidbody on the NPC itself. This
    // comes first because InitNpcType plays an animation and looks for the officer's parts under
    // the body.
    m_Body = GetTransform().FindDescendant("Body");
    if (Engine::Transform* body = m_Body.Get()) {
        m_Animator = body->GetGameObject().GetComponent<Engine::Animator>();
        m_RagdollUtility = body->GetGameObject().GetComponent<Engine::Ragdoll>();
    }
    m_Rigidbody = GetGameObject().GetComponent<Engine::Rigidbody>();
    // Set before the launch, so that CurrentStateKey and Fsm already answer from the machine while
    // the first state is being entered.
    m_FsmRunning = true;
    m_SceneNpcFSM.LaunchWithState(SceneNpcFState::Idle);
    FX_Heart = GetTransform().FindDescendant("FX_Heart1");
    InitNpcType(GetGameObject().Name());
    ReadNpcRow();
    // IsPolice depends on the type that InitNpcType has just read from the name. Officers get no
    // exclamation burst, which turns PlaySwoopFX and HoldSwoopFX into no-ops for them.
    if (!IsPolice()) {
        if (Engine::Transform* fx = GetTransform().FindDescendant("FX_Exclamations1"))
            m_SwoopFX = fx->GetGameObject().GetComponent<Engine::ParticleBurst>();
        // The authored loop setting is read before a hold can change it; HoldSwoopFX needs it to
        // restore the burst.
        if (const Engine::ParticleBurst* burst = m_SwoopFX.Get())
            m_SwoopFXLoops = burst->Loop();
    }
}

void SceneNpcComp::OnFrameUpdate() {
    // Physics steps stop doing work once the game is no longer started, so a follower would
    // otherwise keep its last state. From the finish on, this puts it in idle and makes its body
    // kinematic.
    if (!IsFinished() || !m_FsmRunning)
        return;
    SetRigidbody(true);
    PlayAni(Ani_NpcStandby1, kFadeSeconds);
    m_SceneNpcFSM.ChangeState(SceneNpcFState::Idle);
}

void SceneNpcComp::OnPhysicsStep() {
    if (!m_FsmRunning || !IsStarted())
        return;
    const Engine::Time& time = Engine::World::Get().GetTime();
    StepLookahead& lookahead = StepLookahead::OfThisRun();
    // The same place serves twice: to prefetch for the NPCs expected next, and at the end to file
    // what this one read.
    const std::size_t place = lookahead.Enter(time.physicsStepCount);
    lookahead.PrefetchAhead(place);
    // What the step will reach is asked for together up front (the state
    // after the view check, the body last), so that those trips overlap
    // rather than queue: the hints of the hooks before came in the step
    // before, which need not have been in this order.
    m_SceneNpcFSM.PrefetchCurrentState();
    Engine::PrefetchObject(GetTransform());
    const Engine::Transform* body = m_Body.Get();
    if (body != nullptr)
        Engine::PrefetchObject(*body);
    const float dt = time.fixedDeltaTime;
    // Goes before the machine's update, so that a state judging a leap sees the on-screen time
    // including this step.
    UpdateInView(dt);
    m_SceneNpcFSM.Update(dt);
    // Noted after the update because the update may change the state; the hints then describe the
    // state that the next step will run.
    lookahead.Note(place, StepReads(body));
}

StepLookahead::Reads SceneNpcComp::StepReads(const Engine::Transform* body) const {
    // The component's fields that a step reads come first (see the header).
    constexpr std::size_t kStepFieldBytes = 4 * Engine::kCacheLine;
    // Stays empty outside Follow, the one state whose look-at tween is hinted.
    std::span<const std::byte> tween;
    if (CurrentStateKey() == SceneNpcFState::Follow) {
        // The cast holds because the machine's constructor stores a SceneNpcFollowState under this
        // key.
        const auto* follow = static_cast<const SceneNpcFollowState*>(m_SceneNpcFSM.CurrentState());
        tween = follow->LookTweenMemory();
    }
    return {StepLookahead::PieceOf(this, kStepFieldBytes), m_SceneNpcFSM.CurrentStateMemory(),
            StepLookahead::PieceOf(&GetTransform()), StepLookahead::PieceOf(body), tween};
}

// Leaps are judged by what the player could see: the clock restarts at every
// step the NPC spends off screen.
void SceneNpcComp::UpdateInView(float dt) {
    const Engine::Camera* camera = FindCamera();
    const Engine::Vec3 centre = GetTransform().Position() + Engine::Vec3{0, kViewCentreHeight, 0};
    // A missing camera counts as out of view. With steps of 0.02 s, ten steps in view add up to
    // 0.2 s, and a single step out of view sets the clock back to 0.
    if (camera != nullptr && AIUtility::IsInCameraView(*camera, centre))
        m_InViewSeconds += dt;
    else
        m_InViewSeconds = 0;
}

void SceneNpcComp::OnDestroy() {
    // The flag falls only after Shutdown, so Fsm still returns the machine to code that runs
    // during it. A component destroyed before OnStart never launched the machine and skips this.
    if (m_FsmRunning)
        m_SceneNpcFSM.Shutdown();
    m_FsmRunning = false;
}

// ---------------------------------------------------------------- set-up

void SceneNpcComp::InitNpcType(std::string_view name) {
    NpcType = ParseNpcType(name);
    const std::string_view idle = IdleAnimationOf(NpcType);
    if (!idle.empty())
        PlayAni(idle, kFadeSeconds);
    // Tests the type assigned above, so it cannot move ahead of the parsing.
    if (IsPolice())
        InitPolicePoint();
}

void SceneNpcComp::InitPolicePoint() {
    m_Scope = FindIn(m_Body, "Scope1");
    m_FXShoot = FindIn(m_Body, "FX_Shoot");
    // Hidden until the officer is knocked over and gets up; Recover shows the scope again.
    SetActive(m_Scope, false);
    SetActive(m_FXShoot, false);
}

void SceneNpcComp::ReadNpcRow() {
    const Framework::DataTableComponent* tables = GameEntry::DataTable();
    const DRNpc* row =
        tables != nullptr ? DataTableExtension::GetNpcDataByType(*tables, kPaidNpcType) : nullptr;
    // A missing table component ends here too. Both amounts then keep their default of 0, and the
    // rest of the hit still plays out.
    if (row == nullptr) {
        Framework::Log::Warning("No NPC row of type {0}: NPC '{1}' pays nothing.", kPaidNpcType,
                                GetGameObject().Name());
        return;
    }
    m_AddMoneyNum = row->AddMoney();
    m_AddSpeedNum = row->AddSpeed();
}

// ---------------------------------------------------------------- contact

void SceneNpcComp::BeHit(PlayerRootEntity& player, const JudgeBeHitAction& action) {
    // Taken before anything changes, so the action and the branch below both see the state in
    // which the contact happened.
    const SceneNpcFState state = CurrentStateKey();
    if (action)
        action(GetTransform(), state);
    // A leaping NPC is not knocked over again: the contact counts against the player instead, and
    // only until SwoopEnd clears IsCanHit.
    if (state == SceneNpcFState::Swoop) {
        if (IsCanHit)
            player.JudgeBeHit();
        return;
    }
    // The flag is not reset, so an NPC pays and joins at most once; later contacts outside a leap
    // end here.
    if (isBeHit)
        return;
    isBeHit = true;
    SetActive(FX_Heart, false);
    PlayHitFeedback(player);
    PayPlayer(player);
    // The slot is fixed at the knock, two seconds before Recover decides whether the NPC may
    // follow at all.
    FollowPos = AIUtility::GetPos(CurLine);
    SetRagdoll(true);
    RunMoments::NpcHit(this);
    const Engine::Ref<SceneNpcComp> self = Self();
    const Engine::Ref<PlayerRootEntity> target(&player);
    // Either object may be gone when the delay ends, hence the two handles. If one is, Recover
    // does not run.
    IEnumeratorHelper::Instance().DelayCallback(kRecoverDelay, [self, target] {
        SceneNpcComp* npc = self.Get();
        PlayerRootEntity* p = target.Get();
        if (npc != nullptr && p != nullptr)
            npc->Recover(*p);
    });
}

void SceneNpcComp::PlayHitFeedback(PlayerRootEntity& player) {
    if (NpcType == SceneNpcType::Boy2) {
        ShowEffect(kBoy2HitEffect, {0.2f, 3.f, 0.1f});
        const Engine::Ref<PlayerRootEntity> target(&player);
        IEnumeratorHelper::Instance().DelayCallback(kSmileDelay, [target] {
            if (PlayerRootEntity* p = target.Get())
                p->PlaySmileFX();
        });
    }
    // A draw of 76 shouts and a draw of 75 stays silent. A second draw picks the effect: 2 gives
    // type 4102.
    if (MathUtil::Random(0, 100) > 75)
        ShowEffect(kShoutEffectBase + MathUtil::Random(1, 4), {0, 2.8f, 0.1f});
}

void SceneNpcComp::PayPlayer(PlayerRootEntity& player) {
    if (HUDComponent* hud = GameEntry::HUD())
        hud->ShowBagHud(GetTransform(), m_AddMoneyNum);
    // The player's total grows by the amount, while the event below carries the amount alone: with
    // 50 collected and a pay of 10, the total becomes 60 and the event says 10.
    player.SetAddMoneyNum(player.AddMoneyNum() + m_AddMoneyNum);
    player.AddCurSpeed(m_AddSpeedNum);
    if (Framework::EventComponent* events = GameEntry::Event())
        events->Fire(this, std::make_shared<PlayerAddMoneyEvent>(m_AddMoneyNum));
    ShowEffect(kHitEffect, {0, 1.8f, 0.1f});
    if (NativeComponent* native = GameEntry::Native())
        native->Vibrate(native->ObstacleVibratePat, -1);
    // The index is a reference to a value kept outside the NPC, so the two sounds alternate across
    // hits on different NPCs. Any value but 1 becomes 1: from 0 the sounds played are 10001,
    // 10002, 10001.
    int& index = SoundExtension::CurAttackIndex();
    index = index == 1 ? 2 : 1;
    if (Framework::SoundComponent* sound = GameEntry::Sound())
        SoundExtension::PlaySound(*sound, kAttackSoundBase + index);
}

void SceneNpcComp::Recover(PlayerRootEntity& player) {
    // A knock shortly before the finish can come due after it; the NPC then stays in its ragdoll
    // and does not join.
    if (IsFinished())
        return;
    SetRagdoll(false);
    if (IsPolice()) {
        SetActive(m_Scope, true);
        PlayAni(Ani_Police2Attack, kFadeSeconds);
    } else {
        PlayAni(Ani_NpcRun1, kFadeSeconds);
    }
    // The player is asked now, not at the knock, since its followers may have changed in those two
    // seconds. When it has no room, the NPC retires on its feet, because true keeps SwoopEnd from
    // switching the ragdoll back on.
    if (player.IsCanAddFollow()) {
        if (m_FsmRunning)
            m_SceneNpcFSM.ChangeState(SceneNpcFState::Follow);
    } else {
        SwoopEnd(player, true);
    }
}

void SceneNpcComp::SwoopEnd(PlayerRootEntity& target, bool isOpen) {
    // Cleared before the state changes, so that a contact from here on no longer reaches
    // JudgeBeHit.
    IsCanHit = false;
    if (m_FsmRunning)
        m_SceneNpcFSM.ChangeState(SceneNpcFState::Idle);
    if (!isOpen)
        SetRagdoll(true);
    // After the finish there is no wait beyond a delay of 0; during the run the NPC stays visible
    // for 0.8 s.
    const float hideDelay = IsFinished() ? 0.f : kHideDelay;
    const Engine::Ref<SceneNpcComp> self = Self();
    IEnumeratorHelper::Instance().DelayCallback(hideDelay, [self] {
        // The object is made inactive, not destroyed, and CountNpcStates then lists it as retired.
        if (SceneNpcComp* npc = self.Get())
            npc->GetGameObject().SetActive(false);
    });
    // Runs at once, without waiting for the NPC to vanish.
    target.SubBeHitNum();
}

// ---------------------------------------------------------------- police

void SceneNpcComp::StartAim() {
    // The flag spans the whole cycle. Aiming at 0 s fires at 1 s, and with m_ShootDealy at 5 the
    // flag falls at 6 s; calls in between are ignored.
    if (m_IsShoot)
        return;
    TweenScopeColor(Engine::Color{1, 0, 0, 1});
    m_IsShoot = true;
    const Engine::Ref<SceneNpcComp> self = Self();
    IEnumeratorHelper::Instance().DelayCallback(kAimDelay, [self] {
        if (SceneNpcComp* npc = self.Get())
            npc->CreateBullet();
    });
}

void SceneNpcComp::CreateBullet() {
    PlayAni(Ani_Police2AttackMove, kFadeSeconds);
    const Engine::Ref<SceneNpcComp> self = Self();
    IEnumeratorHelper& delays = IEnumeratorHelper::Instance();
    // The firing pose lasts half a second, then the officer goes back to the attack pose that
    // Recover gave it.
    delays.DelayCallback(kAttackMoveSeconds, [self] {
        if (SceneNpcComp* npc = self.Get())
            npc->PlayAni(Ani_Police2Attack, kFadeSeconds);
    });
    m_Bullet = FindIn(m_Body, "Point");
    const Engine::Transform* muzzle = m_Bullet.Get();
    Framework::EntityComponent* entities = GameEntry::Entity();
    if (muzzle != nullptr && entities != nullptr) {
        auto data = std::make_shared<PoliceBulletData>(kBulletEntity);
        data->SetPosition(muzzle->Position());
        EntityExtension::ShowPoliceBullet(*entities, std::move(data));
        RunMoments::Shot(this);
    } else if (muzzle == nullptr) {
        // Only the bullet is skipped. The code below still runs, so the scope fades back and the
        // officer can start another cycle.
        Framework::Log::Warning("Officer '{0}' has no \"Point\" to shoot from.",
                                GetGameObject().Name());
    }
    TweenScopeColor(Engine::Color::White());
    // This ends the cycle begun in StartAim; without it m_IsShoot would stay set and the officer
    // would never aim again.
    delays.DelayCallback(m_ShootDealy, [self] {
        if (SceneNpcComp* npc = self.Get())
            npc->m_IsShoot = false;
    });
}

void SceneNpcComp::TweenScopeColor(Engine::Color goal) {
    Engine::Transform* scope = m_Scope.Get();
    Engine::MeshRenderer* mesh =
        scope != nullptr ? scope->GetGameObject().GetComponent<Engine::MeshRenderer>() : nullptr;
    if (mesh == nullptr)
        return;
    // The tween calls both functions over half a second, in which the mesh may disappear. They go
    // through the handle: reading then yields white and writing does nothing.
    const Engine::Ref<Engine::MeshRenderer> handle(mesh);
    Engine::Tweens::ColorTo(
        *mesh,
        [handle] {
            const Engine::MeshRenderer* m = handle.Get();
            return m != nullptr ? m->GetMaterial().GetColor() : Engine::Color::White();
        },
        [handle](Engine::Color color) {
            if (Engine::MeshRenderer* m = handle.Get())
                m->GetMaterial().SetColor(color);
        },
        goal, kScopeTweenSeconds);
}

// ---------------------------------------------------------------- small operations

void SceneNpcComp::ResetBody() {
    if (Engine::Transform* body = m_Body.Get()) {
        // Local values, so the body returns to the NPC's own position and heading, wherever the
        // NPC has moved.
        body->SetLocalPosition({0, 0, 0});
        // Euler angles of zero, without the trigonometry: this runs every
        // step for every follower.
        body->SetLocalRotation(Engine::Quat::Identity());
    }
}

void SceneNpcComp::PlaySwoopFX() {
    if (Engine::ParticleBurst* fx = m_SwoopFX.Get())
        fx->Play();
}

void SceneNpcComp::HoldSwoopFX(bool held) {
    // Letting go restores the authored setting and does not force looping off: a burst authored to
    // loop goes on looping.
    if (Engine::ParticleBurst* fx = m_SwoopFX.Get())
        fx->SetLoop(held || m_SwoopFXLoops);
}

void SceneNpcComp::SetRigidbody(bool isKin) {
    if (Engine::Rigidbody* body = m_Rigidbody.Get())
        body->SetIsKinematic(isKin);
}

void SceneNpcComp::PlayAni(std::string_view name, float /*time*/) {
    if (Engine::Animator* animator = m_Animator.Get())
        animator->CrossFade(name, kFadeSeconds, 0);
}

void SceneNpcComp::OnCheckPlayerDrive() {
    // Events sent before the first frame or after the component is destroyed are dropped; the same
    // holds for check points below.
    if (m_FsmRunning)
        m_SceneNpcFSM.FireEvent(this, SceneNpcFSM::EventId_CheckPlayerDrive);
}

void SceneNpcComp::OnCheckPointEnter(CheckPointType checkPointType) {
    if (m_FsmRunning)
        m_SceneNpcFSM.FireEvent(this, SceneNpcFSM::EventId_CheckPointEnter,
                                SceneNpcFsmCheckPointEnterEvent(checkPointType));
}

void SceneNpcComp::SetRagdoll(bool enabled) {
    if (Engine::Ragdoll* ragdoll = m_RagdollUtility.Get())
        ragdoll->SetRagdollEnabled(enabled);
}

void SceneNpcComp::ShowEffect(int typeId, Engine::Vec3 offset) const {
    Framework::EntityComponent* entities = GameEntry::Entity();
    if (entities == nullptr)
        return;
    auto data = std::make_shared<EffectData>(typeId);
    data->SetKeepTime(kEffectKeepTime);
    // The offset is added along the world axes and does not turn with the NPC: at (2, 0, 30) an
    // offset of (0, 1.8, 0.1) gives (2, 1.8, 30.1).
    data->SetPosition(GetTransform().Position() + offset);
    EntityExtension::ShowEffect(*entities, std::move(data));
}

// ---------------------------------------------------------------- queries

SceneNpcFState SceneNpcComp::CurrentStateKey() const {
    return m_FsmRunning ? m_SceneNpcFSM.CurrentStateKey() : SceneNpcFState::None;
}

Engine::Animator* SceneNpcComp::GetAnimator() const {
    return m_Animator.Get();
}

PlayerRootEntity* SceneNpcComp::FindPlayer() const {
    // A finder that was set replaces the default entirely: if it returns null, the level's player
    // is not tried. FindCamera works the same way.
    return m_FindPlayer ? m_FindPlayer() : CurrentLevelPlayer();
}

Engine::Camera* SceneNpcComp::FindCamera() const {
    return m_FindCamera ? m_FindCamera() : CurrentLevelCamera();
}

NpcStateCounts SceneNpcComp::CountNpcStates() {
    NpcStateCounts counts;
    const auto npcs = Engine::World::Get().Scenes().FindObjectsOfType<SceneNpcComp>(true);
    for (const SceneNpcComp* npc : npcs) {
        // Tested before the state, because a retired NPC's machine still reports Idle and would be
        // counted there. An inactive parent has the same effect as retiring.
        if (!npc->GetGameObject().ActiveInHierarchy()) {
            ++counts.retired;
            continue;
        }
        switch (npc->CurrentStateKey()) {
            case SceneNpcFState::Follow:
                ++counts.follow;
                break;
            case SceneNpcFState::Swoop:
                ++counts.swoop;
                break;
            // Takes in None as well, so an active NPC that has not had its first frame counts as
            // idle.
            default:
                ++counts.idle;
                break;
        }
    }
    return counts;
}

}  // namespace ZIDI
