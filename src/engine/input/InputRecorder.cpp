#include "engine/input/InputRecorder.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

namespace Engine {

bool InputRecorder::Open(const std::string& path) {
    Close();
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!file_) {
        Log::Error(fmt::format("Can not write the input recording '{}'.", path));
        return false;
    }
    path_ = path;
    return true;
}

void InputRecorder::Close() {
    if (file_.is_open())
        file_.close();
}

void InputRecorder::Record(const Time& time, std::span<const InputEvent> events) {
    // The clock runs on every phase so that times stay right across restarts.
    const double now = clock_.Now(time);
    if (!file_.is_open() || events.empty())
        return;
    for (const InputEvent& event : events)
        file_ << FormatInputEventLine(event, now) << '\n';
    // Each frame's events reach the disk even if the run ends badly.
    file_.flush();
    if (!file_) {
        Log::Error(fmt::format("Can not write the input recording '{}'; recording stops.", path_));
        file_.close();
    }
}

}  // namespace Engine
