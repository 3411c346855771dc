#pragma once

namespace Engine {

// Names the animation component types for scene documents: "Animator",
// "SkinnedMeshRenderer", "PoseDriver".
void RegisterAnimationComponents();

}  // namespace Engine
