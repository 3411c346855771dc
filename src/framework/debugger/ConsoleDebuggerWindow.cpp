/*
 * Collects log lines into a bounded queue and draws them with a filter for each level.
 * OnInitialize starts a log listener that puts lines into a Buffer under its mutex, and drawing
 * and the queries read that Buffer under the same lock, so lines may come from other threads. The
 * levels to show are kept outside the Buffer and without a lock; they filter only what is drawn,
 * not what is kept or counted.
 */
#include "framework/debugger/ConsoleDebuggerWindow.h"

#include "framework/debugger/DebuggerGui.h"

#include <deque>
#include <mutex>
#include <string_view>

namespace Framework {
namespace {

using Engine::LogLevel;

constexpr LogLevel kLevels[] = {LogLevel::Debug, LogLevel::Info, LogLevel::Warning,
                                LogLevel::Error};

// A value past the last level shares Error's slot, so the four-element arrays can be indexed
// without a further check. That holds only while Error itself is below 4.
std::size_t IndexOf(LogLevel level) {
    const auto index = static_cast<std::size_t>(level);
    return index < std::size(kLevels) ? index : static_cast<std::size_t>(LogLevel::Error);
}

Engine::Color ColorOf(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return {0.6f, 0.6f, 0.6f};
        case LogLevel::Warning:
            return {1.f, 0.85f, 0.3f};
        case LogLevel::Error:
            return {1.f, 0.4f, 0.4f};
        default:
            return Engine::Color::White();
    }
}

const char* ToggleNameOf(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "Debug";
        case LogLevel::Warning:
            return "Warning";
        case LogLevel::Error:
            return "Error";
        default:
            return "Info";
    }
}

}  // namespace

struct ConsoleDebuggerWindow::Buffer {
    // A capacity of 0 becomes 1, since Add() would otherwise pop from an empty deque.
    explicit Buffer(std::size_t capacity_) : capacity(capacity_ > 0 ? capacity_ : 1) {}

    void Add(LogLevel level, std::string_view text) {
        std::lock_guard lock(mutex);
        ++counts[IndexOf(level)];
        // Only the text is bounded: at capacity 500 the 501st line drops the first, while the
        // counts go on to 501.
        if (lines.size() == capacity)
            lines.pop_front();
        lines.push_back({level, std::string(text)});
    }

    const std::size_t capacity;
    mutable std::mutex mutex;
    std::deque<Line> lines;
    std::array<std::size_t, 4> counts = {};
};

ConsoleDebuggerWindow::ConsoleDebuggerWindow(std::size_t capacity)
    : buffer_(std::make_shared<Buffer>(capacity)) {}

ConsoleDebuggerWindow::~ConsoleDebuggerWindow() {
    StopListening();
}

void ConsoleDebuggerWindow::OnInitialize(const std::vector<std::string>& /*args*/) {
    StartListening();
}

void ConsoleDebuggerWindow::OnShutdown() {
    StopListening();
}

void ConsoleDebuggerWindow::StartListening() {
    if (listener_ != 0)
        return;
    // The lambda holds the buffer and not `this`, so a late call still has live memory to write to
    // after the window is gone.
    listener_ = Engine::Log::AddListener(
        [buffer = buffer_](LogLevel level, std::string_view text) { buffer->Add(level, text); });
}

void ConsoleDebuggerWindow::StopListening() {
    if (listener_ == 0)
        return;
    Engine::Log::RemoveListener(listener_);
    listener_ = 0;
}

std::vector<ConsoleDebuggerWindow::Line> ConsoleDebuggerWindow::Lines() const {
    std::lock_guard lock(buffer_->mutex);
    // Copied under the lock, so OnDraw can walk the lines without holding the mutex, which a line
    // logged during drawing would need.
    return {buffer_->lines.begin(), buffer_->lines.end()};
}

std::size_t ConsoleDebuggerWindow::Count(LogLevel level) const {
    std::lock_guard lock(buffer_->mutex);
    return buffer_->counts[IndexOf(level)];
}

void ConsoleDebuggerWindow::Clear() {
    std::lock_guard lock(buffer_->mutex);
    buffer_->lines.clear();
    buffer_->counts = {};
}

bool ConsoleDebuggerWindow::IsLevelShown(LogLevel level) const {
    return levelShown_[IndexOf(level)];
}

void ConsoleDebuggerWindow::SetLevelShown(LogLevel level, bool shown) {
    levelShown_[IndexOf(level)] = shown;
}

void ConsoleDebuggerWindow::OnDraw(DebuggerGui& gui) {
    {
        const HorizontalScope row(gui, false);
        for (const LogLevel level : kLevels) {
            const std::string name = ToggleNameOf(level);
            // The new value is stored at once, so the list below follows a click in the same
            // frame.
            SetLevelShown(level, gui.Toggle(name, IsLevelShown(level)));
            gui.ColoredLabel(std::to_string(Count(level)), ColorOf(level));
        }
        if (gui.Button("Clear"))
            Clear();
    }
    const ScrollViewScope scroll(gui, scrollPosition_);
    for (const Line& line : Lines()) {
        if (IsLevelShown(line.level))
            gui.ColoredLabel(line.text, ColorOf(line.level));
    }
}

}  // namespace Framework
