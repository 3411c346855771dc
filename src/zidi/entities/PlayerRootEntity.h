#pragma once
// The player's entity logic: it runs down the track by itself at the speed of
// its body or vehicle plus a decaying bonus, is steered sideways by a dragged
// finger, asks whatever it touches what it is, and reacts: it boards
// vehicles, strikes bystanders, is knocked about by road blocks and oil tanks,
// and dies on foot to bullets, gear wheels and leaping followers. The level
// game tracks the shown player by this type; NPCs, forms and the HUD read its
// counters and anchors.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/input/FingerEvent.h"
#include "zidi/entities/Entity.h"
#include "zidi/entities/NpcContact.h"
#include "zidi/entities/PlayerEvents.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace Engine {
class Animator;
class CapsuleCollider;
class Collider;
class Finger;
class ParticleBurst;
class SkinnedMeshRenderer;
class Transform;
struct Collision;
}  // namespace Engine

namespace Framework {
class EntityComponent;
}

namespace ZIDI {

// Where a floating label is anchored on the player.
enum class HUDPlace { Top = 0, Left = 1, Right = 2 };

class PlayerRootEntity final : public Entity {
public:
    // The animator's state names.
    static constexpr std::string_view Ani_StandIdle = "Ani_Player2Idle";
    static constexpr std::string_view Ani_Run = "Ani_Player2Run1";
    static constexpr std::string_view Ani_HitBoth = "Ani_Player2HitM";
    static constexpr std::string_view Ani_HitLeft = "Ani_Player2HitL";
    static constexpr std::string_view Ani_HitRight = "Ani_Player2HitR";
    static constexpr std::string_view Ani_BeAttack = "Ani_Player2BeAttack";
    static constexpr std::string_view Ani_Dead = "Ani_Player2Death";
    static constexpr std::string_view Ani_DriveCar = "Ani_Player2DriveCar";
    static constexpr std::string_view Ani_DriveMotor = "Ani_Player2DriveBike";
    static constexpr std::string_view Ani_Flip = "Ani_Player2JumpCar";
    static constexpr std::string_view Ani_Kick = "Ani_Player2Kick";
    static constexpr std::string_view Ani_Surrender = "Ani_Player2Surrender";
    static constexpr std::string_view Ani_Look = "Ani_Player2Idle1";
    static constexpr std::string_view Ani_DeadByWheel = "Ani_Player2Death2";

    enum class AttackType { None = 0, Left = 1, Right = 2, Both = 3 };

    // Screen pixels of drag that move the steering target one unit sideways.
    static constexpr float kPixelsPerUnit = 90.f;
    // The steering finger's index while none steers: touch fingers count from
    // 0 and the mouse is -1, so neither can stand for "no finger".
    static constexpr int kNoFinger = -2;

    PlayerRootEntity();
    ~PlayerRootEntity() override;

    // Track and player widths; the player's x stays within
    // +-(RoadWidth - PlayerWidth) / 2.
    float RoadWidth = 9;
    float PlayerWidth = 1;
    // A steering drag is under way.
    bool IsTouch = false;
    // NPCs struck within the current strike window.
    std::vector<Engine::Ref<Engine::Transform>> CurTriggerObj;

    // ---- what NPCs, forms and the HUD read and call

    // The money collected in this level; NPCs add to it.
    int AddMoneyNum() const { return m_AddMoneyNum; }
    void SetAddMoneyNum(int money) { m_AddMoneyNum = money; }
    // The anchors of floating labels ("hudTop", "hudLeft", "hudRight").
    Engine::Transform* HudTopTransform() const { return m_HudTopTransform.Get(); }
    Engine::Transform* HudLeftTransform() const { return m_HudLeftTransform.Get(); }
    Engine::Transform* HudRightTransform() const { return m_HudRightTransform.Get(); }
    Engine::Transform* GetHUDPosition(HUDPlace place) const;
    PlayerState CurPlayerState() const { return m_CurPlayerState; }
    Engine::Animator* CachedAnimator() const { return m_CachedAnimator.Get(); }

    // The speed bonus, kept within [0, its cap].
    void AddCurSpeed(float num);
    float GetAddSpeed() const { return m_CurAddSpeed; }
    // The bonus as a fraction of its cap (0 while the cap is not positive).
    float GetSpeedPro() const;

    bool IsCanAddFollow() const { return m_FollowNm < m_MaxFollowNm; }
    // One more follower, whatever `num`, up to the cap.
    void AddFollowNum(int num);
    int FollowNum() const { return m_FollowNm; }

    // The leap counter shared by the NPCs: only the first to ask gets true
    // until SubBeHitNum's reset half a second later.
    bool JudgeCanBeHit();
    void SubBeHitNum();
    void PlaySmileFX();

    // ---- steering and movement

    void Register();
    void UnRegister();
    void ResetData();
    // One physics step of movement of `dt` seconds.
    void Move(float dt);
    // The yaw in degrees that faces along the target's x and z.
    static float RoateTo(Engine::Vec3 _target);
    float MoveSpeed() const { return m_MoveSpeed; }
    float TurnSpeedCoe() const { return m_TurnSpeedCoe; }
    Engine::Vec3 PositionOnTouch() const { return positionOnTouch; }
    int CurrentFingerIndex() const { return currentFingerIndex; }
    void InitBodyData() {}
    void CreateFollowCoin() {}

    // ---- bodies and vehicles

    void InitBodyPartial();
    // Back on foot: the model at once, the state, speed and steering after
    // `isStart` ? 0 : 1 seconds, unless a vehicle was boarded meanwhile.
    void BodyState(bool isStart);
    void DriveCarState();
    void DriveMotorcycleState();
    void ResetBodyPartial();
    void ShowBrick(bool isShow);
    void DropBrick();

    // ---- animations (cross-fades on layer 0, each with its own guard)

    void PlayAni_StandIdle(float fadeTime);
    void PlayAni_Run(float fadeTime);
    void PlayAni_BeAttack(float fadeTime);
    void PlayAni_Dead(float fadeTime);
    void PlayAni_DriveCar(float fadeTime);
    void PlayAni_DriveMotor(float fadeTime);
    void PlayAni_Flip(float fadeTime);
    void PlayAni_Kick(float fadeTime);
    void PlayAni_Surrenderk(float fadeTime);
    void PlayAni_Look(float fadeTime);
    void PlayAni_DeadByWheel(float fadeTime);
    void PlayAnim(std::string_view name, float fadeTime, int layer = 0);

    // ---- blend-shape pulses of the hands and the bag

    void PlayHandBlendAni(AttackType type, std::function<void()> action = {});
    // The bag's pulse; its fullness grows by 10 whatever `addNum`.
    void PlayBagBlendAni(float addNum);

    // ---- reactions

    // A bystander or officer met: struck unless it is leaping.
    void JudgeBeHit(Engine::Transform& other, SceneNpcFState sceneNpcFState);
    void JudgeAttackType();
    bool JudgeIsPlayerLeft(float otherX) const;
    void PlayerAttackAni(AttackType attackType, float fadeTime = 0);
    void JudgeRoadblock();
    void JudgeOiltank(Engine::Transform& obj);
    // A leaping NPC's strike: the level fails when the player is on foot.
    void JudgeBeHit();
    // Arrested by a police car.
    void JudgeBeCatched();

    // The first level's scripted opening (see PlayerBankView.cpp).
    void BankView();
    // Counts shows and hides of this logic.
    int ShowSerial() const { return m_ShowSerial; }

    // ---- contacts

    // A collider entered the player's trigger volume (see PlayerTriggerVolume).
    void OnTriggerVolumeEnter(Engine::Collider& other);
    // Contacts of the body's capsule are collisions; a capsule meeting a
    // trigger is left to the trigger volume, so a contact counts once.
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnCollisionEnter(const Engine::Collision& collision) override;

    // ---- entity and engine hooks

    void OnInit(const Framework::UserData& userData) override;
    void OnShow(const Framework::UserData& userData) override;
    void OnHide(bool isShutdown, const Framework::UserData& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    void OnPhysicsStep() override;

protected:
    Engine::Ref<Engine::Transform> Body;
    Engine::Ref<Engine::Transform> m_CarsNode;
    Engine::Ref<Engine::Transform> m_MotorcycleNode;
    float m_MoveSpeed = 10;

private:
    struct BodySetup;
    // When a delayed body step was scheduled: in which show, after which
    // change of body.
    struct BodyStamp {
        int showSerial = 0;
        int bodyChangeSerial = 0;
    };

    void TouchFingerDown(const Engine::Finger& finger);
    void TouchFingerUpdate(const Engine::Finger& finger);
    void TouchFingerUp(const Engine::Finger& finger);
    void AddFollowCamera();
    void HandleDebugKeys();
    void DecayBonus();
    void RefreshAddSpeedNode();
    void ReadConfig();
    void CheckPointContact(Engine::GameObject& touched);
    void ObstacleContact(Engine::GameObject& touched);
    void AddSpeedContact(Engine::GameObject& touched);
    void NpcContact(Engine::GameObject& touched);
    void ApplyBodySetup(const BodySetup& setup);
    void SetCapsule(float radius, float height);
    void ScaleBrick(Engine::Transform* brick, std::function<void()> onGrown = {});
    void SetManShape(int index, float weight);
    void SetBagShape(int index, float weight);
    float BagShape(int index) const;
    void Vibrate(bool obstacle);
    void ShowEffectAt(int typeId, Engine::Vec3 position);
    // Finishes the level unless it has finished already.
    void FinishLevel(bool success, std::string_view cause);
    float TrackHalfWidth() const { return RoadWidth * 0.5f - PlayerWidth * 0.5f; }
    bool IsOnFoot() const { return m_CurPlayerState == PlayerState::Body; }
    BodyStamp CurrentBodyStamp() const { return {m_ShowSerial, m_BodyChangeSerial}; }
    bool IsBodyUnchangedSince(BodyStamp stamp) const {
        return stamp.showSerial == m_ShowSerial && stamp.bodyChangeSerial == m_BodyChangeSerial;
    }
    // A handle to this logic for delayed steps, which may outlive it.
    Engine::Ref<PlayerRootEntity> Self() { return Engine::Ref<PlayerRootEntity>(this); }

    Engine::Ref<Engine::Transform> m_ManMesh;
    Engine::Ref<Engine::Transform> m_Bag;
    Engine::Ref<Engine::SkinnedMeshRenderer> m_BagMesh;
    Engine::Ref<Engine::SkinnedMeshRenderer> m_SkinMeshRender;
    Engine::Ref<Engine::Transform> m_BrickLeft;
    Engine::Ref<Engine::Transform> m_BrickRight;
    float m_MaxBrick = 2.5f;
    int currentFingerIndex = kNoFinger;
    Engine::Vec3 positionOnTouch{0, 0, 0};
    Engine::Vec3 m_MoveMotion{0, 0, 0};
    bool isJudgeRoadblock = false;
    PlayerState m_CurPlayerState = PlayerState::Body;
    int curBeHieNum = 0;
    Engine::Ref<Engine::CapsuleCollider> m_CapsuleCollider;
    float m_BodyMoveSpeed = 0;
    float m_CarMoveSpeed = 0;
    float m_MotorMoveSpeed = 0;
    float m_TurnSpeedCoe = 0.5f;
    Engine::Ref<Engine::Transform> m_HudTopTransform;
    Engine::Ref<Engine::Transform> m_HudLeftTransform;
    Engine::Ref<Engine::Transform> m_HudRightTransform;
    int m_AddMoneyNum = 0;
    float m_CurAddSpeed = 0;
    float m_MaxAddSpeed = 20;
    Engine::Ref<Engine::Transform> m_AddSpeedNode;
    float m_SubAddSpeed = 0.02f;
    Engine::Ref<Engine::ParticleBurst> m_SmileFX;
    int m_FollowNm = 0;
    int m_MaxFollowNm = 10;

    Engine::Ref<Engine::Animator> m_CachedAnimator;
    Engine::Subscription m_FingerDownSubscription;
    Engine::Subscription m_FingerUpdateSubscription;
    Engine::Subscription m_FingerUpSubscription;
    // Counts shows, so that the opening's steps of an earlier show do nothing
    // to a pooled instance shown again.
    int m_ShowSerial = 0;
    // Counts changes of body: boardings and landings on foot. A delayed body
    // step captures it and stands down once the body changed after it was
    // scheduled, so a late step never undoes a newer boarding.
    int m_BodyChangeSerial = 0;
};

namespace EntityExtension {
// Shown in the group "Default" at priority 90.
void ShowPlayerRoot(Framework::EntityComponent& entityComponent,
                    std::shared_ptr<PlayerRootData> data);
}  // namespace EntityExtension

}  // namespace ZIDI
