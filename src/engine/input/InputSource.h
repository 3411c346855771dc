#pragma once
// Where finger and key events come from: the platform's events, or a script
// (a replayed file, or a bot pushing events).

#include "engine/input/InputEvent.h"

#include <vector>

namespace Engine {

struct Time;

class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends the events due at the input phase of the frame now starting,
    // oldest first. Called once per frame.
    virtual void Collect(const Time& time, std::vector<InputEvent>& out) = 0;
};

}  // namespace Engine
