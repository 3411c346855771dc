#pragma once
// One finger or key event, the unit that sources deliver, the recorder writes
// and scripts replay. In a script each event is one JSON object on its own
// line, stamped with the game time of the input phase that saw it:
//   {"t": 1.25, "type": "down", "finger": -1, "x": 270, "y": 700}
//   {"t": 1.5, "type": "move", "finger": -1, "x": 300, "y": 700}
//   {"t": 1.75, "type": "up", "finger": -1, "x": 300, "y": 700}
//   {"t": 2, "type": "key", "key": "Q", "down": true}
// A key line without "down" is a press.

#include "engine/core/Math.h"
#include "engine/input/Key.h"

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

enum class InputEventType : unsigned char { Down, Move, Up, Key };

struct InputEvent {
    double time = 0;  // game seconds; sources deliver it at the first input phase at or after it
    InputEventType type = InputEventType::Down;
    int finger = 0;
    Vec2 position;
    Key key = Key::None;
    bool keyDown = true;

    static InputEvent FingerDown(int finger, Vec2 position, double time = 0);
    static InputEvent FingerMove(int finger, Vec2 position, double time = 0);
    static InputEvent FingerUp(int finger, Vec2 position, double time = 0);
    static InputEvent KeyPress(Key key, double time = 0);
    static InputEvent KeyRelease(Key key, double time = 0);

    bool IsFingerEvent() const { return type != InputEventType::Key; }
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// The script line of an event (no line break), stamped with `time`.
std::string FormatInputEventLine(const InputEvent& event, double time);
// Reads one script line; none with `error` set when the line is not a valid
// event. Blank lines are not events either (with `error` left empty).
std::optional<InputEvent> ParseInputEventLine(std::string_view line, std::string& error);

}  // namespace Engine
