#pragma once
// An owned subscription: it removes its handler from the source when it goes
// (or on Reset), so the handler can not outlive its owner. The source may go
// first: the token then reads as none and removes nothing. Tokens move and do
// not copy, as a handler has one owner.

#include <cstdint>
#include <memory>
#include <utility>

namespace Engine {

// What a source of subscriptions keeps its handlers in; tokens hold it weakly.
class SubscriptionList {
public:
    virtual ~SubscriptionList() = default;
    // Unknown or already removed ids are ignored.
    virtual void Remove(std::uint64_t id) = 0;
};

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<SubscriptionList> list, std::uint64_t id)
        : list_(std::move(list)), id_(id) {}
    ~Subscription() { Reset(); }
    Subscription(Subscription&& other) noexcept
        : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            list_ = std::move(other.list_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Removes the handler now; afterwards the token is none.
    void Reset() {
        if (const std::shared_ptr<SubscriptionList> list = list_.lock())
            list->Remove(id_);
        list_.reset();
        id_ = 0;
    }
    // None when it holds no handler: never subscribed, reset, moved from, or
    // its source is gone.
    bool IsNone() const { return id_ == 0 || list_.expired(); }

private:
    std::weak_ptr<SubscriptionList> list_;
    std::uint64_t id_ = 0;
};

}  // namespace Engine
