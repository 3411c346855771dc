#pragma once
#include "engine/core/Object.h"
#include "engine/sequence/Sequence.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

struct Time;

enum class SequenceWait : std::uint8_t { None, Seconds, NextFrame, EndOfFrame, Sequence };

// One started sequence: the outermost coroutine, the innermost one that is
// suspended, and what it waits for.
struct SequenceTask {
    std::uint64_t id = 0;
    ObjectId owner{};
    Sequence::CoroutineHandle root{};
    std::coroutine_handle<> current{};
    SequenceWait wait = SequenceWait::None;
    double resumeAt = 0;
    std::int64_t waitFrame = 0;
    std::uint64_t waitFor = 0;
    bool done = false;
    bool running = false;  // inside resume(): stopping only marks it done
    SequenceScheduler* scheduler = nullptr;
};

class SequenceScheduler {
public:
    explicit SequenceScheduler(const Time& time);
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    // Runs the sequence at once up to its first wait; answers none when it
    // ended without waiting.
    SequenceHandle Start(Sequence sequence, ObjectId owner);
    void Stop(SequenceHandle handle);
    void StopAllOwnedBy(ObjectId owner);
    void StopAll();
    bool IsRunning(SequenceHandle handle) const;
    std::size_t RunningCount() const;

    // Frame phases: after the every-frame hooks, and at the end of the frame.
    void ResumeUpdatePhase();
    void ResumeEndOfFramePhase();

    const Time& GetTime() const { return time_; }

private:
    void Resume(SequenceTask& task);
    void Finish(SequenceTask& task);
    void Sweep();

    const Time& time_;
    std::vector<std::unique_ptr<SequenceTask>> tasks_;
    std::uint64_t nextId_ = 1;
    int resumeDepth_ = 0;
};

}  // namespace Engine
