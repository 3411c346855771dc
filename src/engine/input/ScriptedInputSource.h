#pragma once
// Events from a script: lines of a recorded file (see InputEvent.h), and
// events that a bot or a test pushes as it goes. Each is delivered at the
// first input phase whose game time has reached the event's time, in time
// order (events of equal time in the order they came).

#include "engine/input/InputClock.h"
#include "engine/input/InputSource.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace Engine {

class ScriptedInputSource final : public InputSource {
public:
    // Adds the events of a script file; false with an error line when the
    // file can not be read. Broken lines are logged and skipped.
    bool LoadFile(const std::string& path);
    // Adds the events of script text; `sourceName` names it in log lines.
    // Answers the number of events read.
    std::size_t LoadText(std::string_view text, std::string_view sourceName);

    // An event with a time already passed (0, say) goes at the next input phase.
    void Push(const InputEvent& event);

    std::size_t PendingCount() const { return pending_.size(); }
    bool IsFinished() const { return pending_.empty(); }

    void Collect(const Time& time, std::vector<InputEvent>& out) override;

private:
    std::deque<InputEvent> pending_;
    InputClock clock_;
};

}  // namespace Engine
