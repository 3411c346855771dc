/*
 * Drives coroutines as tasks that wait between frames. Start moves a coroutine into a task and
 * runs it to its first wait; a wait records in the task which coroutine is suspended and what it
 * waits for, and the two phase walks resume the tasks whose wait is over. Nested sequences share
 * the outermost one's task, so a task has one wait at a time. A task stopped while its coroutine
 * runs is only marked done, and tasks_ is swept only when no coroutine is being resumed.
 */
#include "engine/sequence/Sequence.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/sequence/SequenceScheduler.h"

#include <algorithm>
#include <string>

namespace Engine {

// The handle returned here runs next: a nested coroutine passes control straight back to the one
// awaiting it, while the outermost marks its task done and falls back to Resume through the no-op
// handle.
std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    CoroutineHandle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation)
        return p.continuation;
    if (p.task)
        p.task->done = true;
    return std::noop_coroutine();
}

// The exception ends here and the coroutine goes on to its final suspend, so a parent awaiting a
// nested sequence that threw carries on after its co_await.
void Sequence::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error(std::string("Sequence ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Sequence ended by an unknown exception.");
    }
}

void Sequence::promise_type::WaitAwaiter::await_suspend(CoroutineHandle h) const noexcept {
    SequenceTask* task = promise->task;
    if (!task)
        return;
    // This may be a nested coroutine; Resume then continues at the innermost wait, not at the
    // root.
    task->current = h;
    const Time& time = task->scheduler->GetTime();
    task->waitFrame = time.frameCount;
    switch (kind) {
        case 0:
            task->wait = SequenceWait::Seconds;
            task->resumeAt = time.time + value;
            break;
        case 1:
            task->wait = SequenceWait::NextFrame;
            break;
        case 2:
            task->wait = SequenceWait::EndOfFrame;
            break;
        default:
            task->wait = SequenceWait::Sequence;
            task->waitFor = target;
            break;
    }
}

std::coroutine_handle<> Sequence::NestedAwaiter::await_suspend(
    std::coroutine_handle<promise_type> parent) noexcept {
    auto childHandle = Sequence::CoroutineHandle::from_address(child.Release().address());
    child = Sequence(childHandle);  // keep ownership here: the frame dies with this awaiter
    promise_type& cp = childHandle.promise();
    cp.continuation = parent;
    cp.task = parent.promise().task;
    return childHandle;
}

SequenceScheduler::SequenceScheduler(const Time& time) : time_(time) {}

SequenceScheduler::~SequenceScheduler() {
    StopAll();
}

SequenceHandle SequenceScheduler::Start(Sequence sequence, ObjectId owner) {
    if (!sequence.IsValid())
        return {};
    auto task = std::make_unique<SequenceTask>();
    task->id = nextId_++;
    task->owner = owner;
    task->root = sequence.Release();
    task->current = task->root;
    task->scheduler = this;
    // Must be set before the first resume, since a wait that finds no task records nothing.
    task->root.promise().task = task.get();
    SequenceTask& ref = *task;
    tasks_.push_back(std::move(task));
    Resume(ref);
    return ref.done ? SequenceHandle{} : SequenceHandle{ref.id};
}

void SequenceScheduler::Resume(SequenceTask& task) {
    task.wait = SequenceWait::None;
    task.running = true;
    ++resumeDepth_;
    task.current.resume();
    --resumeDepth_;
    task.running = false;
    // A wait would have changed this field, so None means that the coroutine has run to its end.
    if (task.wait == SequenceWait::None)
        task.done = true;
    if (task.done)
        Finish(task);
}

void SequenceScheduler::Finish(SequenceTask& task) {
    task.done = true;
    if (task.running)
        return;  // destroyed by Resume once the coroutine has suspended
    if (task.root) {
        // Each awaiting frame owns its nested child, so destroying the root frees the whole chain.
        task.root.destroy();
        task.root = {};
    }
    task.current = {};
    task.done = true;
}

void SequenceScheduler::Stop(SequenceHandle handle) {
    for (auto& task : tasks_) {
        if (task->id == handle.id && !task->done)
            Finish(*task);
    }
    if (resumeDepth_ == 0)
        Sweep();
}

void SequenceScheduler::StopAllOwnedBy(ObjectId owner) {
    for (auto& task : tasks_) {
        if (task->owner == owner && !task->done)
            Finish(*task);
    }
    if (resumeDepth_ == 0)
        Sweep();
}

void SequenceScheduler::StopAll() {
    for (auto& task : tasks_) {
        if (!task->done)
            Finish(*task);
    }
    if (resumeDepth_ == 0)
        Sweep();
}

bool SequenceScheduler::IsRunning(SequenceHandle handle) const {
    if (handle.IsNone())
        return false;
    return std::any_of(tasks_.begin(), tasks_.end(),
                       [&](const auto& t) { return t->id == handle.id && !t->done; });
}

std::size_t SequenceScheduler::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->done; }));
}

void SequenceScheduler::ResumeUpdatePhase() {
    // Tasks started while this phase runs wait for the next frame.
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        SequenceTask& task = *tasks_[i];
        if (task.done)
            continue;
        bool ready = false;
        switch (task.wait) {
            case SequenceWait::Seconds:
                // A wait of 0.5 s begun at 2.0 is due at 2.5, and the small tolerance lets a clock
                // reading 2.4999995 pass. The frame test makes even a zero wait last until a later
                // frame.
                ready = time_.frameCount > task.waitFrame && time_.time + 1e-6 >= task.resumeAt;
                break;
            case SequenceWait::NextFrame:
                ready = time_.frameCount > task.waitFrame;
                break;
            case SequenceWait::Sequence:
                // If the awaited sequence stands earlier in tasks_ and ends during this walk, the
                // waiter resumes in the same phase; if it stands later, the waiter resumes in the
                // next frame's walk.
                ready = !IsRunning({task.waitFor});
                break;
            default:
                break;
        }
        if (!ready)
            continue;
        Resume(task);
    }
    Sweep();
}

void SequenceScheduler::ResumeEndOfFramePhase() {
    // Collected before anything is resumed, so a sequence that waits for the end of the frame
    // again is not resumed twice in one phase.
    std::vector<std::uint64_t> waiting;
    for (const auto& task : tasks_) {
        if (!task->done && task->wait == SequenceWait::EndOfFrame)
            waiting.push_back(task->id);
    }
    // Tasks stay in the order of their ids (new ones are appended, sweeps
    // keep the order), so each waiting one is found by a binary search: a
    // thousand fades waiting for the end of the frame cost no more than a
    // thousand steps.
    for (const std::uint64_t id : waiting) {
        const auto at = std::lower_bound(
            tasks_.begin(), tasks_.end(), id,
            [](const auto& task, std::uint64_t wanted) { return task->id < wanted; });
        if (at == tasks_.end() || (*at)->id != id)
            continue;
        SequenceTask& task = **at;
        if (!task.done && task.wait == SequenceWait::EndOfFrame)
            Resume(task);
    }
    Sweep();
}

void SequenceScheduler::Sweep() {
    if (resumeDepth_ != 0)
        return;
    // A task stopped from inside its own coroutine is done but still has its root; it stays until
    // Resume has destroyed the frame.
    std::erase_if(tasks_, [](const auto& t) { return t->done && !t->root; });
}

}  // namespace Engine
