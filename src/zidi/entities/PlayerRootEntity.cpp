// The player's life cycle, steering, movement, bonus, counters, contact
// dispatch and debug keys. Bodies, animations and reactions are in
// PlayerBodies.cpp, the first level's opening in PlayerBankView.cpp.

#include "zidi/entities/PlayerRootEntity.h"

#include "engine/input/Finger.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/ParticleBurst.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "framework/config/ConfigComponent.h"
#include "framework/core/Log.h"
#include "framework/core/Text.h"
#include "framework/entity/EntityComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/GameSetting.h"
#include "zidi/core/IEnumeratorHelper.h"
#include "zidi/entities/EntityExtension.h"
#include "zidi/game/Game.h"
#include "zidi/game/RunMoments.h"
#include "zidi/npc/CheckInterfaces.h"
#include "zidi/services/NativeComponent.h"
#include "zidi/services/UserComponent.h"

#include <algorithm>
#include <cmath>

namespace ZIDI {
namespace {

constexpr int kPlayerRagLayer = 11;
// Type ids for EffectData. Each needs a row in the entity table, or ShowEntity() logs a warning
// and shows no effect.
constexpr int kBulletHitEffect = 4005;
constexpr int kSpeedBonusEffect = 4006;
constexpr float kEffectKeepTime = 3.f;

GameState CurrentState() {
    return Game::Instance().State;
}

}  // namespace

PlayerRootEntity::PlayerRootEntity() = default;
// The touch handlers hold a handle to this logic, so any left behind when the
// world tears down do nothing.
PlayerRootEntity::~PlayerRootEntity() = default;

// ---------------------------------------------------------------- counters

Engine::Transform* PlayerRootEntity::GetHUDPosition(HUDPlace place) const {
    switch (place) {
        case HUDPlace::Left:
            return HudLeftTransform();
        case HUDPlace::Right:
            return HudRightTransform();
        default:
            return HudTopTransform();
    }
}

// Takes gains and losses alike and keeps the bonus between 0 and the cap: with a cap of 12, 4 plus
// 10 gives 12, and 0.5 minus 1 gives 0. The inner max keeps a negative cap from putting the upper
// bound of std::clamp below the lower, which is undefined.
void PlayerRootEntity::AddCurSpeed(float num) {
    m_CurAddSpeed = std::clamp(m_CurAddSpeed + num, 0.f, std::max(0.f, m_MaxAddSpeed));
}

// The bonus as a share from 0 to 1; a cap of zero gives 0 and avoids the division.
float PlayerRootEntity::GetSpeedPro() const {
    return m_MaxAddSpeed > 0 ? m_CurAddSpeed / m_MaxAddSpeed : 0.f;
}

// Counts one follower per call, whatever number is passed, and stops at the cap.
void PlayerRootEntity::AddFollowNum(int /*num*/) {
    m_FollowNm = std::clamp(m_FollowNm + 1, 0, std::max(0, m_MaxFollowNm));
}

// Asking counts as a hit: the first call gives true and later ones false, until SubBeHitNum() has
// set the counter back to 0.
bool PlayerRootEntity::JudgeCanBeHit() {
    curBeHieNum += 1;
    return curBeHieNum < 2;
}

// Does not subtract one but clears the whole counter, half a second after the call.
void PlayerRootEntity::SubBeHitNum() {
    IEnumeratorHelper::Instance().DelayCallback(0.5f, [self = Self()] {
        if (PlayerRootEntity* player = self.Get())
            player->curBeHieNum = 0;
    });
}

void PlayerRootEntity::PlaySmileFX() {
    if (Engine::ParticleBurst* fx = m_SmileFX.Get())
        fx->Play();
}

// ---------------------------------------------------------------- hooks

void PlayerRootEntity::OnInit(const Framework::UserData& userData) {
    Entity::OnInit(userData);
    m_CapsuleCollider = GetGameObject().GetComponent<Engine::CapsuleCollider>();
    const Engine::Transform& root = GetTransform();
    m_HudTopTransform = root.FindDescendant("hudTop");
    m_HudLeftTransform = root.FindDescendant("hudLeft");
    m_HudRightTransform = root.FindDescendant("hudRight");
    m_AddSpeedNode = root.FindDescendant("AddSpeed");
    if (const Engine::Transform* top = m_HudTopTransform.Get()) {
        if (const Engine::Transform* smile = top->FindDescendant("FX_Smirk1"))
            m_SmileFX = smile->GetGameObject().GetComponent<Engine::ParticleBurst>();
    }
    // SetCapsule() passes over a missing capsule silently, so it is reported here.
    if (!m_CapsuleCollider)
        Framework::Log::Warning("Player entity '{0}' has no capsule collider.",
                                GetGameObject().Name());
}

// The order matters. The serial goes up before AddFollowCamera(), whose bank opening captures it
// to tell this show from others. The speeds are read before InitBodyPartial(), which leads to
// BodyState() and its use of m_BodyMoveSpeed. Fields are reset by hand because the same object can
// be shown again with the values of its last show.
void PlayerRootEntity::OnShow(const Framework::UserData& userData) {
    Entity::OnShow(userData);
    ++m_ShowSerial;
    if (const auto data = std::dynamic_pointer_cast<PlayerRootData>(GetEntityData())) {
        m_BodyMoveSpeed = data->MoveSpeed;
        m_CarMoveSpeed = data->CarSpeed;
        m_MotorMoveSpeed = data->MotorSpeed;
    } else {
        // The three speeds then keep the values they had before this show.
        Framework::Log::Warning("Player entity '{0}' was shown without player data.", Id());
    }
    ResetData();
    InitBodyPartial();
    AddFollowCamera();
    curBeHieNum = 0;
    m_AddMoneyNum = 0;
    m_CurAddSpeed = 0;
    m_FollowNm = 0;
    CurTriggerObj.clear();
    isJudgeRoadblock = false;
    if (Engine::Transform* rag = GetTransform().FindDescendant("PlayerRag"))
        rag->GetGameObject().SetLayer(kPlayerRagLayer);
    ReadConfig();
}

void PlayerRootEntity::ReadConfig() {
    const Framework::ConfigComponent* config = GameEntry::Config();
    if (!config) {
        Framework::Log::Warning(
            "No configuration: the player keeps its default bonus and follower caps.");
        return;
    }
    m_MaxAddSpeed = config->GetFloat("Player.MaxAddSpeed");
    // Stored negated, so that DecayBonus() can pass it to AddCurSpeed() as it is: a configured 0.5
    // becomes -0.5.
    m_SubAddSpeed = -config->GetFloat("Player.SubSpeed");
    m_MaxFollowNm = config->GetInt("Player.MaxFollowNum");
}

void PlayerRootEntity::OnHide(bool isShutdown, const Framework::UserData& userData) {
    Entity::OnHide(isShutdown, userData);
    // Raised on hiding as well as on showing, so opening steps still pending from this show no
    // longer match, even if the player is not shown again.
    ++m_ShowSerial;
    UnRegister();
}

void PlayerRootEntity::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    Entity::OnUpdate(elapseSeconds, realElapseSeconds);
    HandleDebugKeys();
    DecayBonus();
    RefreshAddSpeedNode();
}

void PlayerRootEntity::OnPhysicsStep() {
    // Before the start and after the finish the player stays where it is, though OnUpdate() goes
    // on. Movement runs here with the fixed step, not with the frame time.
    if (!Available() || CurrentState() != GameState::Started)
        return;
    Move(Engine::World::Get().GetTime().fixedDeltaTime);
}

void PlayerRootEntity::HandleDebugKeys() {
    using Engine::Input;
    using Engine::Key;
    // One body change at most per frame; Q wins over W, and W over E.
    if (Input::GetKeyDown(Key::Q)) {
        BodyState(false);
    } else if (Input::GetKeyDown(Key::W)) {
        DriveCarState();
    } else if (Input::GetKeyDown(Key::E)) {
        DriveMotorcycleState();
    }
    if (Input::GetKeyDown(Key::R)) {
        if (UserComponent* user = GameEntry::User())
            user->Clean();
        Game::Instance().ShutdownGame();
        return;  // the shutdown hid this entity
    }
    if (Input::GetKeyDown(Key::P))
        FinishLevel(true, "DebugKey");
}

// Runs once per update while a bonus is left. The amount is negative, and the clamp in
// AddCurSpeed() stops the last step at 0.
void PlayerRootEntity::DecayBonus() {
    if (m_CurAddSpeed > 0)
        AddCurSpeed(m_SubAddSpeed);
}

void PlayerRootEntity::RefreshAddSpeedNode() {
    Engine::Transform* node = m_AddSpeedNode.Get();
    if (!node)
        return;
    // The node shows just while an on-foot player has a bonus left, so boarding a vehicle hides it
    // even though the bonus goes on counting in Move().
    const bool running = m_CurAddSpeed > 0 && IsOnFoot() && CurrentState() != GameState::Finish;
    if (node->GetGameObject().ActiveSelf() != running)
        node->GetGameObject().SetActive(running);
}

// ---------------------------------------------------------------- steering

void PlayerRootEntity::Register() {
    // The down subscription stands for all three, so they must be set and cleared together, as
    // here and in UnRegister(). A second call would otherwise subscribe the handlers anew.
    if (!m_FingerDownSubscription.IsNone())
        return;  // already listening
    m_FingerDownSubscription =
        Engine::Input::OnFingerDown().Subscribe([self = Self()](const Engine::Finger& finger) {
            if (PlayerRootEntity* player = self.Get())
                player->TouchFingerDown(finger);
        });
    m_FingerUpdateSubscription =
        Engine::Input::OnFingerUpdate().Subscribe([self = Self()](const Engine::Finger& finger) {
            if (PlayerRootEntity* player = self.Get())
                player->TouchFingerUpdate(finger);
        });
    m_FingerUpSubscription =
        Engine::Input::OnFingerUp().Subscribe([self = Self()](const Engine::Finger& finger) {
            if (PlayerRootEntity* player = self.Get())
                player->TouchFingerUp(finger);
        });
}

void PlayerRootEntity::UnRegister() {
    m_FingerDownSubscription.Reset();
    m_FingerUpdateSubscription.Reset();
    m_FingerUpSubscription.Reset();
}

void PlayerRootEntity::ResetData() {
    // A finger still held from the last show lifts unheard: its steering ends here.
    currentFingerIndex = kNoFinger;
    // Until the first touch Move() therefore steers towards x = 0, the middle of the track.
    positionOnTouch = Engine::Vec3::Zero();
    IsTouch = false;
}

void PlayerRootEntity::TouchFingerDown(const Engine::Finger& finger) {
    // While one finger steers, any other finger is ignored altogether.
    if (finger.StartedOverGui() || finger.IsOverGui() || currentFingerIndex != kNoFinger ||
        CurrentState() == GameState::Finish)
        return;
    PlayAni_Run(0.2f);
    const GameSetting* setting = GameSetting::Instance();
    const bool openBankView = setting && setting->Setting() && setting->Setting()->OpenBankView;
    // With the bank opening on, the opening starts the game itself once it has played, so a touch
    // just steers.
    if (!openBankView)
        Game::Instance().Start();
    currentFingerIndex = finger.Index();
    // The target begins at the player's own position, so a touch alone causes no sideways jump;
    // just the finger's later movement shifts it.
    positionOnTouch = GetTransform().Position();
}

void PlayerRootEntity::TouchFingerUpdate(const Engine::Finger& finger) {
    if (finger.IsOverGui() || finger.Index() != currentFingerIndex)
        return;
    const float limit = TrackHalfWidth();
    // Clamping the stored target, and not just the player, makes a reversal count at once. With a
    // limit of 3, a target at 3 pushed 2 further stays at 3, and 1 back gives 2 instead of 4.
    positionOnTouch.x =
        std::clamp(positionOnTouch.x + finger.ScreenDelta().x / kPixelsPerUnit, -limit, limit);
    IsTouch = true;
}

void PlayerRootEntity::TouchFingerUp(const Engine::Finger& finger) {
    // Only the steering finger's lift ends steering, wherever it lifts: one
    // let go over the UI would otherwise hold the steering after it is gone.
    if (finger.Index() != currentFingerIndex)
        return;
    currentFingerIndex = kNoFinger;
    // With the target at the player's own x the sideways motion becomes 0, while Move() carries on
    // straight ahead. The rotation is reset below because Move() turns the player just while
    // IsTouch is set.
    positionOnTouch = GetTransform().Position();
    IsTouch = false;
    m_MoveMotion = Engine::Vec3::Zero();
    GetTransform().SetEulerAngles({0, 0, 0});
}

// Turns a motion on the ground into a yaw in degrees, with 0 along +z. Straight ahead, atan2 gives
// 90 and the result is 0; equal x and z give 45, and an x of the same size to the other side gives
// -45.
float PlayerRootEntity::RoateTo(Engine::Vec3 _target) {
    return std::atan2(_target.z, _target.x) * -57.295776f + 90.f;
}

void PlayerRootEntity::Move(float dt) {
    Engine::Transform& transform = GetTransform();
    // The sideways motion grows with the distance to the target, so the player closes in quickly
    // and then eases. With speed 10, distance 1, coefficient 0.04 and dt 0.02 it is 10 * 1 / 0.04
    // * 0.02 = 5, a step of 0.1. The forward motion is 10 * 0.02 * 8 = 1.6, a step of 0.032. The
    // bonus adds to the forward part alone.
    const float x = transform.Position().x;
    // The motion already holds one factor dt and the step applies another:
    // the tuned speeds assume this.
    m_MoveMotion = {m_MoveSpeed * (positionOnTouch.x - x) / m_TurnSpeedCoe * dt, 0,
                    (m_MoveSpeed + m_CurAddSpeed) * dt * 8};
    const Engine::Vec3 e = transform.EulerAngles();
    Engine::Vec3 position = transform.Position() + m_MoveMotion * dt;
    const float limit = TrackHalfWidth();
    // Needed even though the target is clamped, since a large sideways step could carry the player
    // past its target and off the track.
    position.x = std::clamp(position.x, -limit, limit);
    transform.SetPosition(position);
    if (IsTouch)
        transform.SetEulerAngles({e.x, RoateTo(m_MoveMotion), e.z});
}

// ---------------------------------------------------------------- contacts

void PlayerRootEntity::OnTriggerEnter(Engine::Collider& /*other*/) {}

void PlayerRootEntity::OnTriggerVolumeEnter(Engine::Collider& other) {
    if (!Available() || CurrentState() == GameState::Finish)
        return;
    // Each check may act on the object or finish the level; the later checks
    // still run, as they do for any contact.
    const Engine::Ref<Engine::GameObject> touched(&other.GetGameObject());
    // The handle is tested again before each check because an earlier one may have destroyed the
    // object.
    if (touched)
        CheckPointContact(*touched);
    if (touched)
        ObstacleContact(*touched);
    if (touched)
        AddSpeedContact(*touched);
    if (touched)
        NpcContact(*touched);
}

void PlayerRootEntity::CheckPointContact(Engine::GameObject& touched) {
    ICheckPoint* checkPoint = FindInParents<ICheckPoint>(touched);
    if (!checkPoint)
        return;
    switch (checkPoint->GetCheckPointType()) {
        case CheckPointType::PoliceBullet:
            // A bullet does nothing to a rider.
            if (!IsOnFoot())
                return;
            ShowEffectAt(kBulletHitEffect, GetTransform().Position() + Engine::Vec3{0, 1, 0});
            Vibrate(false);
            FinishLevel(false, "Bullet");
            PlayAni_Dead(0);
            return;
        case CheckPointType::EndLine:
            // Must come before FinishLevel(), because PlayAni_StandIdle() is ignored once the
            // level has finished. The death animations have no such test and can follow the
            // finish.
            if (IsOnFoot())
                PlayAni_StandIdle(0);
            FinishLevel(true, "EndLine");
            return;
        case CheckPointType::None:
            return;
    }
}

void PlayerRootEntity::ObstacleContact(Engine::GameObject& touched) {
    ICheckObstacle* obstacle = FindInParents<ICheckObstacle>(touched);
    if (!obstacle)
        return;
    switch (obstacle->GetCheckObstacleType()) {
        case CheckObstacleType::Wheel:
            // A rider passes over the wheel unharmed.
            if (!IsOnFoot())
                return;
            Vibrate(false);
            FinishLevel(false, "Gearwheel");
            PlayAni_DeadByWheel(0.2f);
            return;
        case CheckObstacleType::Motor:
            DriveMotorcycleState();
            return;
        case CheckObstacleType::Car:
            DriveCarState();
            return;
        default:
            return;  // a police car starts its chase by itself
    }
}

void PlayerRootEntity::AddSpeedContact(Engine::GameObject& touched) {
    IAddSpeed* booster = FindInParents<IAddSpeed>(touched);
    if (!booster)
        return;
    const float bonus = booster->IGetSpeedNum();
    // The moment below reports both the bonus offered and the total after the cap, which can have
    // risen by less.
    AddCurSpeed(bonus);
    RunMoments::SpeedBonus(this, bonus, m_CurAddSpeed);
    Framework::EntityComponent* entities = GameEntry::Entity();
    if (!entities)
        return;
    auto data = std::make_shared<EffectData>(kSpeedBonusEffect);
    data->SetKeepTime(kEffectKeepTime);
    // Placed relative to its owner through LocalPosition, unlike ShowEffectAt(), which sets a
    // position and no owner.
    data->OwnerEntityId = Id();
    data->LocalPosition = {0, 1, 0.5f};
    EntityExtension::ShowEffect(*entities, std::move(data));
}

void PlayerRootEntity::NpcContact(Engine::GameObject& touched) {
    INpcContact* npc = touched.GetComponent<INpcContact>();
    if (!npc)
        return;
    // The NPC may call this later than the contact, so it holds a handle and does nothing once the
    // player is gone.
    npc->BeHit(*this, [self = Self()](Engine::Transform& other, SceneNpcFState state) {
        if (PlayerRootEntity* player = self.Get())
            player->JudgeBeHit(other, state);
    });
}

void PlayerRootEntity::OnCollisionEnter(const Engine::Collision& collision) {
    if (!Available() || CurrentState() == GameState::Finish || !collision.gameObject)
        return;
    ICheckObstacle* obstacle = FindInParents<ICheckObstacle>(*collision.gameObject);
    if (!obstacle)
        return;
    // Tanks and roadblocks are handled as solid collisions; wheels, motorcycles and cars are
    // handled in ObstacleContact() when their trigger volume is entered, and are ignored here.
    switch (obstacle->GetCheckObstacleType()) {
        case CheckObstacleType::Oiltank:
            JudgeOiltank(collision.gameObject->GetTransform());
            return;
        case CheckObstacleType::Roadblock:
            JudgeRoadblock();
            return;
        default:
            return;
    }
}

// ---------------------------------------------------------------- helpers

void PlayerRootEntity::Vibrate(bool obstacle) {
    NativeComponent* native = GameEntry::Native();
    if (!native)
        return;
    native->Vibrate(obstacle ? native->ObstacleVibratePat : native->NormalVibratePat, -1);
}

void PlayerRootEntity::ShowEffectAt(int typeId, Engine::Vec3 position) {
    Framework::EntityComponent* entities = GameEntry::Entity();
    if (!entities)
        return;
    auto data = std::make_shared<EffectData>(typeId);
    data->SetKeepTime(kEffectKeepTime);
    data->SetPosition(position);
    EntityExtension::ShowEffect(*entities, std::move(data));
}

void PlayerRootEntity::FinishLevel(bool success, std::string_view cause) {
    Game& game = Game::Instance();
    // Two losses in one step (a bullet and a leap, say) end the level once.
    if (game.State == GameState::Finish)
        return;
    game.FinishGame(success ? GameFinish::Success : GameFinish::Fail, cause);
}

namespace EntityExtension {

void ShowPlayerRoot(Framework::EntityComponent& entityComponent,
                    std::shared_ptr<PlayerRootData> data) {
    // Data is not tested here: when GetPlayerRootData() finds no row and gives null, ShowEntity()
    // logs it and shows nothing.
    ShowEntity<PlayerRootEntity>(entityComponent, "Default", 90, std::move(data));
}

}  // namespace EntityExtension

}  // namespace ZIDI
