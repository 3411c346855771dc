#pragma once

namespace ZIDI {

// Names the game's custom service components (and the delay helper) for
// scene documents.
void RegisterCoreServiceComponents();

}  // namespace ZIDI
