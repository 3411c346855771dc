// Arbitrary text as an entity template or UI form: its objects are built under
// a parent as the entity and UI managers build them, given one frame, then
// destroyed with the parent.

#include "FuzzSupport.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Document.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    Fuzz::QuietLogs();
    Engine::RegisterEngineComponents();
    Fuzz::TheWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::unique_ptr<Engine::Document> document =
        Engine::Document::Parse(Fuzz::AsText(data, size));
    if (!document)
        return 0;
    Engine::World& world = Fuzz::TheWorld();
    Engine::GameObject& parent = Engine::GameObject::Create("Instance Root");
    Engine::InstantiateObjects(document->Objects(), nullptr, &parent.GetTransform(),
                               "Assets/GameMain/Entities/Fuzz.template");
    world.RunFrame(1.f / 60.f);
    world.DestroyImmediate(parent);
    return 0;
}
