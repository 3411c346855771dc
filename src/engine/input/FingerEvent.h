#pragma once
// A multicast list of finger handlers. A handler removed while the list is
// being invoked is not called again, even later in the same invocation (its
// owner may be gone); handlers added meanwhile join from the next invocation.

#include "engine/core/Subscription.h"
#include "engine/input/Finger.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class FingerEvent {
public:
    using Handler = std::function<void(const Finger&)>;

    FingerEvent() = default;
    FingerEvent(const FingerEvent&) = delete;
    FingerEvent& operator=(const FingerEvent&) = delete;

    // The handler stays until the token goes or is reset.
    Subscription Subscribe(Handler handler) {
        const std::uint64_t id = handlers_->nextId++;
        handlers_->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return Subscription(handlers_, id);
    }
    std::size_t Count() const {
        std::size_t count = 0;
        for (const Entry& e : handlers_->entries)
            count += e.handler ? 1 : 0;
        return count;
    }

    void Invoke(const Finger& finger) {
        // Held here so that a handler that drops the event does not pull the
        // list from under this loop.
        const std::shared_ptr<Handlers> handlers = handlers_;
        ++handlers->invoking;
        const std::size_t count = handlers->entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            // A copy keeps the handler alive if it removes itself.
            const std::shared_ptr<Handler> handler = handlers->entries[i].handler;
            if (handler && *handler)
                (*handler)(finger);
        }
        if (--handlers->invoking == 0)
            handlers->Compact();
    }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    struct Handlers final : SubscriptionList {
        void Remove(std::uint64_t id) override {
            for (Entry& e : entries) {
                if (e.id == id)
                    e.handler.reset();
            }
            if (invoking == 0)
                Compact();
        }
        void Compact() {
            std::erase_if(entries, [](const Entry& e) { return !e.handler; });
        }

        std::vector<Entry> entries;
        std::uint64_t nextId = 1;  // zero is a token's none
        int invoking = 0;
    };

    std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
};

}  // namespace Engine
