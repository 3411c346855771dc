#include "zidi/services/ADComponent.h"

#include "engine/scene/Document.h"

#include <utility>

namespace ZIDI {

ADComponent::ADComponent() : helper(std::make_unique<OfflineADHelper>()) {}

void ADComponent::ReadFields(const Engine::DocumentNode& fields) {
    Open = fields.GetBool("Open", Open);
}

void ADComponent::SetHelper(std::unique_ptr<ADHelperBase> newHelper) {
    if (newHelper)
        helper = std::move(newHelper);
}

void ADComponent::Init() {
    if (Open)
        helper->Init();
}

bool ADComponent::IsVideoReady() {
    return Open && helper->IsVideoReady();
}

}  // namespace ZIDI
