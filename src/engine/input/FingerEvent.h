#pragma once
// A multicast list of finger handlers. A handler removed while the list is
// being invoked is not called again, even later in the same invocation (its
// owner may be gone); handlers added meanwhile join from the next invocation.

#include "engine/input/Finger.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class FingerEvent {
public:
    using Handler = std::function<void(const Finger&)>;
    using Token = std::uint64_t;

    // Answers a token for Remove; zero is never used.
    Token Add(Handler handler) {
        const Token token = nextToken_++;
        entries_.push_back({token, std::make_shared<Handler>(std::move(handler))});
        return token;
    }
    void Remove(Token token) {
        for (Entry& e : entries_) {
            if (e.token == token)
                e.handler.reset();
        }
        if (invoking_ == 0)
            Compact();
    }
    std::size_t Count() const {
        std::size_t count = 0;
        for (const Entry& e : entries_)
            count += e.handler ? 1 : 0;
        return count;
    }

    void Invoke(const Finger& finger) {
        ++invoking_;
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            // A copy keeps the handler alive if it removes itself.
            const std::shared_ptr<Handler> handler = entries_[i].handler;
            if (handler && *handler)
                (*handler)(finger);
        }
        if (--invoking_ == 0)
            Compact();
    }

private:
    struct Entry {
        Token token;
        std::shared_ptr<Handler> handler;
    };
    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return !e.handler; });
    }

    std::vector<Entry> entries_;
    Token nextToken_ = 1;
    int invoking_ = 0;
};

}  // namespace Engine
