/*
 * Runs timed callbacks and value fades as coroutines on this component. The public methods only
 * build a sequence and start it; the returned handle is what Stop takes to end that one sequence.
 */
#include "zidi/core/IEnumeratorHelper.h"

#include "engine/core/Math.h"
#include "engine/scene/World.h"

#include <utility>

namespace ZIDI {
namespace {

// Callbacks are taken by value so that the coroutine owns them while it is suspended.
Engine::Sequence DelaySequence(float time, std::function<void()> action, int repeatCount) {
    for (int done = 0; repeatCount <= 0 || done < repeatCount; ++done) {
        // The wait comes first: time 2 with repeatCount 3 calls at about 2, 4 and 6 seconds.
        co_await Engine::WaitSeconds{time};
        if (action)
            action();
    }
}

Engine::Sequence FadeSequence(float originValue, float targetValue, float time, FadeVlaueCb cb,
                              FadeVlaueOnComplete onComplete) {
    // Kept as a reference so that each pass reads the current frame's deltaTime.
    const Engine::Time& clock = Engine::World::Get().GetTime();
    float elapsed = 0;
    // The body runs at least once, even for a zero duration. With time 1 and frames of 0.25, the
    // fractions are 0.25, 0.5, 0.75 and 1, followed by the closing target call.
    do {
        elapsed += clock.deltaTime;
        // A zero or negative duration is already complete.
        const float fraction = time > 0 ? elapsed / time : 1.f;
        if (cb)
            cb(Engine::Lerp(originValue, targetValue, fraction));
        co_await Engine::EndOfFrame{};
    } while (elapsed < time);
    if (cb)
        cb(targetValue);
    if (onComplete)
        onComplete();
}

}  // namespace

Engine::SequenceHandle IEnumeratorHelper::DelayCallback(float time, std::function<void()> action,
                                                        int repeatCount) {
    return StartSequence(DelaySequence(time, std::move(action), repeatCount));
}

Engine::SequenceHandle IEnumeratorHelper::FadeValue(float originValue, float targetVlaue,
                                                    float time, FadeVlaueCb cb,
                                                    FadeVlaueOnComplete onComplete) {
    return StartSequence(
        FadeSequence(originValue, targetVlaue, time, std::move(cb), std::move(onComplete)));
}

void IEnumeratorHelper::Stop(Engine::SequenceHandle handle) {
    StopSequence(handle);
}

void IEnumeratorHelper::StopAll() {
    StopAllSequences();
}

}  // namespace ZIDI
