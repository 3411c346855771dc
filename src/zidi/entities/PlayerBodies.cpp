// The player's three bodies (on foot, in a car, on a motorcycle), its
// animations, the bricks in its hands, the blend-shape pulses of its hands and
// bag, and its reactions to strikes, knocks and losses.

#include "engine/animation/Animator.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"
#include "framework/entity/EntityComponent.h"
#include "framework/event/EventComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/IEnumeratorHelper.h"
#include "zidi/entities/EntityExtension.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/game/RunMoments.h"
#include "zidi/services/NativeComponent.h"
#include "zidi/services/ZDGameAnalytics.h"

#include <algorithm>
#include <memory>

namespace ZIDI {

// One row of the bodies table: where the man sits, the capsule, how fast the
// body steers (smaller is faster) and runs.
struct PlayerRootEntity::BodySetup {
    Engine::Transform* seatParent = nullptr;  // none: the body stands at the root's origin
    // The capsule and steering defaults equal the on-foot values that BodyState() sets by itself;
    // both vehicles pass all five fields.
    float capsuleRadius = 0.6f;
    float capsuleHeight = 1.8f;
    float turnSpeedCoe = 0.04f;
    float moveSpeed = 0;
};

namespace {

// Blend shapes are addressed by index, so these must match the shape order in the man's and the
// bag's meshes. The first two belong to the man, the last two to the bag.
constexpr int kManRightShape = 0;
constexpr int kManLeftShape = 1;
constexpr int kBagPulseShape = 0;
constexpr int kBagFullShape = 1;
constexpr float kStrikeBagAdd = 6;
// Seconds a contact waits before it is judged, so that a second one arriving meanwhile makes the
// strike two-handed.
constexpr float kStrikeWindow = 0.016f;
constexpr int kOilTankHitEffect = 4002;
constexpr float kEffectKeepTime = 3.f;

GameState CurrentState() {
    return Game::Instance().State;
}

void SetActive(Engine::Transform* node, bool active) {
    if (node)
        node->GetGameObject().SetActive(active);
}

const char* AttackTypeName(PlayerRootEntity::AttackType type) {
    switch (type) {
        case PlayerRootEntity::AttackType::Left:
            return "Left";
        case PlayerRootEntity::AttackType::Right:
            return "Right";
        case PlayerRootEntity::AttackType::Both:
            return "Both";
        default:
            return "None";
    }
}

}  // namespace

// ---------------------------------------------------------------- bodies

void PlayerRootEntity::InitBodyPartial() {
    // Runs at each show, so nodes and components are looked up afresh for a reused player. A child
    // that is not found leaves an empty handle, which the methods below test before they use it.
    const Engine::Transform& root = GetTransform();
    Body = root.Find("Body");
    m_CarsNode = root.Find("Cars");
    m_MotorcycleNode = root.Find("Motorcycle");
    const Engine::Transform* body = Body.Get();
    if (!body)
        Engine::Log::Warning("The player entity has no child 'Body'.");
    m_CachedAnimator = body ? body->GetGameObject().GetComponent<Engine::Animator>() : nullptr;

    // Without a Body child the meshes are searched for from the root instead.
    const Engine::Transform& parts = body ? *body : root;
    m_ManMesh = parts.FindDescendant("ManMesh");
    m_SkinMeshRender = m_ManMesh
                           ? m_ManMesh->GetGameObject().GetComponent<Engine::SkinnedMeshRenderer>()
                           : nullptr;
    m_Bag = parts.FindDescendant("Bag");
    m_BagMesh =
        m_Bag ? m_Bag->GetGameObject().GetComponent<Engine::SkinnedMeshRenderer>() : nullptr;
    // Must follow the renderer lookups above, since the shape setters do nothing without a mesh.
    // It clears the weights left by an earlier show, such as a full bag.
    ResetBodyPartial();

    m_BrickLeft = root.FindDescendant("BrickL");
    m_BrickRight = root.FindDescendant("BrickR");
    const bool skinA = LevelGame::EffectiveSkinType() == Zandor::ZDGameAnalytics::SkinA;
    const Engine::Vec3 brickEuler = skinA ? Engine::Vec3{0, 0, 0} : Engine::Vec3{0, 0, 180};
    for (Engine::Transform* brick : {m_BrickLeft.Get(), m_BrickRight.Get()}) {
        if (!brick)
            continue;
        // DropBrick() moves and turns the bricks at an arrest, so a player shown again needs them
        // put back into its hands.
        brick->SetLocalPosition(Engine::Vec3::Zero());
        brick->SetLocalEulerAngles(brickEuler);
    }
    // Comes last because it switches the nodes and bricks found above.
    BodyState(true);
}

void PlayerRootEntity::ResetBodyPartial() {
    SetManShape(kManRightShape, 0);
    SetManShape(kManLeftShape, 0);
    SetBagShape(kBagPulseShape, 0);
    SetBagShape(kBagFullShape, 0);
}

// Returns the player to its feet in two stages. The visible parts and the capsule change at once;
// the state, steering and speed follow in the callback, one second later or with no delay at the
// start of a show. Until then m_CurPlayerState and m_MoveSpeed keep the vehicle's values.
void PlayerRootEntity::BodyState(bool isStart) {
    ShowBrick(true);
    SetActive(m_CarsNode.Get(), false);
    SetActive(m_MotorcycleNode.Get(), false);
    SetActive(Body.Get(), true);
    if (Engine::Transform* body = Body.Get())
        body->SetLocalPosition(Engine::Vec3::Zero());
    SetCapsule(0.6f, 1.8f);
    // A vehicle boarded before the landing keeps its rider.
    const BodyStamp stamp = CurrentBodyStamp();
    IEnumeratorHelper::Instance().DelayCallback(
        isStart ? 0.f : 1.f, [self = Self(), stamp, isStart] {
            PlayerRootEntity* player = self.Get();
            if (!player || !player->IsBodyUnchangedSince(stamp))
                return;
            // Raised at each body change, here and in both Drive methods, so that delayed work can
            // tell whether the body it began with is still the current one.
            ++player->m_BodyChangeSerial;
            player->m_TurnSpeedCoe = 0.04f;
            player->m_CurPlayerState = PlayerState::Body;
            player->m_MoveSpeed = player->m_BodyMoveSpeed;
            // The state and speed above are set even when the level has ended; just the animation
            // is left out, which keeps the closing pose.
            if (CurrentState() == GameState::Finish)
                return;
            if (isStart)
                player->PlayAni_StandIdle(0);
            else
                player->PlayAni_Run(0.2f);
        });
}

// Boards the car at once, without the delay of BodyState(). Touching another car while driving
// returns early, so the event is fired and the moment noted once per boarding.
void PlayerRootEntity::DriveCarState() {
    if (m_CurPlayerState == PlayerState::Car)
        return;
    ShowBrick(false);
    ++m_BodyChangeSerial;
    m_CurPlayerState = PlayerState::Car;
    if (Framework::EventComponent* events = GameEntry::Event())
        events->Fire(this, std::make_shared<PlayerDriveEvent>(PlayerState::Car));
    RunMoments::Vehicle(this, "Car");
    // Started while Body is still active, because the cached animator sits on that object and it
    // is switched off below.
    PlayAni_DriveCar(0);
    SetActive(m_CarsNode.Get(), true);
    SetActive(m_MotorcycleNode.Get(), false);
    SetActive(Body.Get(), false);
    ApplyBodySetup({m_CarsNode.Get(), 1.3f, 4.8f, 0.5f, m_CarMoveSpeed});
}

void PlayerRootEntity::DriveMotorcycleState() {
    if (m_CurPlayerState == PlayerState::Motorcycle)
        return;
    ShowBrick(false);
    ++m_BodyChangeSerial;
    m_CurPlayerState = PlayerState::Motorcycle;
    if (Framework::EventComponent* events = GameEntry::Event())
        events->Fire(this, std::make_shared<PlayerDriveEvent>(PlayerState::Motorcycle));
    RunMoments::Vehicle(this, "Motorcycle");
    SetActive(m_CarsNode.Get(), false);
    SetActive(m_MotorcycleNode.Get(), true);
    // A car hides the body, so a change straight from car to motorcycle has to bring the rider
    // back before the riding animation starts.
    SetActive(Body.Get(), true);
    ApplyBodySetup({m_MotorcycleNode.Get(), 0.6f, 1.8f, 0.6f, m_MotorMoveSpeed});
    PlayAni_DriveMotor(0);
}

void PlayerRootEntity::ApplyBodySetup(const BodySetup& setup) {
    // The seat's position is local to the vehicle node but is copied as a position local to the
    // body's own parent. The two agree as long as the vehicle node sits at the root's origin,
    // unturned and unscaled. A vehicle without a SeatPoint puts the body at the origin.
    if (Engine::Transform* body = Body.Get()) {
        const Engine::Transform* seat =
            setup.seatParent ? setup.seatParent->Find("SeatPoint") : nullptr;
        body->SetLocalPosition(seat ? seat->LocalPosition() : Engine::Vec3::Zero());
    }
    SetCapsule(setup.capsuleRadius, setup.capsuleHeight);
    m_TurnSpeedCoe = setup.turnSpeedCoe;
    m_MoveSpeed = setup.moveSpeed;
}

void PlayerRootEntity::SetCapsule(float radius, float height) {
    Engine::CapsuleCollider* capsule = m_CapsuleCollider.Get();
    if (!capsule)
        return;
    capsule->SetRadius(radius);
    capsule->SetHeight(height);
    // Standing on the ground whatever its size.
    const Engine::Vec3 center = capsule->Center();
    // The centre is raised to half the height, which keeps the bottom at the root's level: 1.8
    // gives 0.9 on foot and 4.8 gives 2.4 in the car. A capsule cannot be shorter than its two end
    // caps, so a radius of 1.3 with a height of 2 would count as 2.6 and give 1.3.
    capsule->SetCenter({center.x, std::max(height, 2 * radius) * 0.5f, center.z});
}

void PlayerRootEntity::ShowBrick(bool isShow) {
    SetActive(m_BrickLeft.Get(), isShow);
    SetActive(m_BrickRight.Get(), isShow);
}

void PlayerRootEntity::DropBrick() {
    // The callback holds handles to the bricks and not the player, and tests each when it runs,
    // since a brick may be gone after the half second.
    IEnumeratorHelper::Instance().DelayCallback(0.5f, [left = m_BrickLeft, right = m_BrickRight] {
        for (Engine::Transform* brick : {left.Get(), right.Get()}) {
            if (!brick)
                continue;
            Engine::Tweens::MoveAxisTo(*brick, Engine::Axis::Y, 0, 0.5f);
            Engine::Tweens::LocalRotateTo(*brick, {0, 0, 0}, 0.5f, Engine::RotateMode::Fastest);
        }
    });
}

// ---------------------------------------------------------------- animations

void PlayerRootEntity::PlayAni_StandIdle(float fadeTime) {
    if (CurrentState() != GameState::Finish)
        PlayAnim(Ani_StandIdle, fadeTime);
}

// Ignored for a rider, who keeps the riding pose, and after the level has ended, so a late
// callback cannot replace the closing animation with running.
void PlayerRootEntity::PlayAni_Run(float fadeTime) {
    if (CurrentState() != GameState::Finish && IsOnFoot())
        PlayAnim(Ani_Run, fadeTime);
}

void PlayerRootEntity::PlayAni_BeAttack(float fadeTime) {
    if (CurrentState() != GameState::Finish && IsOnFoot())
        PlayAnim(Ani_BeAttack, fadeTime);
}

// Has no test for Finish, unlike the run and idle animations: its callers end the level first and
// then play it.
void PlayerRootEntity::PlayAni_Dead(float fadeTime) {
    if (IsOnFoot())
        PlayAnim(Ani_Dead, fadeTime);
}

void PlayerRootEntity::PlayAni_DriveCar(float fadeTime) {
    PlayAnim(Ani_DriveCar, fadeTime);
}
void PlayerRootEntity::PlayAni_DriveMotor(float fadeTime) {
    PlayAnim(Ani_DriveMotor, fadeTime);
}
// Has no on-foot test because JudgeOiltank() plays it while m_CurPlayerState is still the vehicle.
void PlayerRootEntity::PlayAni_Flip(float fadeTime) {
    PlayAnim(Ani_Flip, fadeTime);
}
void PlayerRootEntity::PlayAni_Kick(float fadeTime) {
    PlayAnim(Ani_Kick, fadeTime);
}
void PlayerRootEntity::PlayAni_Surrenderk(float fadeTime) {
    PlayAnim(Ani_Surrender, fadeTime);
}
void PlayerRootEntity::PlayAni_Look(float fadeTime) {
    PlayAnim(Ani_Look, fadeTime);
}
void PlayerRootEntity::PlayAni_DeadByWheel(float fadeTime) {
    PlayAnim(Ani_DeadByWheel, fadeTime);
}

// The single way to the animator for the animations above. It always uses the base layer, whatever
// layer is passed, and does nothing without an animator.
void PlayerRootEntity::PlayAnim(std::string_view name, float fadeTime, int /*layer*/) {
    if (Engine::Animator* animator = m_CachedAnimator.Get())
        animator->CrossFade(name, fadeTime, Engine::Animator::kBaseLayer);
}

// ---------------------------------------------------------------- pulses

void PlayerRootEntity::SetManShape(int index, float weight) {
    if (Engine::SkinnedMeshRenderer* mesh = m_SkinMeshRender.Get())
        mesh->SetBlendShapeWeight(index, weight);
}

void PlayerRootEntity::SetBagShape(int index, float weight) {
    if (Engine::SkinnedMeshRenderer* mesh = m_BagMesh.Get())
        mesh->SetBlendShapeWeight(index, weight);
}

float PlayerRootEntity::BagShape(int index) const {
    const Engine::SkinnedMeshRenderer* mesh = m_BagMesh.Get();
    return mesh ? mesh->GetBlendShapeWeight(index) : 0.f;
}

// Chains two fades, 0.1 s to clench and 0.3 s to release, so `action` runs about 0.4 s after the
// call, just after the bag's pulse has been started. Both hands are set to 0 first, since an
// earlier strike with the other hand may have left its weight part of the way.
void PlayerRootEntity::PlayHandBlendAni(AttackType type, std::function<void()> action) {
    SetManShape(kManRightShape, 0);
    SetManShape(kManLeftShape, 0);
    const auto apply = [self = Self(), type](float value) {
        PlayerRootEntity* player = self.Get();
        // Riding skips just the shape writes. The fades run on, so `action` is still called at the
        // end and can restore what the strike changed.
        if (!player || !player->IsOnFoot())
            return;
        if (type == AttackType::Both || type == AttackType::Right)
            player->SetManShape(kManRightShape, value);
        if (type == AttackType::Both || type == AttackType::Left)
            player->SetManShape(kManLeftShape, value);
    };
    // The release starts from far past full, so the hand stays clenched for
    // most of it before it opens.
    const auto release = [self = Self(), apply, action = std::move(action)] {
        IEnumeratorHelper::Instance().FadeValue(1000, 0, 0.3f, apply, [self, action] {
            if (PlayerRootEntity* player = self.Get())
                player->PlayBagBlendAni(kStrikeBagAdd);
            if (action)
                action();
        });
    };
    IEnumeratorHelper::Instance().FadeValue(0, 100, 0.1f, apply, release);
}

// The pulse shape swells to 100 in 0.1 s and sinks back in 0.3 s; then the full shape gains 10.
// Ten completed pulses take an empty bag from 0 to 100, and the clamp holds it there.
void PlayerRootEntity::PlayBagBlendAni(float /*addNum*/) {
    SetBagShape(kBagPulseShape, 0);
    const auto pulse = [self = Self()](float value) {
        if (PlayerRootEntity* player = self.Get())
            player->SetBagShape(kBagPulseShape, value);
    };
    const auto fill = [self = Self()] {
        if (PlayerRootEntity* player = self.Get())
            player->SetBagShape(kBagFullShape,
                                std::clamp(player->BagShape(kBagFullShape) + 10, 0.f, 100.f));
    };
    IEnumeratorHelper::Instance().FadeValue(0, 100, 0.1f, pulse, [pulse, fill] {
        IEnumeratorHelper::Instance().FadeValue(100, 0, 0.3f, pulse, fill);
    });
}

// ---------------------------------------------------------------- strikes

void PlayerRootEntity::JudgeBeHit(Engine::Transform& other, SceneNpcFState sceneNpcFState) {
    if (sceneNpcFState == SceneNpcFState::Swoop)
        return;  // a leaping NPC strikes the player instead (JudgeBeHit())
    // Adds the contact and gives it a judgement of its own; JudgeAttackType() then looks at the
    // whole list, not at this entry alone.
    CurTriggerObj.emplace_back(&other);
    IEnumeratorHelper::Instance().DelayCallback(kStrikeWindow, [self = Self()] {
        if (PlayerRootEntity* player = self.Get())
            player->JudgeAttackType();
    });
}

void PlayerRootEntity::JudgeAttackType() {
    // Objects destroyed during the wait are dropped before counting. This keeps front() usable
    // below and stops a vanished NPC from making the strike two-handed.
    std::erase_if(CurTriggerObj,
                  [](const Engine::Ref<Engine::Transform>& entry) { return !entry; });
    if (CurTriggerObj.size() == 1) {
        // With the player at x = 1, an NPC at 0.4 is struck with the left hand and one at 1.6 with
        // the right; an equal x counts as left.
        const bool left = JudgeIsPlayerLeft(CurTriggerObj.front()->Position().x);
        PlayerAttackAni(left ? AttackType::Left : AttackType::Right);
    } else if (CurTriggerObj.size() >= 2) {
        PlayerAttackAni(AttackType::Both);
    }
    // The list outlives the judgement by one more window, so a slightly later contact is still
    // judged together with the first. Contacts at 0 and 10 ms are judged at 16 and 26 ms, and the
    // list is cleared at 32 ms.
    IEnumeratorHelper::Instance().DelayCallback(kStrikeWindow, [self = Self()] {
        if (PlayerRootEntity* player = self.Get())
            player->CurTriggerObj.clear();
    });
}

bool PlayerRootEntity::JudgeIsPlayerLeft(float otherX) const {
    return otherX <= GetTransform().Position().x;
}

// Grows the brick to m_MaxBrick in 0.1 s. Without a callback it then shrinks back to 1 by itself;
// a callback replaces that shrinking, and the caller has to see to it.
void PlayerRootEntity::ScaleBrick(Engine::Transform* brick, std::function<void()> onGrown) {
    if (!brick)
        return;
    Engine::Tweens::ScaleTo(*brick, m_MaxBrick, 0.1f)
        .OnComplete([brick = Engine::Ref<Engine::Transform>(brick), onGrown = std::move(onGrown)] {
            if (onGrown) {
                onGrown();
            } else if (Engine::Transform* b = brick.Get()) {
                Engine::Tweens::ScaleTo(*b, 1.f, 0.3f);
            }
        });
}

void PlayerRootEntity::PlayerAttackAni(AttackType attackType, float /*fadeTime*/) {
    Engine::Log::Debug(std::string("PlayerAttackAni ") + AttackTypeName(attackType));
    if (CurrentState() == GameState::Finish || attackType == AttackType::None)
        return;
    if (IsOnFoot()) {
        // Lasts until the callback passed to PlayHandBlendAni() below sets the speed back to 1.
        if (Engine::Animator* animator = m_CachedAnimator.Get())
            animator->SetSpeed(1.5f);
        const std::string_view state = attackType == AttackType::Left    ? Ani_HitLeft
                                       : attackType == AttackType::Right ? Ani_HitRight
                                                                         : Ani_HitBoth;
        PlayAnim(state, 0.01f);
    }
    // The end of the hand pulse also ends the strike animation. PlayAni_Run() does its own tests,
    // so a player who has boarded a vehicle meanwhile gets the normal animator speed back but
    // keeps its pose.
    PlayHandBlendAni(attackType, [self = Self()] {
        PlayerRootEntity* player = self.Get();
        if (!player)
            return;
        player->PlayAni_Run(0.2f);
        if (Engine::Animator* animator = player->m_CachedAnimator.Get())
            animator->SetSpeed(1);
    });
    switch (attackType) {
        case AttackType::Left:
            ScaleBrick(m_BrickLeft.Get());
            break;
        case AttackType::Right:
            ScaleBrick(m_BrickRight.Get());
            break;
        default: {
            // An empty lambda still makes a non-empty std::function, so the left brick does not
            // shrink on its own. The right brick's callback shrinks both, which keeps the pair in
            // step.
            ScaleBrick(m_BrickLeft.Get(), [] {});
            ScaleBrick(m_BrickRight.Get(), [left = m_BrickLeft, right = m_BrickRight] {
                for (Engine::Transform* brick : {left.Get(), right.Get()}) {
                    if (brick)
                        Engine::Tweens::ScaleTo(*brick, 1.f, 0.3f);
                }
            });
            break;
        }
    }
}

// ---------------------------------------------------------------- knocks

void PlayerRootEntity::JudgeRoadblock() {
    if (isJudgeRoadblock)
        return;  // one knock at a time
    // The flag holds for 0.4 s, longer than the 0.2 s speed fade. A second knock within the fade
    // would otherwise take a half-restored m_MoveSpeed as the speed to return to.
    isJudgeRoadblock = true;
    RunMoments::Note(this, "Roadblock");
    const float origin = m_MoveSpeed;
    if (Engine::Animator* animator = m_CachedAnimator.Get())
        animator->SetSpeed(2);
    Vibrate(true);
    if (IsOnFoot())
        PlayAni_BeAttack(0.2f);
    IEnumeratorHelper& helper = IEnumeratorHelper::Instance();
    // The speed climbs back to that of the body that was knocked; a body
    // changed meanwhile has set its own speed, which the fade leaves alone.
    helper.FadeValue(10, origin, 0.2f, [self = Self(), stamp = CurrentBodyStamp()](float value) {
        PlayerRootEntity* player = self.Get();
        if (player && player->IsBodyUnchangedSince(stamp))
            player->m_MoveSpeed = value;
    });
    helper.DelayCallback(0.4f, [self = Self()] {
        PlayerRootEntity* player = self.Get();
        if (!player)
            return;
        // Released before the tests below, so a player who is riding or whose level has ended does
        // not stay locked against later knocks.
        player->isJudgeRoadblock = false;
        if (Engine::Animator* animator = player->m_CachedAnimator.Get())
            animator->SetSpeed(1);
        if (CurrentState() == GameState::Finish || !player->IsOnFoot())
            return;
        player->PlayAni_Run(0.2f);
        // Sets the on-foot speed outright, whatever value the fade last wrote. A rider returns
        // above and keeps its vehicle's speed.
        player->m_MoveSpeed = player->m_BodyMoveSpeed;
    });
}

// On foot the tank counts as a roadblock and stays where it is. For a rider it vanishes in an
// effect shown 2 units above its position, and the rider is thrown off the vehicle.
void PlayerRootEntity::JudgeOiltank(Engine::Transform& obj) {
    if (IsOnFoot()) {
        JudgeRoadblock();
        return;
    }
    RunMoments::Note(this, "KnockOff");
    Vibrate(true);
    if (Framework::EntityComponent* entities = GameEntry::Entity()) {
        auto data = std::make_shared<EffectData>(kOilTankHitEffect);
        data->SetKeepTime(kEffectKeepTime);
        data->SetPosition(obj.Position() + Engine::Vec3{0, 2, 0});
        EntityExtension::ShowEffect(*entities, std::move(data));
    }
    obj.GetGameObject().SetActive(false);
    // Goes before the flip because it makes the body visible again, which a car hides. Its delayed
    // part fades into running one second later, and that leaves the flip time to play.
    BodyState(false);
    PlayAni_Flip(0.2f);
}

// ---------------------------------------------------------------- losses

void PlayerRootEntity::JudgeBeHit() {
    // A leap cannot hurt a rider.
    if (!IsOnFoot())
        return;
    Vibrate(false);
    // The level ends before the animation starts: once the state is Finish, pending callbacks that
    // ask for running are ignored and the death pose stays.
    FinishLevel(false, "Leap");
    PlayAni_Dead(0);
}

// Unlike a leap, an arrest has no on-foot test, so it ends the level for a rider too.
void PlayerRootEntity::JudgeBeCatched() {
    DropBrick();
    FinishLevel(false, "Arrest");
    PlayAni_Surrenderk(0.2f);
}

}  // namespace ZIDI
