#pragma once

namespace Framework {

// Registers the settings store, the sound manager, the object pools and the
// services the game does not use (state machines, data nodes, downloads, file
// systems, web requests, the debugger) with the engine's component registry.
void RegisterServiceComponents();

}  // namespace Framework
