#pragma once
// The callback of a state's event subscription: several subscribers combined
// into one value, called in subscription order, and removed again by equality
// (the same object and the same member function, or the same free function).

#include <algorithm>
#include <any>
#include <functional>
#include <utility>
#include <vector>

namespace ZIDI::Fsm {

template <class TOwner, class TStateKey>
class ZDFSM;

template <class TOwner, class TStateKey>
class FSMEventHandler {
public:
    using Machine = ZDFSM<TOwner, TStateKey>;
    using FreeFunction = void (*)(Machine& fsm, const void* sender, const std::any& data);

    // The empty handler.
    FSMEventHandler() = default;

    FSMEventHandler(FreeFunction function) {
        if (function == nullptr)
            return;
        Subscriber s;
        s.target = nullptr;
        s.method = function;
        s.sameMethod = &SameMethod<FreeFunction>;
        s.invoke = [function](Machine& fsm, const void* sender, const std::any& data) {
            function(fsm, sender, data);
        };
        subscribers_.push_back(std::move(s));
    }

    // `method` of `target`; `target` must outlive the subscription.
    template <class C>
    static FSMEventHandler Bind(C* target,
                                void (C::*method)(Machine&, const void*, const std::any&)) {
        using Method = void (C::*)(Machine&, const void*, const std::any&);
        FSMEventHandler handler;
        if (target == nullptr || method == nullptr)
            return handler;
        Subscriber s;
        s.target = target;
        s.method = method;
        s.sameMethod = &SameMethod<Method>;
        s.invoke = [target, method](Machine& fsm, const void* sender, const std::any& data) {
            (target->*method)(fsm, sender, data);
        };
        handler.subscribers_.push_back(std::move(s));
        return handler;
    }

    bool IsEmpty() const { return subscribers_.empty(); }
    std::size_t Count() const { return subscribers_.size(); }

    // The old subscribers, then those of `other`.
    friend FSMEventHandler operator+(FSMEventHandler a, const FSMEventHandler& b) {
        a.subscribers_.insert(a.subscribers_.end(), b.subscribers_.begin(), b.subscribers_.end());
        return a;
    }
    // Without the last occurrence of `b`'s subscribers (as one run when `b`
    // combines several); unchanged when they do not occur.
    friend FSMEventHandler operator-(FSMEventHandler a, const FSMEventHandler& b) {
        a.RemoveLastRun(b.subscribers_);
        return a;
    }

    void operator()(Machine& fsm, const void* sender, const std::any& data) const {
        // A copy: a subscriber may change the handler of its own event.
        const std::vector<Subscriber> subscribers = subscribers_;
        for (const Subscriber& s : subscribers)
            s.invoke(fsm, sender, data);
    }

private:
    struct Subscriber {
        const void* target = nullptr;
        std::any method;
        bool (*sameMethod)(const std::any&, const std::any&) = nullptr;
        std::function<void(Machine&, const void*, const std::any&)> invoke;

        bool operator==(const Subscriber& o) const {
            return target == o.target && sameMethod == o.sameMethod && sameMethod(method, o.method);
        }
    };

    template <class M>
    static bool SameMethod(const std::any& a, const std::any& b) {
        const M* ma = std::any_cast<M>(&a);
        const M* mb = std::any_cast<M>(&b);
        return ma != nullptr && mb != nullptr && *ma == *mb;
    }

    void RemoveLastRun(const std::vector<Subscriber>& run) {
        if (run.empty() || run.size() > subscribers_.size())
            return;
        for (std::size_t start = subscribers_.size() - run.size() + 1; start-- > 0;) {
            if (std::equal(run.begin(), run.end(),
                           subscribers_.begin() + static_cast<std::ptrdiff_t>(start))) {
                subscribers_.erase(
                    subscribers_.begin() + static_cast<std::ptrdiff_t>(start),
                    subscribers_.begin() + static_cast<std::ptrdiff_t>(start + run.size()));
                return;
            }
        }
    }

    std::vector<Subscriber> subscribers_;
};

}  // namespace ZIDI::Fsm
