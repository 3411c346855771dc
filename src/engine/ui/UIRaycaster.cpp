#include "engine/ui/UIRaycaster.h"

#include "engine/ui/UIEventSystem.h"

namespace Engine {

void UIRaycaster::OnEnable() {
    UIEventSystem::EnsureFor(World::Get());
}

}  // namespace Engine
