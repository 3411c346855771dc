/*
 * Delivers input events when the game time reaches their stamps. LoadFile reads a file for
 * LoadText, which parses it line by line and adds each event through Push, the same way in that
 * outside callers use. Push keeps pending_ sorted by time, and Collect relies on that order to
 * stop at the first event still ahead.
 */
#include "engine/input/ScriptedInputSource.h"

#include "engine/core/FileBytes.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>

namespace Engine {
namespace {
// Frame times are sums of float steps; an event stamped with a frame's time
// must not slip to the next frame by a rounding error.
constexpr double kTimeSlack = 1e-6;
}  // namespace

bool ScriptedInputSource::LoadFile(const std::string& path) {
    const std::optional<std::string> text = ReadFileBytes(path);
    if (!text) {
        Log::Error(fmt::format("Can not read the input script '{}'.", path));
        return false;
    }
    const std::size_t count = LoadText(*text, path);
    Log::Info(fmt::format("Input script '{}' holds {} events.", path, count));
    // True means the file was read, even if it gave no events.
    return true;
}

std::size_t ScriptedInputSource::LoadText(std::string_view text, std::string_view sourceName) {
    std::size_t count = 0;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // A last line without a newline gives npos: substr then takes the rest, and the emptied
        // text ends the loop.
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        std::string error;
        const std::optional<InputEvent> event = ParseInputEventLine(line, error);
        // No event and no error text is a line passed over silently; it still counts in
        // lineNumber.
        if (event) {
            Push(*event);
            ++count;
        } else if (!error.empty()) {
            Log::Warning(fmt::format("Skipping line {} of the input script '{}': {}.", lineNumber,
                                     sourceName, error));
        }
    }
    return count;
}

void ScriptedInputSource::Push(const InputEvent& event) {
    // Finds the first event that is strictly later, so a new event at 2 goes behind those already
    // waiting at 2.
    const auto at =
        std::upper_bound(pending_.begin(), pending_.end(), event.time,
                         [](double time, const InputEvent& queued) { return time < queued.time; });
    pending_.insert(at, event);
}

void ScriptedInputSource::Collect(const Time& time, std::vector<InputEvent>& out) {
    const double now = clock_.Now(time);
    // With the clock at 0.4999999, an event stamped 0.5 is still delivered in this frame.
    while (!pending_.empty() && pending_.front().time <= now + kTimeSlack) {
        out.push_back(pending_.front());
        pending_.pop_front();
    }
}

}  // namespace Engine
