/*
 * Binds component classes to the text names under which the component registry knows them.
 */
#include "zidi/game/Register.h"

#include "engine/scene/ComponentRegistry.h"
#include "zidi/game/CameraFollower.h"
#include "zidi/game/LevelReader.h"
#include "zidi/npc/LevelObjects.h"

namespace ZIDI {

// The NPC component that LevelReader adds by name is not registered here, so calling this alone
// does not give NPCs their behaviour.
void RegisterLevelComponents() {
    using Engine::ComponentTypeRegistry::Register;
    Register<LevelReader>("LevelReader");
    Register<CameraFollower>("CameraFollower");
    Register<SceneRoadblock>("SceneRoadblock");
    Register<SceneOiltank>("SceneOiltank");
    Register<SceneGearwheel>("SceneGearwheel");
    Register<SceneAccelerate>("SceneAccelerate");
    Register<SceneAccelerationRoad>("SceneAccelerationRoad");
    Register<SceneEndLine>("SceneEndLine");
    Register<SceneVehicle>("SceneVehicle");
}

}  // namespace ZIDI
