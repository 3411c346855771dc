#pragma once
// A small scene for the tests that draw whole frames: a camera, a sun and fog
// over a textured road, round shapes near and far (so that several levels of
// detail are drawn) and a see-through box. Needs the render components
// registered and the content root set (for the road's texture).

#include "engine/core/Math.h"

namespace Engine {
class MeshRenderer;
}

namespace Test {

void BuildStreetScene();

// An object named after `mesh`, drawn with that mesh in `color`.
Engine::MeshRenderer& AddMeshObject(const char* mesh, Engine::Vec3 position, Engine::Vec3 scale,
                                    Engine::Color color);

}  // namespace Test
