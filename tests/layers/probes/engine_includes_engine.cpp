// Compiled with the engine's settings, this must build: the probes that must
// fail fail for the include alone.
#include "engine/core/Log.h"
#include "engine/scene/World.h"
