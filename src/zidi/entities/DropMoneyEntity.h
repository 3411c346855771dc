#pragma once
// A money item that springs out of its start point along a curve, then homes in
// on the current player and vanishes into the bag with a bag pulse. The flight
// is cut short after a moment whatever its length, so only the first stretch
// of the curve is ever flown.

#include "engine/core/Math.h"
#include "engine/sequence/Sequence.h"
#include "engine/tween/Tween.h"
#include "zidi/entities/Entity.h"

#include <functional>
#include <memory>

namespace Framework {
class EntityComponent;
}

namespace ZIDI {

class PlayerRootEntity;

class DropMoneyEntity final : public Entity {
public:
    using BezierMoveCallBack = std::function<void()>;

    // Degrees per second about the item's own up axis.
    static constexpr float kSpinSpeed = 500.f;
    // Where the item homes to, from the player's position: the bag on its back.
    static constexpr Engine::Vec3 kBagOffset{0, 1.2f, 0.6f};
    // Fraction of the way to the bag covered each physics step while homing.
    static constexpr float kFollowLerp = 0.1f;
    static constexpr int kCurvePoints = 50;
    static constexpr float kFlightCut = 0.3f;
    static constexpr float kFollowSeconds = 0.5f;

    void OnShow(const Framework::UserData& userData) override;
    void OnHide(bool isShutdown, const Framework::UserData& userData) override;
    void OnPhysicsStep() override;

    // The flight every show starts: up and out to start + (-2, 5, 3), pulled
    // towards start + (-3, 2, -3), over 1.5 s.
    void TestBezierMove();
    // Flies from `startPos` towards `endPos` on the quadratic curve pulled by
    // `controlPoint`; `callback` runs when the flight ends.
    void BezierMoveTo(Engine::Vec3 startPos, Engine::Vec3 endPos, Engine::Vec3 controlPoint,
                      float time, BezierMoveCallBack callback);
    void OnBezierMoveComplete();

    // Homing in on the player's bag.
    bool IsFollow() const { return m_IsFollow; }

    void Register() {}
    void ResetData() {}
    void UnRegister() {}

private:
    Engine::Sequence Move(Engine::Vec3 startPos, Engine::Vec3 endPos, Engine::Vec3 controlPoint,
                          float time, std::function<void()> onComplete);
    // Delayed steps run on the shared delay helper and outlive a hide; an
    // instance back from the pool must not take the old show's steps.
    std::function<bool()> StillShownGuard();
    void FinishIntoBag();
    static PlayerRootEntity* CurrentPlayer();

    BezierMoveCallBack m_BezierMoveCallBack;
    bool m_IsFollow = false;
    Engine::Tween m_FlightTween;
};

namespace EntityExtension {
// Shown in the group "Item" at priority 80.
void ShowDropMoney(Framework::EntityComponent& entityComponent,
                   std::shared_ptr<DropMoneyData> data);
}  // namespace EntityExtension

}  // namespace ZIDI
