/*
 * Requests the world's UI event system when a raycaster is enabled.
 */
#include "engine/ui/UIRaycaster.h"

#include "engine/ui/UIEventSystem.h"

namespace Engine {

void UIRaycaster::OnEnable() {
    UIEventSystem::CreateAtEndOfFrameIfMissing(World::Get());
}

}  // namespace Engine
