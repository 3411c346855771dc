/*
 * Converts input events to script lines and back. Writing picks one of two layouts by event type.
 * Reading parses the line as JSON, checks the time and type that both kinds share, then hands the
 * object to the finger or the key reader for the rest. The first failed check ends the read with
 * its message in the caller's error string, so a half-filled event is never returned.
 */
#include "engine/input/InputEvent.h"

#include "engine/core/JsonBounds.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace Engine {
namespace {

using nlohmann::json;

std::string_view TypeName(InputEventType type) {
    switch (type) {
        case InputEventType::Down:
            return "down";
        case InputEventType::Move:
            return "move";
        case InputEventType::Up:
            return "up";
        case InputEventType::Key:
            return "key";
    }
    return "down";
}

// Searches through TypeName, so the spelling written and the spelling accepted can not drift
// apart. The match is case-sensitive: "Down" is not found. A new event type has to join this list
// as well as the switch.
std::optional<InputEventType> TypeFromName(std::string_view name) {
    for (const InputEventType type :
         {InputEventType::Down, InputEventType::Move, InputEventType::Up, InputEventType::Key}) {
        if (TypeName(type) == name)
            return type;
    }
    return std::nullopt;
}

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// A finite number under `name`; none with `error` set otherwise.
std::optional<double> ReadNumber(const json& object, const char* name, std::string& error) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number()) {
        error = fmt::format("'{}' must be a number", name);
        return std::nullopt;
    }
    const double value = it->get<double>();
    if (!std::isfinite(value)) {
        error = fmt::format("'{}' must be finite", name);
        return std::nullopt;
    }
    return value;
}

bool ReadFinger(const json& object, InputEvent& event, std::string& error) {
    const auto it = object.find("finger");
    // A value written as 1.0 is refused too, because the parser stores it as a floating-point
    // number.
    if (it == object.end() || !it->is_number_integer()) {
        error = "'finger' must be a whole number";
        return false;
    }
    // Read as 64 bits so the range check comes before the narrowing: 4294967295 is refused here,
    // where a direct read into a 32-bit int would turn it into -1, the mouse.
    const auto index = it->get<std::int64_t>();
    if (index < -1 || index > std::numeric_limits<int>::max()) {
        error = fmt::format("finger {} is out of range", index);
        return false;
    }
    const auto x = ReadNumber(object, "x", error);
    // When x fails, y is not read and stays empty, so the one check below covers both and the
    // message still names x.
    const auto y = x ? ReadNumber(object, "y", error) : std::nullopt;
    if (!y)
        return false;
    event.finger = static_cast<int>(index);
    event.position = {static_cast<float>(*x), static_cast<float>(*y)};
    // A double such as 1e300 is finite but does not fit a float, so the narrowed values are
    // checked again.
    if (!std::isfinite(event.position.x) || !std::isfinite(event.position.y)) {
        error = "the position is out of range";
        return false;
    }
    return true;
}

bool ReadKey(const json& object, InputEvent& event, std::string& error) {
    const auto it = object.find("key");
    // A missing key, a non-string and an unknown name all end as an empty result and share one
    // message.
    const std::optional<Key> key =
        it != object.end() && it->is_string() ? KeyFromName(it->get<std::string>()) : std::nullopt;
    if (!key) {
        error = "'key' must name a known key";
        return false;
    }
    event.key = *key;
    const auto down = object.find("down");
    if (down != object.end() && !down->is_boolean()) {
        error = "'down' must be true or false";
        return false;
    }
    event.keyDown = down == object.end() || down->get<bool>();
    return true;
}

}  // namespace

InputEvent InputEvent::FingerDown(int finger, Vec2 position, double time) {
    return {time, InputEventType::Down, finger, position, Key::None, true};
}
InputEvent InputEvent::FingerMove(int finger, Vec2 position, double time) {
    return {time, InputEventType::Move, finger, position, Key::None, true};
}
InputEvent InputEvent::FingerUp(int finger, Vec2 position, double time) {
    return {time, InputEventType::Up, finger, position, Key::None, true};
}
// Finger and position get fixed fillers, since equality compares every field: two presses of one
// key at the same time must match.
InputEvent InputEvent::KeyPress(Key key, double time) {
    return {time, InputEventType::Key, 0, {}, key, true};
}
InputEvent InputEvent::KeyRelease(Key key, double time) {
    return {time, InputEventType::Key, 0, {}, key, false};
}

std::string FormatInputEventLine(const InputEvent& event, double time) {
    // fmt's shortest form reads back to the very same float and double.
    if (event.type == InputEventType::Key) {
        return fmt::format(R"({{"t": {}, "type": "key", "key": "{}", "down": {}}})", time,
                           KeyName(event.key), event.keyDown);
    }
    return fmt::format(R"({{"t": {}, "type": "{}", "finger": {}, "x": {}, "y": {}}})", time,
                       TypeName(event.type), event.finger, event.position.x, event.position.y);
}

std::optional<InputEvent> ParseInputEventLine(std::string_view line, std::string& error) {
    // Cleared first because an empty message is how the caller tells a blank line from a bad one.
    error.clear();
    if (IsBlank(line))
        return std::nullopt;
    const std::optional<json> parsed = JsonBounds::Parse<json>(line);
    if (!parsed || !parsed->is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    const json& object = *parsed;
    InputEvent event;
    const auto time = ReadNumber(object, "t", error);
    if (!time)
        return std::nullopt;
    if (*time < 0) {
        error = "'t' must not be negative";
        return std::nullopt;
    }
    event.time = *time;
    const auto type = object.find("type");
    const std::optional<InputEventType> kind = type != object.end() && type->is_string()
                                                   ? TypeFromName(type->get<std::string>())
                                                   : std::nullopt;
    if (!kind) {
        error = "'type' must be down, move, up or key";
        return std::nullopt;
    }
    event.type = *kind;
    // The choice of reader depends on event.type, so the type has to be stored before this point.
    const bool ok =
        event.IsFingerEvent() ? ReadFinger(object, event, error) : ReadKey(object, event, error);
    if (!ok)
        return std::nullopt;
    return event;
}

}  // namespace Engine
