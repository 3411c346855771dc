/*
 * Gathers recent frame times and the process's memory figures and writes them out on a debugger
 * page. OnUpdate feeds each frame's real time into a ring of frame times and refreshes the memory
 * figures when a countdown runs out; OnDraw reads both and changes neither. Rates, averages and
 * the graph's history are worked out from the ring when asked for. The memory figures come from a
 * page-count text that is parsed apart from the reading, and an empty result stands for no
 * figures.
 */
#include "framework/debugger/ProfilerDebuggerWindow.h"

#include "framework/debugger/DebuggerGui.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <numeric>
#include <sstream>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace Framework {
namespace {

constexpr float kMillisecondsPerSecond = 1000.f;
// The graph's scale reaches at least two frames at 60 per second, so that a
// smooth run reads as a low line.
constexpr float kGraphFloorMs = 33.3f;

std::string_view SkipSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// Takes one decimal number off the front of text, so that calls in a row read successive columns.
// from_chars skips no blanks itself, hence SkipSpaces first. Nothing is returned for empty text, a
// sign, a letter or a number too large for 64 bits.
std::optional<std::uint64_t> TakeCount(std::string_view& text) {
    text = SkipSpaces(text);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

std::string SizeText(std::uint64_t bytes) {
    constexpr const char* kUnits[] = {"B", "KB", "MB", "GB", "TB"};
    auto value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // Stops at the last unit, so huge sizes stay in TB. 1536 bytes gives "1.5 KB", and 1023 stays
    // "1023.0 B".
    while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    return fmt::format("{:.1f} {}", value, kUnits[unit]);
}

}  // namespace

// A capacity of 0 becomes 1, since the ring indexes are taken modulo the capacity.
FrameStatistics::FrameStatistics(std::size_t frames) : capacity_(std::max<std::size_t>(frames, 1)) {
    times_.reserve(capacity_);
}

void FrameStatistics::AddFrame(float realSeconds) {
    const float seconds = std::max(realSeconds, 0.f);
    if (times_.size() < capacity_) {
        times_.push_back(seconds);
        return;
    }
    // The ring is full: next_ is the oldest slot, which the new time replaces. With capacity 3
    // holding 1, 2, 3, adding 4 overwrites slot 0 and moves next_ to 1.
    times_[next_] = seconds;
    next_ = (next_ + 1) % capacity_;
}

// Divides the frame count by the total time instead of averaging rates, so slow frames weigh
// fully: 10 ms and 30 ms give 2 / 0.04 = 50.
float FrameStatistics::FramesPerSecond() const {
    const float total = std::accumulate(times_.begin(), times_.end(), 0.f);
    return total > 0 ? static_cast<float>(times_.size()) / total : 0.f;
}

float FrameStatistics::LastMilliseconds() const {
    if (times_.empty())
        return 0;
    // The newest time sits just before next_ in a full ring. Adding capacity_ first keeps the
    // unsigned sum from wrapping below zero when next_ is 0.
    const std::size_t last =
        times_.size() < capacity_ ? times_.size() - 1 : (next_ + capacity_ - 1) % capacity_;
    return times_[last] * kMillisecondsPerSecond;
}

float FrameStatistics::AverageMilliseconds() const {
    if (times_.empty())
        return 0;
    return std::accumulate(times_.begin(), times_.end(), 0.f) / static_cast<float>(times_.size()) *
           kMillisecondsPerSecond;
}

float FrameStatistics::MaxMilliseconds() const {
    if (times_.empty())
        return 0;
    return *std::max_element(times_.begin(), times_.end()) * kMillisecondsPerSecond;
}

std::vector<float> FrameStatistics::MillisecondHistory() const {
    std::vector<float> history;
    history.reserve(times_.size());
    for (std::size_t i = 0; i < times_.size(); ++i) {
        // A full ring is read from next_ onward: with capacity 3 and next_ at 1, the slots come as
        // 1, 2, 0.
        const std::size_t index = times_.size() < capacity_ ? i : (next_ + i) % capacity_;
        history.push_back(times_[index] * kMillisecondsPerSecond);
    }
    return history;
}

std::optional<ProcessMemory> ParseStatm(std::string_view text, std::uint64_t pageSize) {
    const auto size = TakeCount(text);
    const auto resident = size ? TakeCount(text) : std::nullopt;
    if (!resident)
        return std::nullopt;
    // The text gives the virtual size first, but the struct begins with the resident one. With
    // 4096-byte pages, "1000 250" gives 1024000 resident and 4096000 virtual bytes.
    return ProcessMemory{*resident * pageSize, *size * pageSize};
}

std::optional<ProcessMemory> ReadProcessMemory() {
#if defined(__linux__)
    std::ifstream file("/proc/self/statm");
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        return std::nullopt;
    return ParseStatm(text.str(), static_cast<std::uint64_t>(pageSize));
#else
    return std::nullopt;
#endif
}

void ProfilerDebuggerWindow::OnEnter() {
    // An expired countdown makes the next update read memory at once. The frame history is kept.
    untilMemoryRead_ = 0;
}

void ProfilerDebuggerWindow::OnUpdate(float /*elapseSeconds*/, float realElapseSeconds) {
    // Real time: a paused game still draws frames.
    frames_.AddFrame(realElapseSeconds);
    untilMemoryRead_ -= realElapseSeconds;
    if (untilMemoryRead_ > 0)
        return;
    // Starts a full interval anew instead of adding to the remainder, so one long frame causes one
    // read and not several to catch up.
    untilMemoryRead_ = kMemoryInterval;
    memory_ = ReadProcessMemory();
}

void ProfilerDebuggerWindow::OnDraw(DebuggerGui& gui) {
    gui.Label("<b>Frames</b>");
    gui.Label(fmt::format("FPS: {:.1f}", frames_.FramesPerSecond()));
    gui.Label(fmt::format("Frame time: {:.2f} ms (average {:.2f} ms, longest {:.2f} ms)",
                          frames_.LastMilliseconds(), frames_.AverageMilliseconds(),
                          frames_.MaxMilliseconds()));
    const std::vector<float> history = frames_.MillisecondHistory();
    // A longest frame of 50 ms stretches the scale to 50 ms; shorter ones leave it at the floor.
    gui.Graph("Frame times (ms)", history, std::max(kGraphFloorMs, frames_.MaxMilliseconds()));
    gui.Label("<b>Memory</b>");
    if (!memory_) {
        gui.Label("Memory figures are not available on this platform.");
        return;
    }
    gui.Label("Resident: " + SizeText(memory_->residentBytes));
    gui.Label("Virtual: " + SizeText(memory_->virtualBytes));
}

}  // namespace Framework
