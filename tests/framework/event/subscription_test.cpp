// The owned subscription tokens of the two handler lists a caller can hold:
// the event bus and the finger events. Both answer the same token, so the
// same cases run against each.

#include "engine/core/Subscription.h"

#include "engine/input/FingerEvent.h"
#include "framework/event/EventComponent.h"
#include "framework/event/GameEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class Ping final : public Framework::GameEventArgs {
    FRAMEWORK_EVENT("Test.Ping")
};

struct BusSource {
    std::unique_ptr<Framework::EventPool> list = std::make_unique<Framework::EventPool>();
    Engine::Subscription Subscribe(const std::function<void()>& handler) const {
        return list->Subscribe(
            Ping::EventId,
            [handler](Framework::EventSender, const Framework::GameEventArgs&) { handler(); });
    }
    void Deliver() const { list->FireNow(nullptr, Ping()); }
    std::size_t Count() const { return list->Count(Ping::EventId); }
};

struct FingerSource {
    std::unique_ptr<Engine::FingerEvent> list = std::make_unique<Engine::FingerEvent>();
    Engine::Subscription Subscribe(const std::function<void()>& handler) const {
        return list->Subscribe([handler](const Engine::Finger&) { handler(); });
    }
    void Deliver() const { list->Invoke(Engine::Finger()); }
    std::size_t Count() const { return list->Count(); }
};

template <class Source>
class SubscriptionTest : public ::testing::Test {
protected:
    // A handler that writes its name down when called.
    std::function<void()> Note(const std::string& name) {
        return [this, name] { calls.push_back(name); };
    }

    Source source;
    std::vector<std::string> calls;
};

using Sources = ::testing::Types<BusSource, FingerSource>;
TYPED_TEST_SUITE(SubscriptionTest, Sources);

TYPED_TEST(SubscriptionTest, HandlerStaysWhileItsTokenIsHeldAndGoesWithIt) {
    {
        const Engine::Subscription a = this->source.Subscribe(this->Note("a"));
        const Engine::Subscription b = this->source.Subscribe(this->Note("b"));
        EXPECT_FALSE(a.IsNone());
        this->source.Deliver();
        this->source.Deliver();
        EXPECT_EQ(this->source.Count(), 2u);
    }
    EXPECT_EQ(this->source.Count(), 0u);
    this->source.Deliver();
    EXPECT_EQ(this->calls, (std::vector<std::string>{"a", "b", "a", "b"}))
        << "in subscription order, and nothing once the tokens went";
}

TYPED_TEST(SubscriptionTest, ResetRemovesAtOnceAndOnlyOnce) {
    Engine::Subscription a = this->source.Subscribe(this->Note("a"));
    const Engine::Subscription b = this->source.Subscribe(this->Note("b"));
    a.Reset();
    EXPECT_TRUE(a.IsNone());
    a.Reset();  // nothing left to remove: b stays
    this->source.Deliver();
    EXPECT_EQ(this->calls, (std::vector<std::string>{"b"}));
}

TYPED_TEST(SubscriptionTest, MovingHandsTheHandlerOverAndAssigningDropsTheOldOne) {
    Engine::Subscription a = this->source.Subscribe(this->Note("a"));
    Engine::Subscription moved(std::move(a));
    EXPECT_TRUE(a.IsNone());  // NOLINT(bugprone-use-after-move): a moved-from token is none
    a.Reset();                // and resetting it removes nothing
    this->source.Deliver();
    EXPECT_EQ(this->calls, (std::vector<std::string>{"a"}));

    Engine::Subscription b = this->source.Subscribe(this->Note("b"));
    moved = std::move(b);  // "a" goes, "b" stays under the new owner
    this->calls.clear();
    this->source.Deliver();
    EXPECT_EQ(this->calls, (std::vector<std::string>{"b"}));

    std::vector<Engine::Subscription> held;
    held.push_back(std::move(moved));
    for (int i = 0; i < 8; ++i)  // the vector moves its tokens as it grows
        held.push_back(this->source.Subscribe(this->Note("more")));
    EXPECT_EQ(this->source.Count(), 9u);
    held.clear();
    EXPECT_EQ(this->source.Count(), 0u);
}

TYPED_TEST(SubscriptionTest, SourceGoingFirstLeavesTokensThatAreNone) {
    Engine::Subscription a = this->source.Subscribe(this->Note("a"));
    Engine::Subscription b = this->source.Subscribe(this->Note("b"));
    this->source.list.reset();
    EXPECT_TRUE(a.IsNone());
    a.Reset();
    Engine::Subscription c = std::move(b);
    EXPECT_TRUE(c.IsNone());
    // b and c go at the end of the scope with nothing to remove from.
}

TYPED_TEST(SubscriptionTest, HandlersDroppedDuringDeliveryAreNotCalledAfterwards) {
    Engine::Subscription self, later, added;
    const Engine::Subscription first = this->source.Subscribe([&] {
        this->calls.push_back("first");
        later.Reset();  // its owner went away before its turn
        added = this->source.Subscribe(this->Note("added"));
    });
    self = this->source.Subscribe([&] {
        this->calls.push_back("self");
        self.Reset();  // drops itself while it runs
    });
    later = this->source.Subscribe(this->Note("later"));
    this->source.Deliver();
    EXPECT_EQ(this->calls, (std::vector<std::string>{"first", "self"}))
        << "the one added meanwhile joins from the next delivery";
    this->calls.clear();
    added.Reset();
    this->source.Deliver();
    EXPECT_EQ(this->calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(this->source.Count(), 2u) << "first and the one it added again";
}

TEST(EventBusSubscriptionTest, ClearingTheBusLeavesTokensHarmless) {
    Framework::EventPool bus;
    int calls = 0;
    Engine::Subscription token = bus.Subscribe(
        Ping::EventId, [&](Framework::EventSender, const Framework::GameEventArgs&) { ++calls; });
    bus.Clear();
    const Engine::Subscription other = bus.Subscribe(
        Ping::EventId, [&](Framework::EventSender, const Framework::GameEventArgs&) { ++calls; });
    token.Reset();  // its handler went with the clear; the new one stays
    bus.FireNow(nullptr, Ping());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(bus.Subscribe(Ping::EventId, nullptr).IsNone()) << "an empty handler";
}

}  // namespace
