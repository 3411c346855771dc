// Arbitrary text as a scene document: loaded as a level scene is loaded,
// given one frame so that the components' first hooks run on what they read,
// then unloaded.

#include "FuzzSupport.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    Fuzz::QuietLogs();
    Engine::RegisterEngineComponents();
    Fuzz::TheWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::World& world = Fuzz::TheWorld();
    std::string error;
    Engine::Scene* scene = Engine::LoadSceneDocument(Fuzz::AsText(data, size),
                                                     "Assets/GameMain/Scenes/Fuzz.scene", &error);
    if (scene == nullptr)
        return 0;
    world.RunFrame(1.f / 60.f);
    world.Scenes().UnloadSceneImmediate(*scene);
    return 0;
}
