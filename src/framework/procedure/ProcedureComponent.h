#pragma once
// The procedure manager: a state machine of procedures, each created once,
// initialised in registration order, entered through the entrance procedure
// and changed by type. The component names its procedures by registered type
// name, so the start-up scene authors which procedures exist.

#include "framework/core/FrameworkComponent.h"
#include "framework/procedure/ProcedureBase.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace Framework {

// Maps procedure type names (as documents write them) to factories.
namespace ProcedureRegistry {
using Factory = std::function<std::unique_ptr<ProcedureBase>()>;
void RegisterFactory(std::string name, Factory factory);
std::unique_ptr<ProcedureBase> Create(std::string_view name);
template <class T>
void Register(std::string name) {
    RegisterFactory(std::move(name), [] { return std::make_unique<T>(); });
}
}  // namespace ProcedureRegistry

class ProcedureManager {
public:
    ProcedureManager();
    ~ProcedureManager();

    // Takes the procedures, calls every OnInit in order, then enters `entrance`.
    void Initialize(std::vector<std::unique_ptr<ProcedureBase>> procedures,
                    ProcedureBase* entrance);
    void Update(float elapseSeconds, float realElapseSeconds);
    // Leaves the current procedure (isShutdown) and destroys them all.
    void Shutdown();

    template <class T>
    void ChangeState() {
        ChangeTo(Find(typeid(T)), typeid(T).name());
    }
    template <class T>
    T* GetProcedure() const {
        return static_cast<T*>(Find(typeid(T)));
    }
    ProcedureBase* CurrentProcedure() const { return current_; }
    float CurrentProcedureTime() const { return currentTime_; }
    bool IsRunning() const { return !procedures_.empty(); }

private:
    ProcedureBase* Find(const std::type_info& type) const;
    void ChangeTo(ProcedureBase* next, const char* typeName);

    std::vector<std::unique_ptr<ProcedureBase>> procedures_;
    ProcedureBase* current_ = nullptr;
    float currentTime_ = 0;
};

class ProcedureComponent final : public FrameworkComponent {
public:
    ProcedureComponent();
    ~ProcedureComponent() override;

    void ReadFields(const Engine::DocumentNode& fields) override;
    void OnStart() override;
    void OnFrameUpdate() override;
    void OnDestroy() override;

    void SetProcedureTypeNames(std::vector<std::string> names, std::string entrance);
    ProcedureManager& Manager() { return manager_; }
    ProcedureBase* CurrentProcedure() const { return manager_.CurrentProcedure(); }
    float CurrentProcedureTime() const { return manager_.CurrentProcedureTime(); }
    template <class T>
    T* GetProcedure() const {
        return manager_.GetProcedure<T>();
    }

private:
    void StartProcedures();

    std::vector<std::string> typeNames_;
    std::string entranceTypeName_;
    ProcedureManager manager_;
};

}  // namespace Framework
