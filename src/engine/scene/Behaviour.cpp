/*
 * Passes changes of a behaviour's enabled flag on to the world, and runs its sequences under its
 * Id(), by which StopAllSequences and the destructor find them again.
 */
#include "engine/scene/Behaviour.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <string>

namespace Engine {

Behaviour::~Behaviour() {
    if (World* world = World::Find())
        world->Sequences().StopAllOwnedBy(Id());
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    // Stored before the early returns, so a change made while the object is inactive still counts
    // in IsActiveAndEnabled later.
    enabled_ = enabled;
    World* world = World::Find();
    if (world == nullptr || IsDestroying() || !GetGameObject().ActiveInHierarchy())
        return;
    if (world->IsInstantiating())
        return;
    if (enabled)
        world->ActivateBehaviour(*this);
    else
        world->DeactivateBehaviour(*this);
}

bool Behaviour::IsActiveAndEnabled() const {
    return enabled_ && !IsDestroying() && GetGameObject().ActiveInHierarchy();
}

SequenceHandle Behaviour::StartSequence(Sequence sequence) {
    // The enabled flag is not tested: a disabled behaviour on an active object can still start a
    // sequence. A refusal returns a default handle.
    if (!GetGameObject().ActiveInHierarchy() || IsDestroying()) {
        Log::Warning("Sequence could not be started because the object '" + GetGameObject().Name() +
                     "' is inactive.");
        return {};
    }
    return World::Get().Sequences().Start(std::move(sequence), Id());
}

void Behaviour::StopSequence(SequenceHandle handle) {
    World::Get().Sequences().Stop(handle);
}

void Behaviour::StopAllSequences() {
    World::Get().Sequences().StopAllOwnedBy(Id());
}

}  // namespace Engine
