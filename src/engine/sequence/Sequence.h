#pragma once
// Timed sequences on C++20 coroutines. A sequence is a coroutine returning
// Sequence; inside it, co_await one of:
//   WaitSeconds{s}      resume once s game seconds have passed (at least one frame later)
//   NextFrame{}         resume in the next frame's update phase
//   EndOfFrame{}        resume at the end of this frame (or the next one, when already there)
//   WaitForSequence{h}  resume once the sequence h has ended or been stopped
//   AnotherSequence()   run a nested sequence to its end, then go on
// Sequences are started on a behaviour (Behaviour::StartSequence) and stop
// with it; the scheduler advances them in the frame order of the world.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace Engine {

class SequenceScheduler;
struct SequenceTask;

struct WaitSeconds {
    float seconds = 0;
};
struct NextFrame {};
struct EndOfFrame {};

// Identifies a started sequence; zero means none.
struct SequenceHandle {
    std::uint64_t id = 0;
    constexpr bool IsNone() const { return id == 0; }
    friend constexpr bool operator==(SequenceHandle a, SequenceHandle b) = default;
};

struct WaitForSequence {
    SequenceHandle handle;
};

class [[nodiscard]] Sequence {
public:
    struct promise_type;
    using CoroutineHandle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(CoroutineHandle handle) : handle_(handle) {}
    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    bool IsValid() const { return static_cast<bool>(handle_); }
    CoroutineHandle Release() { return std::exchange(handle_, {}); }

    // Awaiting a sequence from another one runs it nested, in the same task.
    struct NestedAwaiter;
    NestedAwaiter operator co_await() &&;

private:
    void Reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    CoroutineHandle handle_{};
};

struct Sequence::promise_type {
    SequenceTask* task = nullptr;
    std::coroutine_handle<> continuation{};

    Sequence get_return_object() { return Sequence(CoroutineHandle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(CoroutineHandle h) noexcept;
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct WaitAwaiter {
        promise_type* promise;
        int kind;
        double value;
        std::uint64_t target;
        bool await_ready() const noexcept { return false; }
        void await_suspend(CoroutineHandle h) const noexcept;
        void await_resume() const noexcept {}
    };
    WaitAwaiter await_transform(WaitSeconds w) { return {this, 0, w.seconds, 0}; }
    WaitAwaiter await_transform(NextFrame) { return {this, 1, 0, 0}; }
    WaitAwaiter await_transform(EndOfFrame) { return {this, 2, 0, 0}; }
    WaitAwaiter await_transform(WaitForSequence w) { return {this, 3, 0, w.handle.id}; }
    NestedAwaiter await_transform(Sequence&& nested);
};

struct Sequence::NestedAwaiter {
    Sequence child;
    bool await_ready() const noexcept { return !child.IsValid(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() noexcept { child = Sequence(); }
};

inline Sequence::NestedAwaiter Sequence::operator co_await() && {
    return NestedAwaiter{std::move(*this)};
}
inline Sequence::NestedAwaiter Sequence::promise_type::await_transform(Sequence&& nested) {
    return NestedAwaiter{std::move(nested)};
}

}  // namespace Engine
