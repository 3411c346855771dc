/*
 * Runs a dropped money item from its show to its hide as a chain of timed steps. Showing starts a
 * curved flight, a delayed callback cuts it after 0.3 s and turns homing on, and a second one 0.5
 * s later hides the item and pulses the player's bag. The physics step spins the item throughout
 * and moves it towards the bag while homing is on. Since the delayed callbacks can fire after a
 * hide, each is tied to the show that started it by a guard on the entity id.
 */
#include "zidi/entities/DropMoneyEntity.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"
#include "framework/core/Log.h"
#include "framework/entity/EntityComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/IEnumeratorHelper.h"
#include "zidi/entities/EntityExtension.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/npc/MathUtil.h"

#include <utility>

namespace ZIDI {
namespace {

constexpr float kTestFlightSeconds = 1.5f;
constexpr Engine::Vec3 kTestEndOffset{-2, 5, 3};
constexpr Engine::Vec3 kTestControlOffset{-3, 2, -3};
// What one flown note is worth to the bag pulse (the pulse itself always adds
// the same fullness).
constexpr float kBagAddNum = 10.f;

}  // namespace

void DropMoneyEntity::OnShow(const Framework::UserData& userData) {
    Entity::OnShow(userData);
    // A pooled instance may come back from a show that was hidden mid-flight.
    m_IsFollow = false;
    m_BezierMoveCallBack = nullptr;
    TestBezierMove();
}

void DropMoneyEntity::OnHide(bool isShutdown, const Framework::UserData& userData) {
    Entity::OnHide(isShutdown, userData);
    // Stops the flight from moving an instance that is no longer shown. Delayed steps already
    // queued are not cancelled here; their guard turns them away when they fire.
    m_FlightTween.Kill();
    m_FlightTween = {};
    m_IsFollow = false;
}

void DropMoneyEntity::OnPhysicsStep() {
    if (!Available())
        return;
    Engine::Transform& transform = GetTransform();
    // Scaled by the fixed step to keep the speed independent of the step length: at a step of 0.02
    // s this is 500 * 0.02 = 10 degrees.
    transform.Rotate({0, kSpinSpeed * Engine::World::Get().GetTime().fixedDeltaTime, 0}, true);
    if (!m_IsFollow)
        return;
    if (const PlayerRootEntity* player = CurrentPlayer()) {
        const Engine::Vec3 bag = player->GetTransform().Position() + kBagOffset;
        // Each step closes a tenth of the remaining gap, so the approach slows down and does not
        // quite arrive: with the bag at rest, 10 steps leave 0.9^10, about 35%, of the distance.
        // The timer set in OnBezierMoveComplete ends the homing, not the arrival.
        transform.SetPosition(Engine::Lerp(transform.Position(), bag, kFollowLerp));
    }
}

void DropMoneyEntity::TestBezierMove() {
    const Engine::Vec3 start = GetTransform().Position();
    BezierMoveTo(start, start + kTestEndOffset, start + kTestControlOffset, kTestFlightSeconds,
                 nullptr);
}

void DropMoneyEntity::BezierMoveTo(Engine::Vec3 startPos, Engine::Vec3 endPos,
                                   Engine::Vec3 controlPoint, float time,
                                   BezierMoveCallBack callback) {
    m_BezierMoveCallBack = std::move(callback);
    GetTransform().SetPosition(startPos);
    GetGameObject().SetActive(true);
    // The lambda holds a bare `this`. That relies on Move calling it only after its guard has
    // confirmed that the object exists and is still in the same show.
    StartSequence(Move(startPos, endPos, controlPoint, time, [this] { OnBezierMoveComplete(); }));
}

// A coroutine that is suspended before it uses its arguments, so they are taken by value;
// references to the caller's locals would dangle by then.
Engine::Sequence DropMoneyEntity::Move(Engine::Vec3 startPos, Engine::Vec3 endPos,
                                       Engine::Vec3 controlPoint, float time,
                                       std::function<void()> onComplete) {
    co_await Engine::NextFrame{};
    Engine::PathOptions options;
    options.type = Engine::PathType::Linear;
    options.mode = Engine::PathMode::Full3D;
    options.resolution = 10;
    m_FlightTween = Engine::Tweens::MoveAlongPath(
        GetTransform(), MathUtil::GetBeizerList(startPos, endPos, controlPoint, kCurvePoints), time,
        options);
    // The callback keeps its own handle to this flight, because m_FlightTween may belong to a
    // later show by the time the delay ends.
    const Engine::Tween flight = m_FlightTween;
    IEnumeratorHelper::Instance().DelayCallback(
        kFlightCut, [flight, stillShown = StillShownGuard(), onComplete = std::move(onComplete)] {
            // The kill comes before the guard, so this flight ends even if its show is over; only
            // the follow-up step depends on the guard.
            flight.Kill();
            if (stillShown() && onComplete)
                onComplete();
        });
}

// Captures the id at the time of the call and compares it later. If the item was shown as entity 7
// and the pooled instance is now entity 9, the guard made for 7 answers false.
std::function<bool()> DropMoneyEntity::StillShownGuard() {
    return [self = Engine::Ref<DropMoneyEntity>(this), entityId = Id()] {
        const DropMoneyEntity* money = self.Get();
        return money != nullptr && money->Available() && money->Id() == entityId;
    };
}

void DropMoneyEntity::OnBezierMoveComplete() {
    // The caller's callback runs before homing is switched on, so it still sees IsFollow() as
    // false.
    if (m_BezierMoveCallBack)
        m_BezierMoveCallBack();
    m_IsFollow = true;
    IEnumeratorHelper::Instance().DelayCallback(
        kFollowSeconds,
        [self = Engine::Ref<DropMoneyEntity>(this), stillShown = StillShownGuard()] {
            // The guard also proves that `self` is not null, so it must come before the
            // dereference.
            if (stillShown())
                self->FinishIntoBag();
        });
}

void DropMoneyEntity::FinishIntoBag() {
    m_IsFollow = false;
    // Read before the hide, because the second warning needs the id after the entity has been
    // handed back.
    const int entityId = Id();
    if (Framework::EntityComponent* entities = GameEntry::Entity())
        EntityExtension::HideEntity(*entities, *this);
    else
        Framework::Log::Warning("Dropped money '{0}' can not be hidden without an entity manager.",
                                entityId);
    // The pulse does not depend on the hide: without an entity manager the bag still gets it.
    if (PlayerRootEntity* player = CurrentPlayer())
        player->PlayBagBlendAni(kBagAddNum);
    else
        Framework::Log::Warning("Dropped money '{0}' found no player to fill the bag of.",
                                entityId);
}

// Answers null when there is no game, no current mode or no player in it, so callers have to test
// the result.
PlayerRootEntity* DropMoneyEntity::CurrentPlayer() {
    const Game* game = Game::Find();
    const GameBase* mode = game ? game->CurrentGame() : nullptr;
    return mode ? mode->PlayerRoot() : nullptr;
}

namespace EntityExtension {

void ShowDropMoney(Framework::EntityComponent& entityComponent,
                   std::shared_ptr<DropMoneyData> data) {
    ShowEntity<DropMoneyEntity>(entityComponent, "Item", 80, std::move(data));
}

}  // namespace EntityExtension
}  // namespace ZIDI
