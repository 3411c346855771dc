#pragma once

namespace Engine {

// Names the render component types for scene documents: "Camera",
// "MeshRenderer", "Light", "ParticleBurst".
void RegisterRenderComponents();

}  // namespace Engine
