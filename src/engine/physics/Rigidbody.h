#pragma once
// A rigid body makes the colliders of its object and of its descendants one
// moving body. Nothing is simulated: the body moves with its transform, and
// the kinematic flag, gravity flag and velocity are kept as data for the code
// that drives it. The kinematic flag does not change which contacts are
// reported.

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace Engine {

class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool isKinematic) { isKinematic_ = isKinematic; }
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity) { useGravity_ = useGravity; }
    Vec3 Velocity() const { return velocity_; }
    void SetVelocity(Vec3 velocity) { velocity_ = velocity; }

    // Document fields: "isKinematic", "useGravity" and "velocity" [x, y, z].
    void ReadFields(const DocumentNode& fields) override;

private:
    Vec3 velocity_{};
    bool isKinematic_ = false;
    bool useGravity_ = true;
};

}  // namespace Engine
