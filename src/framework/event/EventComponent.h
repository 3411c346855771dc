#pragma once
// The event bus. Handlers subscribe by event id and stay while the token the
// subscription answers is held; Fire queues an event for the next dispatch (in
// order), FireNow delivers it at once. Dispatch happens in this component's
// every-frame hook.

#include "engine/core/Subscription.h"
#include "framework/core/FrameworkComponent.h"
#include "framework/event/GameEvent.h"

#include <functional>
#include <memory>
#include <vector>

namespace Framework {

using EventHandler = std::function<void(EventSender sender, const GameEventArgs& e)>;

// A handler on the bus until the token goes or is reset.
using EventSubscription = Engine::Subscription;

// The bus itself, usable without a scene (tests and tools use it directly).
class EventPool {
public:
    EventPool() = default;
    EventPool(const EventPool&) = delete;
    EventPool& operator=(const EventPool&) = delete;

    // None for an empty handler.
    EventSubscription Subscribe(int eventId, EventHandler handler);
    bool Check(int eventId) const;
    std::size_t Count(int eventId) const;

    void Fire(EventSender sender, GameEventPtr e);
    void FireNow(EventSender sender, const GameEventArgs& e);
    // Delivers the events queued before this call, in order; events fired by
    // the handlers wait for the next dispatch.
    void Dispatch();
    std::size_t QueuedCount() const { return queue_.size(); }
    void Clear();

private:
    struct Entry {
        int eventId;
        std::uint64_t token;
        EventHandler handler;
    };
    struct Handlers final : Engine::SubscriptionList {
        void Remove(std::uint64_t token) override;
        std::vector<Entry> entries;
        std::uint64_t nextToken = 1;  // zero is a token's none
    };
    struct Queued {
        EventSender sender;
        GameEventPtr event;
    };
    void Deliver(EventSender sender, const GameEventArgs& e);

    std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
    std::vector<Queued> queue_;
};

class EventComponent final : public FrameworkComponent {
public:
    EventSubscription Subscribe(int eventId, EventHandler handler) {
        return pool_.Subscribe(eventId, std::move(handler));
    }
    bool Check(int eventId) const { return pool_.Check(eventId); }
    std::size_t Count(int eventId) const { return pool_.Count(eventId); }

    // Queued: delivered on the next dispatch.
    void Fire(EventSender sender, GameEventPtr e) { pool_.Fire(sender, std::move(e)); }
    template <class T, class... Args>
    void Fire(EventSender sender, Args&&... args) {
        pool_.Fire(sender, std::make_shared<T>(std::forward<Args>(args)...));
    }
    void FireNow(EventSender sender, const GameEventArgs& e) { pool_.FireNow(sender, e); }

    void Dispatch() { pool_.Dispatch(); }
    EventPool& Pool() { return pool_; }

    void OnFrameUpdate() override { pool_.Dispatch(); }
    void OnDestroy() override;

private:
    EventPool pool_;
};

}  // namespace Framework
