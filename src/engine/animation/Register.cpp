#include "engine/animation/Register.h"

#include "engine/animation/Animator.h"
#include "engine/animation/PoseDriver.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

void RegisterAnimationComponents() {
    ComponentRegistry::Register<Animator>("Animator");
    ComponentRegistry::Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    ComponentRegistry::Register<PoseDriver>("PoseDriver");
}

}  // namespace Engine
