#pragma once
#include "engine/scene/Component.h"
#include "engine/sequence/Sequence.h"

namespace Engine {

class Collider;
struct Collision;
struct PointerEventData;

// A component with the engine's hooks. Hooks run only while the behaviour is
// enabled and its object is active in the hierarchy, in the frame order of
// the world:
//   OnCreate       once, when it is added to (or first becomes part of) an active object
//   OnEnable       whenever it becomes enabled and active
//   OnStart        once, before its first OnFrameUpdate
//   OnPhysicsStep  every fixed physics step
//   OnFrameUpdate  every frame
//   OnAfterFrame   every frame, after every OnFrameUpdate
//   OnDisable      whenever it stops being enabled and active
//   OnDestroy      once, when it is destroyed (after OnDisable)
class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Starts a timed sequence owned by this behaviour; it stops when the
    // behaviour's object is deactivated or destroyed. Starting on an inactive
    // behaviour is refused (none is answered) and logged.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrameUpdate() {}
    virtual void OnAfterFrame() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Contacts, delivered after the physics step that found them.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

protected:
    Behaviour() = default;

private:
    friend class World;
    bool enabled_ = true;
    bool created_ = false;        // OnCreate has run
    bool started_ = false;        // OnStart has run
    bool live_ = false;           // OnEnable has run without a matching OnDisable
    bool destroyed_ = false;      // OnDestroy has run
    std::size_t worldEntry_ = 0;  // where the world lists it, while registered
};

}  // namespace Engine
