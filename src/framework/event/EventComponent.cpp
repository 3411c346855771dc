#include "framework/event/EventComponent.h"

#include <algorithm>

namespace Framework {

EventSubscription EventPool::Subscribe(int eventId, EventHandler handler) {
    if (!handler)
        return {};
    const std::uint64_t token = handlers_->nextToken++;
    handlers_->entries.push_back({eventId, token, std::move(handler)});
    return EventSubscription(handlers_, token);
}

void EventPool::Handlers::Remove(std::uint64_t token) {
    std::erase_if(entries, [&](const Entry& e) { return e.token == token; });
}

bool EventPool::Check(int eventId) const {
    return Count(eventId) > 0;
}

std::size_t EventPool::Count(int eventId) const {
    return static_cast<std::size_t>(
        std::count_if(handlers_->entries.begin(), handlers_->entries.end(),
                      [&](const Entry& e) { return e.eventId == eventId; }));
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
    // Held here so that a handler that drops the bus does not pull the list
    // from under this loop.
    const std::shared_ptr<Handlers> handlers = handlers_;
    std::vector<Entry>& entries = handlers->entries;
    const int id = e.Id();
    std::vector<std::uint64_t> tokens;
    for (const Entry& entry : entries) {
        if (entry.eventId == id)
            tokens.push_back(entry.token);
    }
    for (const std::uint64_t token : tokens) {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const Entry& x) { return x.token == token; });
        if (it == entries.end())
            continue;
        EventHandler handler = it->handler;  // a copy: the vector may change inside the call
        handler(sender, e);
    }
}

void EventPool::Clear() {
    handlers_->entries.clear();
    queue_.clear();
}

void EventComponent::OnDestroy() {
    pool_.Clear();
    FrameworkComponent::OnDestroy();
}

}  // namespace Framework
