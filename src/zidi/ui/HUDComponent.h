#pragma once
// Floating money labels over knocked-over bystanders. For now the component
// keeps and logs each request; the pooled on-screen labels are not built yet.

#include "engine/core/Object.h"
#include "engine/scene/Transform.h"
#include "framework/core/FrameworkComponent.h"

#include <vector>

namespace ZIDI {

class HUDComponent final : public Framework::FrameworkComponent {
public:
    struct BagHudRequest {
        Engine::Ref<Engine::Transform> world;
        int count = 0;
    };

    // Only the latest requests are kept.
    static constexpr std::size_t kKeptRequests = 64;

    // A label for `count` over `world`.
    void ShowBagHud(Engine::Transform& world, int count);
    // Oldest first.
    const std::vector<BagHudRequest>& BagHudRequests() const { return requests_; }

private:
    std::vector<BagHudRequest> requests_;
};

}  // namespace ZIDI
