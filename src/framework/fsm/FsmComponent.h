#pragma once
// The framework's finite state machines. A machine belongs to an owner (any
// object that outlives it) and has one instance of each of its state types;
// states get init, enter, update, leave and destroy hooks and move the machine
// on with ChangeState<Next>(). A machine also keeps named data of any type for
// its states to share.
//
//   struct Door { bool open = false; };
//   struct Closed : Framework::FsmState<Door> {
//       void OnUpdate(Framework::Fsm<Door>& fsm, float, float) override {
//           if (fsm.Owner().open) ChangeState<Opened>(fsm);
//       }
//   };
//   auto* fsm = fsmComponent.CreateFsm<Door>("Front", door, MakeStates<Door, Closed, Opened>());
//   fsm->Start<Closed>();

#include "framework/core/FrameworkComponent.h"

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Framework {

class FsmBase {
public:
    FsmBase(std::string name, std::type_index ownerType)
        : name_(std::move(name)), ownerType_(ownerType) {}
    virtual ~FsmBase() = default;
    FsmBase(const FsmBase&) = delete;
    FsmBase& operator=(const FsmBase&) = delete;

    const std::string& Name() const { return name_; }
    std::type_index OwnerType() const { return ownerType_; }
    bool IsRunning() const { return currentState_ != nullptr; }
    bool IsDestroyed() const { return destroyed_; }
    // Seconds since the current state was entered.
    float CurrentStateTime() const { return currentStateTime_; }
    virtual std::size_t FsmStateCount() const = 0;
    // The current state's type, or none's (void) when not running.
    virtual std::type_index CurrentStateType() const = 0;

    bool HasData(std::string_view name) const { return data_.contains(std::string(name)); }
    template <class T>
    const T* GetData(std::string_view name) const {
        const auto it = data_.find(std::string(name));
        return it == data_.end() ? nullptr : std::any_cast<T>(&it->second);
    }
    void SetData(std::string_view name, std::any data) {
        data_[std::string(name)] = std::move(data);
    }
    bool RemoveData(std::string_view name) { return data_.erase(std::string(name)) > 0; }

    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    // Leaves the current state and destroys every state; the machine is dead afterwards.
    virtual void Shutdown() = 0;

protected:
    const void* currentState_ = nullptr;
    float currentStateTime_ = 0;
    bool destroyed_ = false;

private:
    std::string name_;
    std::type_index ownerType_;
    std::unordered_map<std::string, std::any> data_;
};

template <class T>
class Fsm;

template <class T>
class FsmState {
public:
    virtual ~FsmState() = default;
    virtual void OnInit(Fsm<T>& /*fsm*/) {}
    virtual void OnEnter(Fsm<T>& /*fsm*/) {}
    virtual void OnUpdate(Fsm<T>& /*fsm*/, float /*elapseSeconds*/, float /*realElapseSeconds*/) {}
    virtual void OnLeave(Fsm<T>& /*fsm*/, bool /*isShutdown*/) {}
    virtual void OnDestroy(Fsm<T>& /*fsm*/) {}

protected:
    template <class TState>
    void ChangeState(Fsm<T>& fsm) {
        fsm.template ChangeState<TState>();
    }
};

template <class T, class... States>
std::vector<std::unique_ptr<FsmState<T>>> MakeStates() {
    std::vector<std::unique_ptr<FsmState<T>>> states;
    (states.push_back(std::make_unique<States>()), ...);
    return states;
}

template <class T>
class Fsm final : public FsmBase {
public:
    Fsm(std::string name, T& owner, std::vector<std::unique_ptr<FsmState<T>>> states)
        : FsmBase(std::move(name), std::type_index(typeid(T))), owner_(&owner) {
        for (auto& state : states) {
            if (!state)
                continue;
            const std::type_index type(typeid(*state));
            states_.push_back({type, std::move(state)});
        }
        for (auto& entry : states_)
            entry.state->OnInit(*this);
    }

    T& Owner() const { return *owner_; }
    std::size_t FsmStateCount() const override { return states_.size(); }
    std::type_index CurrentStateType() const override {
        return current_ ? current_->type : std::type_index(typeid(void));
    }

    template <class TState>
    bool HasState() const {
        return Find(typeid(TState)) != nullptr;
    }
    template <class TState>
    const TState* GetState() const {
        const Entry* entry = Find(typeid(TState));
        return entry ? static_cast<const TState*>(entry->state.get()) : nullptr;
    }
    template <class TState>
    TState* GetState() {
        Entry* entry = Find(typeid(TState));
        return entry ? static_cast<TState*>(entry->state.get()) : nullptr;
    }
    FsmState<T>* CurrentState() const { return current_ ? current_->state.get() : nullptr; }

    // False when running already, destroyed, or the state is not one of this machine's.
    template <class TState>
    bool Start() {
        if (IsRunning() || IsDestroyed())
            return false;
        return Enter(Find(typeid(TState)));
    }
    // False when not running or the state is not one of this machine's.
    template <class TState>
    bool ChangeState() {
        Entry* next = Find(typeid(TState));
        if (!IsRunning() || next == nullptr)
            return false;
        current_->state->OnLeave(*this, false);
        return Enter(next);
    }

    void Update(float elapseSeconds, float realElapseSeconds) override {
        if (!current_ || IsDestroyed())
            return;
        currentStateTime_ += elapseSeconds;
        current_->state->OnUpdate(*this, elapseSeconds, realElapseSeconds);
    }

    void Shutdown() override {
        if (IsDestroyed())
            return;
        if (current_)
            current_->state->OnLeave(*this, true);
        current_ = nullptr;
        currentState_ = nullptr;
        for (auto& entry : states_)
            entry.state->OnDestroy(*this);
        destroyed_ = true;
    }

private:
    // std::type_index has no default value, so Entry has no default constructor to check.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
    struct Entry {
        std::type_index type;
        std::unique_ptr<FsmState<T>> state;
    };
    const Entry* Find(const std::type_info& type) const {
        for (const Entry& entry : states_) {
            if (entry.type == std::type_index(type))
                return &entry;
        }
        return nullptr;
    }
    Entry* Find(const std::type_info& type) {
        for (Entry& entry : states_) {
            if (entry.type == std::type_index(type))
                return &entry;
        }
        return nullptr;
    }
    bool Enter(Entry* next) {
        if (next == nullptr)
            return false;
        current_ = next;
        currentState_ = next;
        currentStateTime_ = 0;
        next->state->OnEnter(*this);
        return true;
    }

    T* owner_;
    std::vector<Entry> states_;
    Entry* current_ = nullptr;
};

class FsmComponent final : public FrameworkComponent {
public:
    FsmComponent();
    ~FsmComponent() override;

    void OnFrameUpdate() override;
    void OnDestroy() override;

    // None (with a warning) when the owner type already has a machine of that
    // name, or the states are none, empty or repeat a type.
    template <class T>
    Fsm<T>* CreateFsm(std::string name, T& owner,
                      std::vector<std::unique_ptr<FsmState<T>>> states) {
        if (!CanCreate(typeid(T), name, StateTypes(states)))
            return nullptr;
        auto fsm = std::make_unique<Fsm<T>>(std::move(name), owner, std::move(states));
        Fsm<T>* raw = fsm.get();
        fsms_.push_back(std::move(fsm));
        return raw;
    }
    template <class T>
    Fsm<T>* GetFsm(std::string_view name = {}) const {
        return static_cast<Fsm<T>*>(Find(typeid(T), name));
    }
    template <class T>
    bool HasFsm(std::string_view name = {}) const {
        return Find(typeid(T), name) != nullptr;
    }
    // Shuts the machine down; it is freed once no update is running.
    template <class T>
    bool DestroyFsm(std::string_view name = {}) {
        return Destroy(Find(typeid(T), name));
    }
    bool Destroy(FsmBase* fsm);
    std::size_t Count() const;
    std::vector<FsmBase*> GetAllFsms() const;

private:
    template <class T>
    static std::vector<std::type_index> StateTypes(
        const std::vector<std::unique_ptr<FsmState<T>>>& states) {
        std::vector<std::type_index> types;
        types.reserve(states.size());
        for (const auto& state : states)
            types.emplace_back(state ? typeid(*state) : typeid(void));
        return types;
    }
    bool CanCreate(std::type_index ownerType, std::string_view name,
                   const std::vector<std::type_index>& stateTypes) const;
    FsmBase* Find(std::type_index ownerType, std::string_view name) const;
    void SweepDestroyed();

    std::vector<std::unique_ptr<FsmBase>> fsms_;
    bool updating_ = false;
};

}  // namespace Framework
