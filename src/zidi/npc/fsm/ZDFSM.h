#pragma once
// The game's own finite state machine, generic over an owner type and an
// enumeration of state keys, with per-state event subscriptions and a
// string-keyed blackboard. It is a plain object: the owner drives it.
//
// Warnings name a state key by its enumeration name when the key's namespace
// offers `std::string_view EnumName(TStateKey)` (found by argument-dependent
// lookup), else by its number.

#include "engine/core/Prefetch.h"
#include "zidi/npc/fsm/ZDFSMState.h"

#include <any>
#include <concepts>
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace ZIDI::Fsm {

namespace Detail {
void WarnStateAlreadyExist(std::string_view keyName);
void WarnStateNotExist(std::string_view keyName);

template <class TStateKey>
std::string KeyName(TStateKey key) {
    if constexpr (requires {
                      { EnumName(key) } -> std::convertible_to<std::string_view>;
                  }) {
        return std::string(std::string_view(EnumName(key)));
    } else if constexpr (std::is_enum_v<TStateKey>) {
        return std::to_string(
            static_cast<long long>(static_cast<std::underlying_type_t<TStateKey>>(key)));
    } else {
        return std::to_string(key);
    }
}
}  // namespace Detail

template <class TOwner, class TStateKey>
class ZDFSM {
public:
    using State = ZDFSMState<TOwner, TStateKey>;
    using StateMap = std::map<TStateKey, std::unique_ptr<State>>;

    explicit ZDFSM(TOwner& owner) : owner_(&owner) {}
    ZDFSM(const ZDFSM&) = delete;
    ZDFSM& operator=(const ZDFSM&) = delete;

    TStateKey CurrentStateKey() const { return currentStateKey_; }
    TOwner& Owner() const { return *owner_; }
    State* CurrentState() const { return currentState_; }
    // The state that was current before the last change.
    State* LastState() const { return lastState_; }
    // No operation runs global states: this stays empty.
    State* CurrentGlobalState() const { return currentGlobalState_; }
    const StateMap& States() const { return states; }
    const StateMap& GlobalStates() const { return globalStates; }

    // The machine takes the state over. A key already in use keeps its state;
    // the new one is dropped uninitialised.
    template <std::derived_from<State> S>
    void AddState(TStateKey stateKey, std::unique_ptr<S> state) {
        if (state == nullptr)
            return;
        if (IsContainState(stateKey)) {
            Detail::WarnStateAlreadyExist(Detail::KeyName(stateKey));
            return;
        }
        State& ref = *state;
        ref.OnInit(*owner_, *this);
        states.emplace(stateKey, std::move(state));
        stateBytes_.emplace(stateKey, sizeof(S));
    }

    void LaunchWithState(TStateKey stateKey) { ChangeState(stateKey); }

    // Changing to the current key exits and re-enters that state. A change
    // made from inside OnExit or OnEnter runs to completion at once.
    void ChangeState(TStateKey stateKey) {
        const auto it = states.find(stateKey);
        if (it == states.end()) {
            Detail::WarnStateNotExist(Detail::KeyName(stateKey));
            return;
        }
        State* target = it->second.get();
        if (currentState_ != nullptr)
            currentState_->OnExit(*owner_, *this, false);
        lastState_ = currentState_;
        currentState_ = target;
        currentStateBytes_ = stateBytes_.at(stateKey);
        currentStateKey_ = stateKey;
        target->OnEnter(*owner_, *this);
    }

    // Asks for the current state's memory ahead of an update (see
    // engine/core/Prefetch.h): an owner with other work to do first lets the
    // state come from memory meanwhile.
    void PrefetchCurrentState() const {
        const std::span<const std::byte> memory = CurrentStateMemory();
        if (!memory.empty())
            Engine::PrefetchRange(memory.data(), memory.size());
    }

    // Where the current state lies (see PrefetchCurrentState); empty while
    // there is none.
    std::span<const std::byte> CurrentStateMemory() const {
        if (currentState_ == nullptr)
            return {};
        return {reinterpret_cast<const std::byte*>(currentState_), currentStateBytes_};
    }

    void Update(float dt) {
        if (currentState_ != nullptr)
            currentState_->OnUpdate(*owner_, *this, dt);
    }

    // Only the current state sees the event.
    void FireEvent(const void* sender, int eventId, const std::any& userdata = {}) {
        if (currentState_ != nullptr)
            currentState_->OnEvent(*this, sender, eventId, userdata);
    }

    void SetData(const std::string& key, std::any value) { data[key] = std::move(value); }
    // The stored value, or an empty value when the key is absent.
    std::any GetData(const std::string& key) const {
        const auto it = data.find(key);
        return it == data.end() ? std::any{} : it->second;
    }
    // The stored value when it is a T, else none.
    template <class T>
    const T* GetDataAs(const std::string& key) const {
        const auto it = data.find(key);
        return it == data.end() ? nullptr : std::any_cast<T>(&it->second);
    }

    // Exits the current state (isShutdown true), runs every state's OnDestroy
    // and empties the maps and the blackboard. The states die with the map,
    // so the current and last state read as none afterwards; the current key
    // is kept.
    void Shutdown() {
        if (currentState_ != nullptr)
            currentState_->OnExit(*owner_, *this, true);
        for (auto& [key, state] : states)
            state->OnDestroy(*owner_, *this);
        states.clear();
        stateBytes_.clear();
        globalStates.clear();
        data.clear();
        currentState_ = nullptr;
        currentStateBytes_ = 0;
        lastState_ = nullptr;
    }

private:
    bool IsContainState(TStateKey stateKey) const { return states.find(stateKey) != states.end(); }

    // What an update reads first, so that it shares a cache line with the
    // owner's fields when the owner holds the machine itself.
    State* currentState_ = nullptr;
    std::size_t currentStateBytes_ = 0;
    TOwner* owner_;
    TStateKey currentStateKey_{};
    State* lastState_ = nullptr;
    State* currentGlobalState_ = nullptr;
    StateMap states;
    // The size of each state's own type, for PrefetchCurrentState.
    std::map<TStateKey, std::size_t> stateBytes_;
    StateMap globalStates;
    std::unordered_map<std::string, std::any> data;
};

}  // namespace ZIDI::Fsm
