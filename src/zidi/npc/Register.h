#pragma once

namespace ZIDI {

// Names the NPC behaviour for scene documents and the level reader:
// "SceneNpcComp".
void RegisterNpcComponents();

}  // namespace ZIDI
