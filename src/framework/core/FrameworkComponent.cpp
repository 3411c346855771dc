#include "framework/core/FrameworkComponent.h"

#include "framework/core/Log.h"

#include <algorithm>

namespace Framework {
namespace {

struct RegistryState {
    std::vector<FrameworkComponent*> components;
    ShutdownType pending = ShutdownType::None;
};

RegistryState& State() {
    static RegistryState state;
    return state;
}

}  // namespace

FrameworkComponent::~FrameworkComponent() {
    ComponentRegistry::Unregister(*this);
}

void FrameworkComponent::OnCreate() {
    ComponentRegistry::Register(*this);
}

void FrameworkComponent::OnDestroy() {
    ComponentRegistry::Unregister(*this);
}

namespace ComponentRegistry {

void Register(FrameworkComponent& component) {
    auto& list = State().components;
    if (std::find(list.begin(), list.end(), &component) == list.end())
        list.push_back(&component);
}

void Unregister(FrameworkComponent& component) {
    std::erase(State().components, &component);
}

const std::vector<FrameworkComponent*>& All() {
    return State().components;
}

void RequestShutdown(ShutdownType type) {
    Log::Info("Shutdown game framework ({0})...",
              type == ShutdownType::Restart ? "restart" : "quit");
    State().pending = type;
}

ShutdownType PendingShutdown() {
    return State().pending;
}

void ClearPendingShutdown() {
    State().pending = ShutdownType::None;
}

}  // namespace ComponentRegistry
}  // namespace Framework
