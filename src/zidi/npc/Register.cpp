/*
 * Registers the NPC component under the name by which scene data asks for it.
 */
#include "zidi/npc/Register.h"

#include "engine/scene/ComponentRegistry.h"
#include "zidi/npc/SceneNpcComp.h"

namespace ZIDI {

void RegisterNpcComponents() {
    Engine::ComponentTypeRegistry::Register<SceneNpcComp>("SceneNpcComp");
}

}  // namespace ZIDI
