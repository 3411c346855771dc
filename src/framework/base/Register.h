#pragma once

namespace Framework {
// Registers the framework services the lead layer owns (base, procedure,
// resource, scene, network) with the engine's component type registry.
void RegisterCoreFrameworkComponents();
}  // namespace Framework
