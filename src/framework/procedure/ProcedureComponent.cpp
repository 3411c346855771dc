/*
 * Builds the configured procedures by name and runs one of them at a time. The component reads the
 * type names, waits for the end of its first frame, creates the procedures through the registry
 * and hands them to the manager, which owns them until Shutdown. From then on each frame update
 * goes to the current procedure, and ChangeTo swaps it.
 */
#include "framework/procedure/ProcedureComponent.h"

#include "engine/scene/Document.h"
#include "engine/scene/World.h"
#include "framework/core/Log.h"

#include <map>

namespace Framework {
namespace ProcedureRegistry {
namespace {
std::map<std::string, Factory, std::less<>>& Factories() {
    // Built on the first call, so factories can be registered from static initialisers in any
    // order.
    static std::map<std::string, Factory, std::less<>> factories;
    return factories;
}
}  // namespace

void RegisterFactory(std::string name, Factory factory) {
    Factories()[std::move(name)] = std::move(factory);
}

std::unique_ptr<ProcedureBase> Create(std::string_view name) {
    const auto it = Factories().find(name);
    if (it == Factories().end())
        return nullptr;
    auto procedure = it->second();
    procedure->SetProcedureName(it->first);
    return procedure;
}
}  // namespace ProcedureRegistry

ProcedureManager::ProcedureManager() = default;
ProcedureManager::~ProcedureManager() = default;

void ProcedureManager::Initialize(std::vector<std::unique_ptr<ProcedureBase>> procedures,
                                  ProcedureBase* entrance) {
    // Moving the vector leaves the procedures where they are, so the entrance pointer stays valid.
    // Each OnInit runs before the entrance's OnEnter.
    procedures_ = std::move(procedures);
    for (const auto& p : procedures_)
        p->OnInit(*this);
    current_ = entrance;
    currentTime_ = 0;
    if (!current_)
        return;
    Log::Info("Procedure changed to '{0}'.", current_->ProcedureName());
    current_->OnEnter(*this);
}

void ProcedureManager::Update(float elapseSeconds, float realElapseSeconds) {
    if (!current_)
        return;
    currentTime_ += elapseSeconds;
    current_->OnUpdate(*this, elapseSeconds, realElapseSeconds);
}

void ProcedureManager::Shutdown() {
    if (current_)
        current_->OnLeave(*this, true);
    current_ = nullptr;
    // The procedures are destroyed only after each has had its OnDestroy, so one hook can still
    // reach the others.
    for (const auto& p : procedures_)
        p->OnDestroy(*this);
    procedures_.clear();
}

ProcedureBase* ProcedureManager::Find(const std::type_info& type) const {
    for (const auto& p : procedures_) {
        const ProcedureBase& procedure = *p;
        // Matches the exact dynamic type; a procedure derived from the requested type is not
        // found.
        if (typeid(procedure) == type)
            return p.get();
    }
    return nullptr;
}

// Takes effect at once: the next procedure's OnEnter has run before the caller gets control back.
// An unregistered target leaves the current procedure running, and changing to the current one
// leaves and re-enters it.
void ProcedureManager::ChangeTo(ProcedureBase* next, const char* typeName) {
    if (!next) {
        Log::Error("Can not change procedure to '{0}': it is not registered.", typeName);
        return;
    }
    if (current_)
        current_->OnLeave(*this, false);
    current_ = next;
    currentTime_ = 0;
    Log::Info("Procedure changed to '{0}'.", current_->ProcedureName());
    current_->OnEnter(*this);
}

ProcedureComponent::ProcedureComponent() = default;
ProcedureComponent::~ProcedureComponent() = default;

void ProcedureComponent::ReadFields(const Engine::DocumentNode& fields) {
    SetProcedureTypeNames(fields.GetStrings("availableProcedures"),
                          fields.GetString("entranceProcedure"));
}

void ProcedureComponent::SetProcedureTypeNames(std::vector<std::string> names,
                                               std::string entrance) {
    typeNames_ = std::move(names);
    entranceTypeName_ = std::move(entrance);
}

void ProcedureComponent::OnStart() {
    // Everyone's first-frame hooks (the game's service registry among them)
    // run before the first procedure initialises.
    StartSequence([](ProcedureComponent* self) -> Engine::Sequence {
        // The component comes in as a parameter because the coroutine keeps its own copy of that,
        // while a capture would die with the temporary lambda.
        co_await Engine::EndOfFrame{};
        self->StartProcedures();
    }(this));
}

void ProcedureComponent::StartProcedures() {
    std::vector<std::unique_ptr<ProcedureBase>> procedures;
    ProcedureBase* entrance = nullptr;
    for (const std::string& name : typeNames_) {
        auto procedure = ProcedureRegistry::Create(name);
        if (!procedure) {
            Log::Error("Can not create procedure instance '{0}'.", name);
            // One unknown name gives up the whole start. The procedures made so far are freed, and
            // the manager's updates do nothing without a current procedure.
            return;
        }
        // The entrance must be among the listed names; naming it alone does not create it.
        if (name == entranceTypeName_)
            entrance = procedure.get();
        procedures.push_back(std::move(procedure));
    }
    if (!entrance) {
        Log::Error("Entrance procedure is invalid.");
        return;
    }
    manager_.Initialize(std::move(procedures), entrance);
}

void ProcedureComponent::OnFrameUpdate() {
    const Engine::Time& time = Engine::World::Get().GetTime();
    manager_.Update(time.deltaTime, time.unscaledDeltaTime);
}

void ProcedureComponent::OnDestroy() {
    // The procedures get their last hooks before the base class is torn down.
    manager_.Shutdown();
    FrameworkComponent::OnDestroy();
}

}  // namespace Framework
