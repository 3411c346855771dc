/*
 * Single entry point that runs the component registration of the UI, render, physics and animation
 * modules, in that order.
 */
#include "engine/animation/Register.h"
#include "engine/physics/Register.h"
#include "engine/render/Register.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Register.h"

namespace Engine {

void RegisterEngineComponents() {
    RegisterUIComponents();
    RegisterRenderComponents();
    RegisterPhysicsComponents();
    RegisterAnimationComponents();
}

}  // namespace Engine
