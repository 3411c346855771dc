#pragma once
// A state of the game's own state machine: hooks the machine calls on
// registration, entry, every update, exit and shutdown, and per-state event
// subscriptions. Subclasses that override a hook call the base version first.

#include "zidi/npc/fsm/FSMEventHandler.h"

#include <any>
#include <map>

namespace ZIDI::Fsm {

template <class TOwner, class TStateKey>
class ZDFSM;

template <class TOwner, class TStateKey>
class ZDFSMState {
public:
    using Machine = ZDFSM<TOwner, TStateKey>;
    using Handler = FSMEventHandler<TOwner, TStateKey>;

    ZDFSMState() { init(false); }
    explicit ZDFSMState(bool isGolbalState) { init(isGolbalState); }
    virtual ~ZDFSMState() = default;
    ZDFSMState(const ZDFSMState&) = delete;
    ZDFSMState& operator=(const ZDFSMState&) = delete;

    bool IsGolbalState() const { return isGolbalState_; }

protected:
    virtual void OnInit(TOwner& /*owner*/, Machine& /*fsm*/) {}
    virtual void OnEnter(TOwner& /*owner*/, Machine& /*fsm*/) {}
    virtual void OnUpdate(TOwner& /*owner*/, Machine& /*fsm*/, float /*dt*/) {}
    virtual void OnExit(TOwner& /*owner*/, Machine& /*fsm*/, bool /*isShutdown*/) {}
    virtual void OnDestroy(TOwner& /*owner*/, Machine& /*fsm*/) { fSMEventHandlers.clear(); }

    void SubscribeEvent(int eventId, const Handler& handler) {
        const auto it = fSMEventHandlers.find(eventId);
        if (it == fSMEventHandlers.end())
            fSMEventHandlers.emplace(eventId, handler);
        else
            it->second = it->second + handler;
    }
    // Removing the last handler leaves the id mapped to an empty handler.
    void UnsubscribeEvent(int eventId, const Handler& handler) {
        const auto it = fSMEventHandlers.find(eventId);
        if (it != fSMEventHandlers.end())
            it->second = it->second - handler;
    }
    void UnsubscribeAllEvent() { fSMEventHandlers.clear(); }
    void ChangeState(Machine& fsm, TStateKey stateKey) { fsm.ChangeState(stateKey); }

    std::map<int, Handler> fSMEventHandlers;

private:
    friend Machine;

    void init(bool isGolbalState) {
        isGolbalState_ = isGolbalState;
        fSMEventHandlers.clear();
    }

    // The event id itself is not passed on to the handlers.
    void OnEvent(Machine& fsm, const void* sender, int eventId, const std::any& userData) {
        const auto it = fSMEventHandlers.find(eventId);
        if (it == fSMEventHandlers.end() || it->second.IsEmpty())
            return;
        // A copy: the handler may unsubscribe itself while it runs.
        const Handler handler = it->second;
        handler(fsm, sender, userData);
    }

    bool isGolbalState_ = false;
};

}  // namespace ZIDI::Fsm
