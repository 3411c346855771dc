#pragma once
// The ragdoll switch of an animated body: while the ragdoll is on, the
// colliders of the body's descendants (its bones) take part in contacts and
// their rigid bodies are not kinematic; while it is off, those colliders are
// disabled and the rigid bodies kinematic, leaving the body to its animator.
// The bones are not simulated.

#include "engine/scene/Behaviour.h"

namespace Engine {

class Ragdoll final : public Behaviour {
public:
    bool IsRagdollEnabled() const { return ragdollEnabled_; }
    void SetRagdollEnabled(bool enabled);
    void EnableRagdoll() { SetRagdollEnabled(true); }
    void DisableRagdoll() { SetRagdollEnabled(false); }

    void OnCreate() override;

    // Document field: "ragdollEnabled" (default false).
    void ReadFields(const DocumentNode& fields) override;

private:
    void ApplyToBones() const;

    bool ragdollEnabled_ = false;
};

}  // namespace Engine
