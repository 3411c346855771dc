/*
 * Binds the component type to a string key that entity templates must spell identically.
 */
#include "zidi/entities/Register.h"

#include "engine/scene/ComponentRegistry.h"
#include "zidi/entities/PlayerTriggerVolume.h"

namespace ZIDI {

void RegisterPlayerComponents() {
    Engine::ComponentTypeRegistry::Register<PlayerTriggerVolume>("PlayerTriggerVolume");
}

}  // namespace ZIDI
