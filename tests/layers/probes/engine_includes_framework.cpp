// Compiled with the engine's settings, this include must fail: the engine
// sees no layer above it.
#include "framework/core/FrameworkComponent.h"
