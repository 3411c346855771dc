// Compiled with the framework's settings, this must build: the framework sees
// its own headers and the engine's.
#include "engine/scene/World.h"
#include "framework/core/FrameworkComponent.h"
