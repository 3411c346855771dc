#pragma once
// Game time that keeps counting when the application starts a new world (its
// clock starts again at zero), so that a recording made across such a
// restart replays at the same moments. Kept by the objects that outlive a
// world: the scripted source and the recorder.

#include "engine/core/Time.h"

namespace Engine {

class InputClock {
public:
    // The time of the input phase now running; call once per frame.
    double Now(const Time& time) {
        if (seen_ && time.time + 1e-9 < lastWorldTime_)
            offset_ = lastFrameEnd_;
        seen_ = true;
        lastWorldTime_ = time.time;
        const double now = offset_ + time.time;
        lastFrameEnd_ = now + time.deltaTime;
        return now;
    }

private:
    double offset_ = 0;
    double lastWorldTime_ = 0;
    double lastFrameEnd_ = 0;
    bool seen_ = false;
};

}  // namespace Engine
