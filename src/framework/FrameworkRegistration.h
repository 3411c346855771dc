#pragma once

namespace Framework {
// Registers every framework service type with the engine's component type
// registry, so the start-up scene can name them.
void RegisterFrameworkComponents();
}  // namespace Framework
