#pragma once
// A multicast notification: subscribers are called in the order they were
// added; a subscriber may remove itself (or others) while being notified.

#include <cstdint>
#include <functional>
#include <vector>

namespace ZIDI {

template <class... Args>
class Multicast {
public:
    using Handler = std::function<void(Args...)>;

    std::uint64_t Add(Handler handler) {
        const std::uint64_t token = nextToken_++;
        handlers_.push_back({token, std::move(handler)});
        return token;
    }
    void Remove(std::uint64_t token) {
        std::erase_if(handlers_, [token](const Entry& e) { return e.token == token; });
    }
    bool Empty() const { return handlers_.empty(); }
    std::size_t Count() const { return handlers_.size(); }
    void Invoke(Args... args) const {
        const std::vector<Entry> snapshot = handlers_;
        for (const Entry& e : snapshot) {
            if (Contains(e.token))
                e.handler(args...);
        }
    }

private:
    struct Entry {
        std::uint64_t token;
        Handler handler;
    };
    bool Contains(std::uint64_t token) const {
        for (const Entry& e : handlers_) {
            if (e.token == token)
                return true;
        }
        return false;
    }
    std::vector<Entry> handlers_;
    std::uint64_t nextToken_ = 1;
};

}  // namespace ZIDI
