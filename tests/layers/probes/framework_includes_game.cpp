// Compiled with the framework's settings, this include must fail: the
// framework sees the engine below it, not the game above it.
#include "zidi/core/GameEntry.h"
