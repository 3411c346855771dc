// Compiled with the game's settings, this must build: the game sees its own
// headers, the framework's and the engine's.
#include "engine/scene/World.h"
#include "framework/core/FrameworkComponent.h"
#include "zidi/core/GameEntry.h"
