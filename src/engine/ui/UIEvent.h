#pragma once
// A small multicast list of listeners, the UI's callback form (a slider's
// on-value-changed, a button's click). Listeners added or removed while the
// list is being invoked take effect from the next invocation.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Answers a token for RemoveListener; zero is never used.
    std::uint64_t AddListener(Listener listener) {
        const std::uint64_t token = nextToken_++;
        listeners_.push_back({token, std::move(listener)});
        return token;
    }
    void RemoveListener(std::uint64_t token) {
        std::erase_if(listeners_, [token](const Entry& e) { return e.token == token; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        const std::vector<Entry> snapshot = listeners_;
        for (const Entry& e : snapshot) {
            if (e.listener)
                e.listener(args...);
        }
    }

private:
    struct Entry {
        std::uint64_t token;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    std::uint64_t nextToken_ = 1;
};

}  // namespace Engine
