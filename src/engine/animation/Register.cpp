/*
 * Enters the animation components in the shared registry under fixed names; scene documents refer
 * to these strings, so changing one breaks the documents that use it.
 */
#include "engine/animation/Register.h"

#include "engine/animation/Animator.h"
#include "engine/animation/PoseDriver.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

void RegisterAnimationComponents() {
    ComponentTypeRegistry::Register<Animator>("Animator");
    ComponentTypeRegistry::Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    ComponentTypeRegistry::Register<PoseDriver>("PoseDriver");
}

}  // namespace Engine
