/*
 * Enters the render component types in the component registry under their text names; this has to
 * run before anything looks one of those names up.
 */
#include "engine/render/Register.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

void RegisterRenderComponents() {
    ComponentTypeRegistry::Register<Camera>("Camera");
    ComponentTypeRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentTypeRegistry::Register<Light>("Light");
    ComponentTypeRegistry::Register<ParticleBurst>("ParticleBurst");
}

}  // namespace Engine
