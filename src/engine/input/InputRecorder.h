#pragma once
// Writes every finger and key event an input phase saw, one script line each
// (see InputEvent.h), stamped with that phase's game time. A script made so
// replays the same events at the same frames for the same frame time.

#include "engine/input/InputClock.h"
#include "engine/input/InputEvent.h"

#include <fstream>
#include <span>
#include <string>

namespace Engine {

class InputRecorder {
public:
    // Starts a new file (an old one is replaced); false with an error line
    // when it can not be written.
    bool Open(const std::string& path);
    bool IsOpen() const { return file_.is_open(); }
    void Close();

    // Call once per input phase, with the events it took (possibly none).
    void Record(const Time& time, std::span<const InputEvent> events);

private:
    std::ofstream file_;
    std::string path_;
    InputClock clock_;
};

}  // namespace Engine
