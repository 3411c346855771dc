/*
 * Ties framework components to the current run's service registry and keeps one pending shutdown
 * value for that run. OnCreate adds the component, and both OnDestroy and the destructor remove
 * it. A shutdown request is only stored here, and stays until it is overwritten or cleared.
 */
#include "framework/core/FrameworkComponent.h"

#include "framework/core/Log.h"

namespace Framework {
namespace {

struct ShutdownRequest {
    ShutdownType pending = ShutdownType::None;
};

// Created on first use, so PendingShutdown before any request answers None.
ShutdownRequest& Request() {
    return Engine::RunContext::Get().GetOrCreate<ShutdownRequest>();
}

}  // namespace

FrameworkComponent::~FrameworkComponent() {
    // Also covers a component destroyed without OnDestroy; after OnDestroy it is a second removal.
    Services::Unregister(*this);
}

void FrameworkComponent::OnCreate() {
    Services::Register(*this);
}

void FrameworkComponent::OnDestroy() {
    Services::Unregister(*this);
}

namespace Services {

void Register(FrameworkComponent& component) {
    Engine::RunContext::Get().Services().Add(component);
}

void Unregister(FrameworkComponent& component) {
    Engine::RunContext::Get().Services().Remove(component);
}

bool IsLive(const FrameworkComponent* component) {
    return Engine::RunContext::Get().Services().Contains(component);
}

}  // namespace Services

void RequestShutdown(ShutdownType type) {
    Log::Info("Shutdown game framework ({0})...",
              type == ShutdownType::Restart ? "restart" : "quit");
    // The latest request wins: Restart followed by Quit leaves Quit.
    Request().pending = type;
}

ShutdownType PendingShutdown() {
    return Request().pending;
}

void ClearPendingShutdown() {
    Request().pending = ShutdownType::None;
}

}  // namespace Framework
