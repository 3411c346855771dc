#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Register.h"

namespace Engine {

void RegisterEngineComponents() { RegisterUIComponents(); }

}  // namespace Engine
