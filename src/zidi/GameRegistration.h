#pragma once

namespace ZIDI {

// Names every component type of the game for scene documents.
void RegisterGameComponents();

}  // namespace ZIDI
