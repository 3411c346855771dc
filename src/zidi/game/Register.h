#pragma once

namespace ZIDI {

// Names the level reader's, the camera rig's and the level objects' component
// types for scene documents.
void RegisterLevelComponents();

}  // namespace ZIDI
