#include "framework/event/EventComponent.h"

#include <algorithm>

namespace Framework {

EventSubscription EventPool::Subscribe(int eventId, EventHandler handler) {
    if (!handler)
        return {};
    const std::uint64_t token = nextToken_++;
    handlers_.push_back({eventId, token, std::move(handler)});
    return {eventId, token};
}

void EventPool::Unsubscribe(const EventSubscription& subscription) {
    if (subscription.IsNone())
        return;
    std::erase_if(handlers_, [&](const Entry& e) { return e.token == subscription.token; });
}

bool EventPool::Check(int eventId) const {
    return Count(eventId) > 0;
}

std::size_t EventPool::Count(int eventId) const {
    return static_cast<std::size_t>(std::count_if(
        handlers_.begin(), handlers_.end(), [&](const Entry& e) { return e.eventId == eventId; }));
}

void EventPool::Fire(EventSender sender, GameEventPtr e) {
    if (e)
        queue_.push_back({sender, std::move(e)});
}

void EventPool::FireNow(EventSender sender, const GameEventArgs& e) {
    Deliver(sender, e);
}

void EventPool::Dispatch() {
    std::vector<Queued> batch;
    batch.swap(queue_);
    for (const Queued& q : batch)
        Deliver(q.sender, *q.event);
}

void EventPool::Deliver(EventSender sender, const GameEventArgs& e) {
    // Handlers may subscribe or unsubscribe while they run: deliver to the
    // subscribers of the moment, skipping any removed on the way.
    const int id = e.Id();
    std::vector<std::uint64_t> tokens;
    for (const Entry& entry : handlers_) {
        if (entry.eventId == id)
            tokens.push_back(entry.token);
    }
    for (const std::uint64_t token : tokens) {
        const auto it = std::find_if(handlers_.begin(), handlers_.end(),
                                     [&](const Entry& x) { return x.token == token; });
        if (it == handlers_.end())
            continue;
        EventHandler handler = it->handler;  // a copy: the vector may change inside the call
        handler(sender, e);
    }
}

void EventPool::Clear() {
    handlers_.clear();
    queue_.clear();
}

void EventComponent::OnDestroy() {
    pool_.Clear();
    FrameworkComponent::OnDestroy();
}

}  // namespace Framework
