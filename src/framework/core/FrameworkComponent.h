#pragma once
// Base of every framework service (and of the game's custom services): a
// behaviour that registers itself with the framework's component registry when
// it is created, so that it is found by type.

#include "engine/scene/Behaviour.h"

#include <string>
#include <vector>

namespace Framework {

class FrameworkComponent : public Engine::Behaviour {
public:
    ~FrameworkComponent() override;
    void OnCreate() override;
    void OnDestroy() override;

protected:
    FrameworkComponent() = default;
};

enum class ShutdownType { None, Restart, Quit };

// The framework's component registry: every live framework component, in the
// order they were created.
namespace ComponentRegistry {

void Register(FrameworkComponent& component);
void Unregister(FrameworkComponent& component);
const std::vector<FrameworkComponent*>& All();

template <class T>
T* Get() {
    for (FrameworkComponent* c : All()) {
        if (auto* t = dynamic_cast<T*>(c))
            return t;
    }
    return nullptr;
}

// Asks the application to shut the framework down: Restart reloads the
// start-up scene, Quit ends the application. Served by the application, which
// installs the handler.
void RequestShutdown(ShutdownType type);
ShutdownType PendingShutdown();
void ClearPendingShutdown();

}  // namespace ComponentRegistry
}  // namespace Framework
