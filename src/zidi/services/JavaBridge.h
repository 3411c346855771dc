#pragma once
// The game reaches Java through the engine's bridge; these names keep the
// game's code in its own namespace.

#include "engine/platform/JavaBridge.h"

namespace ZIDI {

using Engine::IJavaBridge;
using Engine::JavaArgument;
using Engine::JavaStaticCall;
using Engine::RecordingJavaBridge;

}  // namespace ZIDI
