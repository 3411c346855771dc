/*
 * Owns the state machines, updates them once a frame and frees them in two steps. Shutting a
 * machine down marks it destroyed, and a later sweep erases it, so a state may destroy machines,
 * even its own, from its update. Lookups, counts and listings skip the marked ones in between.
 */
#include "framework/fsm/FsmComponent.h"

#include "engine/scene/World.h"
#include "framework/core/Log.h"

#include <algorithm>

namespace Framework {

FsmComponent::FsmComponent() = default;

FsmComponent::~FsmComponent() = default;

void FsmComponent::OnFrameUpdate() {
    const Engine::Time& time = Engine::World::Get().GetTime();
    updating_ = true;
    // Machines made by a state's update join in the next frame.
    const std::size_t count = fsms_.size();
    // Indexing is needed because a state's update may create a machine, and the push_back can
    // reallocate `fsms_` and invalidate iterators. The machines themselves stay put behind their
    // unique_ptrs.
    for (std::size_t i = 0; i < count; ++i) {
        if (!fsms_[i]->IsDestroyed())
            fsms_[i]->Update(time.deltaTime, time.unscaledDeltaTime);
    }
    updating_ = false;
    SweepDestroyed();
}

void FsmComponent::OnDestroy() {
    for (const auto& fsm : fsms_)
        fsm->Shutdown();
    fsms_.clear();
    FrameworkComponent::OnDestroy();
}

bool FsmComponent::Destroy(FsmBase* fsm) {
    if (fsm == nullptr || fsm->IsDestroyed())
        return false;
    fsm->Shutdown();
    // Outside an update the machine is freed here, so the caller's pointer dangles on return.
    // During one, OnFrameUpdate sweeps after its loop.
    if (!updating_)
        SweepDestroyed();
    return true;
}

std::size_t FsmComponent::Count() const {
    return static_cast<std::size_t>(std::count_if(
        fsms_.begin(), fsms_.end(), [](const auto& fsm) { return !fsm->IsDestroyed(); }));
}

std::vector<FsmBase*> FsmComponent::GetAllFsms() const {
    std::vector<FsmBase*> all;
    for (const auto& fsm : fsms_) {
        if (!fsm->IsDestroyed())
            all.push_back(fsm.get());
    }
    return all;
}

bool FsmComponent::CanCreate(std::type_index ownerType, std::string_view name,
                             const std::vector<std::type_index>& stateTypes) const {
    // Find skips destroyed machines, so a name is free again as soon as its machine is shut down.
    if (Find(ownerType, name) != nullptr) {
        Log::Warning("Already exist FSM '{0}'.", name);
        return false;
    }
    if (stateTypes.empty()) {
        Log::Warning("FSM '{0}' states is invalid.", name);
        return false;
    }
    for (std::size_t i = 0; i < stateTypes.size(); ++i) {
        // Searches only the types before i: for {A, B, A}, i = 2 finds A at 0 and reports a
        // repeat. A void type stands for a null state pointer.
        const bool repeated =
            std::find(stateTypes.begin(), stateTypes.begin() + static_cast<std::ptrdiff_t>(i),
                      stateTypes[i]) != stateTypes.begin() + static_cast<std::ptrdiff_t>(i);
        if (stateTypes[i] == std::type_index(typeid(void)) || repeated) {
            Log::Warning("FSM '{0}' states is invalid.", name);
            return false;
        }
    }
    return true;
}

FsmBase* FsmComponent::Find(std::type_index ownerType, std::string_view name) const {
    for (const auto& fsm : fsms_) {
        if (!fsm->IsDestroyed() && fsm->OwnerType() == ownerType && fsm->Name() == name)
            return fsm.get();
    }
    return nullptr;
}

void FsmComponent::SweepDestroyed() {
    std::erase_if(fsms_, [](const auto& fsm) { return fsm->IsDestroyed(); });
}

}  // namespace Framework
