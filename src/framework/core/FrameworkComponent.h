#pragma once
// Base of every framework service (and of the game's custom services): a
// behaviour that registers itself with its run's service registry when it is
// created, so that it is found by type.

#include "engine/core/RunContext.h"
#include "engine/scene/Behaviour.h"

namespace Framework {

class FrameworkComponent : public Engine::Behaviour {
public:
    ~FrameworkComponent() override;
    void OnCreate() override;
    void OnDestroy() override;

protected:
    FrameworkComponent() = default;
};

// The framework's services, kept in the current run's typed registry: every
// live framework component under its own type, the first created first.
namespace Services {

void Register(FrameworkComponent& component);
void Unregister(FrameworkComponent& component);
// True while `component` is a live registered service; the pointer is only
// compared, never read, so it may be one to a service that has gone.
bool IsLive(const FrameworkComponent* component);

// The live service of exactly type T, or none.
template <class T>
T* Find() {
    return Engine::RunContext::Get().Services().Find<T>();
}

}  // namespace Services

enum class ShutdownType { None, Restart, Quit };

// Asks the application to shut the framework down: Restart reloads the
// start-up scene, Quit ends the application. Served by the application, which
// reads the request after each frame; it belongs to the current run.
void RequestShutdown(ShutdownType type);
ShutdownType PendingShutdown();
void ClearPendingShutdown();

}  // namespace Framework
