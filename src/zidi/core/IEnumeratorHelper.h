#pragma once
// Delayed callbacks and frame-by-frame value fades, run on one scene
// singleton on behalf of objects that may go away before their step comes:
// a sequence is not stopped when its requester is hidden or destroyed, so a
// callback that touches its requester checks its handle first.

#include "engine/sequence/Sequence.h"
#include "zidi/core/SingletonMono.h"

#include <functional>

namespace ZIDI {

using FadeVlaueCb = std::function<void(float value)>;
using FadeVlaueOnComplete = std::function<void()>;

class IEnumeratorHelper final : public SingletonMono<IEnumeratorHelper> {
public:
    // Calls `action` `time` game seconds after the start, then again every
    // `time` seconds: `repeatCount` times, or for ever when it is 0 or less.
    Engine::SequenceHandle DelayCallback(float time, std::function<void()> action,
                                         int repeatCount = 1);
    // Reports lerp(origin, target, t / time) once a frame from the starting
    // frame on, then the exact target once more and `onComplete`.
    Engine::SequenceHandle FadeValue(float originValue, float targetVlaue, float time,
                                     FadeVlaueCb cb, FadeVlaueOnComplete onComplete = {});
    // The stopped sequence calls nothing any more.
    void Stop(Engine::SequenceHandle handle);
    void StopAll();
};

}  // namespace ZIDI
