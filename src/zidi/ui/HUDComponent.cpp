#include "zidi/ui/HUDComponent.h"

#include "engine/scene/GameObject.h"
#include "framework/core/Log.h"

namespace ZIDI {

void HUDComponent::ShowBagHud(Engine::Transform& world, int count) {
    Framework::Log::Debug("ShowBagHud '{0}' count {1}", world.GetGameObject().Name(), count);
    if (requests_.size() >= kKeptRequests)
        requests_.erase(requests_.begin());
    requests_.push_back({Engine::Ref<Engine::Transform>(&world), count});
}

}  // namespace ZIDI
