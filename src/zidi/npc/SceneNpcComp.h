#pragma once
// The behaviour of every bystander and police officer standing in a level.
// The player drives all contact: when it runs into an NPC it calls BeHit, the
// NPC falls over in its ragdoll, pays money and speed, and two seconds later
// gets up to follow the player (or leaves when the player has enough
// followers). Followers run on the NPC's own state machine: bystanders may
// leap at the player, officers aim and shoot.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Behaviour.h"
#include "zidi/entities/NpcContact.h"
#include "zidi/npc/CheckInterfaces.h"
#include "zidi/npc/StepLookahead.h"
#include "zidi/npc/fsm/ZDFSM.h"

#include <functional>
#include <memory>
#include <string_view>

namespace Engine {
class Animator;
class Camera;
class ParticleBurst;
class Ragdoll;
class Rigidbody;
class Transform;
}  // namespace Engine

namespace ZIDI {

class SceneNpcComp;

enum class SceneNpcType {
    None = 0,
    Normal = 1,
    Phone = 2,
    Grandma = 3,
    Boy = 4,
    Girl = 5,
    Headset = 6,
    Boy2 = 7,
    Girl2 = 8,
    Police = 101,
};

// "Idle", "Follow", "Swoop" or "None"; names the machine's keys in its
// warnings and in the trace.
std::string_view EnumName(SceneNpcFState state);

class SceneNpcFSM final : public Fsm::ZDFSM<SceneNpcComp, SceneNpcFState> {
public:
    static constexpr int EventId_CheckPointEnter = 1000;
    static constexpr int EventId_CheckPlayerDrive = 1001;

    explicit SceneNpcFSM(SceneNpcComp& owner);
};

// The data of machine event EventId_CheckPointEnter.
class SceneNpcFsmCheckPointEnterEvent {
public:
    explicit SceneNpcFsmCheckPointEnterEvent(ZIDI::CheckPointType pointType)
        : CheckPointType(pointType) {}
    ZIDI::CheckPointType CheckPointType;
};

// How many NPCs of the loaded levels stand in each state; retired NPCs (made
// inactive) count apart.
struct NpcStateCounts {
    int idle = 0;
    int follow = 0;
    int swoop = 0;
    int retired = 0;
};

class SceneNpcComp final : public Engine::Behaviour, public INpcContact {
public:
    // Animator state names (the three idle names are spelled with "ldle").
    static constexpr std::string_view Ani_Npc3ldle1 = "Ani_Npc3ldle1";
    static constexpr std::string_view Ani_Npc4ldle1 = "Ani_Npc4ldle1";
    static constexpr std::string_view Ani_Npc4ldle2 = "Ani_Npc4ldle2";
    static constexpr std::string_view Ani_NpcCell = "Ani_NpcCell";
    static constexpr std::string_view Ani_NpcHandleboy1 = "Ani_NpcHandleboy1";
    static constexpr std::string_view Ani_NpcHandlegile1 = "Ani_NpcHandlegile1";
    static constexpr std::string_view Ani_NpcRun1 = "Ani_NpcRun1";
    static constexpr std::string_view Ani_NpcStandby1 = "Ani_NpcStandby1";
    static constexpr std::string_view Ani_NpcSwoop = "Ani_NpcSwoop";
    static constexpr std::string_view Ani_NpcWalk = "Ani_NpcWalk";
    static constexpr std::string_view Ani_Police2Aming = "Ani_Police2Aming";
    static constexpr std::string_view Ani_Police2Attack = "Ani_Police2Attack";
    static constexpr std::string_view Ani_Police2AttackMove = "Ani_Police2AttackMove";

    // Seconds from the knock to getting up, from retiring to vanishing, from
    // the aim to the shot.
    static constexpr float kRecoverDelay = 2.f;
    static constexpr float kHideDelay = 0.8f;
    static constexpr float kAimDelay = 1.f;
    static constexpr int kHitEffect = 4001;
    static constexpr int kBoy2HitEffect = 4003;
    static constexpr int kShoutEffectBase = 4100;
    static constexpr int kBulletEntity = 6001;
    static constexpr int kAttackSoundBase = 10000;

    // Who the NPC's states chase; by default the current level game's player.
    using PlayerFinder = std::function<PlayerRootEntity*()>;
    // The camera the player sees the NPC through; by default the level rig's.
    using CameraFinder = std::function<Engine::Camera*()>;
    // Height above its feet of the middle of a standing NPC: the point that
    // must be on screen for it to count as seen.
    static constexpr float kViewCentreHeight = 0.9f;

    SceneNpcComp();
    ~SceneNpcComp() override;

    // Read by every physics step of every follower, as are the private
    // fields after it: declared first, they share the cache lines of the
    // behaviour's own fields, and a crowd's step waits on memory once for
    // each line of each follower it touches.
    SceneNpcType NpcType = SceneNpcType::None;

private:
    float m_InViewSeconds = 0;
    // From the first frame until the component goes.
    bool m_FsmRunning = false;
    Engine::Ref<Engine::Transform> m_Body;
    PlayerFinder m_FindPlayer;
    CameraFinder m_FindCamera;
    // Held in place, its current state first (see ZDFSM), so that a step
    // reaches the state without a trip through memory of its own.
    SceneNpcFSM m_SceneNpcFSM;

public:
    // Follower formation slot and its row, handed out when knocked over.
    Engine::Vec3 FollowPos{0, 0, 0};
    int CurLine = 0;
    float FollowSpeed = 10;
    Engine::Ref<Engine::Transform> FX_Heart;
    // A leaping NPC may still catch the player.
    bool IsCanHit = true;

    // ---- what the player and the states call

    void BeHit(PlayerRootEntity& player, const JudgeBeHitAction& action) override;
    // Retires the NPC: idle, no more catching, gone 0.8 s later. Without
    // `isOpen` it collapses in its ragdoll first.
    void SwoopEnd(PlayerRootEntity& target, bool isOpen);
    // Officers: one aim-and-shoot cycle unless one is running.
    void StartAim();
    void ResetBody();
    void PlaySwoopFX();
    // While held, the exclamation keeps bursting over the NPC, so that a
    // pending leap stays announced until it comes or is called off.
    void HoldSwoopFX(bool held);
    void SetRigidbody(bool isKin);
    void PlayAni(std::string_view name, float time);
    void OnCheckPlayerDrive();

    // ---- what the states and the trace read

    bool IsPolice() const { return NpcType == SceneNpcType::Police; }
    bool IsBeHit() const { return isBeHit; }
    bool IsShoot() const { return m_IsShoot; }
    int AddMoneyNum() const { return m_AddMoneyNum; }
    float AddSpeedNum() const { return m_AddSpeedNum; }
    // None before the first frame and after the component is gone.
    SceneNpcFSM* Fsm() { return m_FsmRunning ? &m_SceneNpcFSM : nullptr; }
    const SceneNpcFSM* Fsm() const { return m_FsmRunning ? &m_SceneNpcFSM : nullptr; }
    SceneNpcFState CurrentStateKey() const;
    Engine::Animator* GetAnimator() const;
    Engine::Transform* Scope() const { return m_Scope.Get(); }

    PlayerRootEntity* FindPlayer() const;
    void SetPlayerFinder(PlayerFinder finder) { m_FindPlayer = std::move(finder); }
    Engine::Camera* FindCamera() const;
    void SetCameraFinder(CameraFinder finder) { m_FindCamera = std::move(finder); }

    // Seconds the NPC has been on screen without a break, as of the last
    // physics step of a started level; 0 while it is out of view.
    float InViewSeconds() const { return m_InViewSeconds; }
    bool IsInView() const { return m_InViewSeconds > 0; }

    static NpcStateCounts CountNpcStates();

    // ---- engine hooks

    void OnStart() override;
    void OnFrameUpdate() override;
    void OnPhysicsStep() override;
    void OnDestroy() override;

protected:
    virtual void OnCheckPointEnter(CheckPointType checkPointType);

    Engine::Ref<Engine::Animator> m_Animator;
    Engine::Ref<Engine::Ragdoll> m_RagdollUtility;
    Engine::Ref<Engine::Rigidbody> m_Rigidbody;

private:
    void InitNpcType(std::string_view name);
    void InitPolicePoint();
    void CreateBullet();
    void ReadNpcRow();
    void PayPlayer(PlayerRootEntity& player);
    void PlayHitFeedback(PlayerRootEntity& player);
    void Recover(PlayerRootEntity& player);
    void SetRagdoll(bool enabled);
    void TweenScopeColor(Engine::Color goal);
    void ShowEffect(int typeId, Engine::Vec3 offset) const;
    void UpdateInView(float dt);
    // What a physics step of this NPC read, as hints for the next one.
    StepLookahead::Reads StepReads(const Engine::Transform* body) const;
    Engine::Ref<SceneNpcComp> Self() { return Engine::Ref<SceneNpcComp>(this); }

    Engine::Ref<Engine::Transform> m_Scope;
    Engine::Ref<Engine::Transform> m_Bullet;
    Engine::Ref<Engine::Transform> m_FXShoot;
    float m_ShootDealy = 5;
    bool m_IsShoot = false;
    bool isBeHit = false;
    int m_AddMoneyNum = 0;
    float m_AddSpeedNum = 0;
    Engine::Ref<Engine::ParticleBurst> m_SwoopFX;
    bool m_SwoopFXLoops = false;  // as authored, given back when a hold ends
};

}  // namespace ZIDI
