#pragma once
// The engine log: every line goes to stderr and, once a data folder is known,
// to "logs/zidi.log" there. Listeners see every line as well (tests capture
// the log through them).
//
// Repeated lines are counted rather than written again, so that a flood of
// one message (a packet logged per arrival, a warning per frame) costs a line
// a second instead of megabytes. A line with the same level and text as the
// line before it is a repeat: the console and the file do not get it; they get
// "<text> (repeated N times)" at its level, N being the repeats not written
// yet, before the next different line, on Flush, CloseFile and OpenFile, and
// when a repeat comes a second or more after the line or its last count was
// written. A single repeat is written as the line itself. Listeners still see
// every line, repeats included, as it comes.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

// Parses "debug", "info", "warning" or "error"; false on anything else.
bool TryParseLogLevel(std::string_view text, LogLevel& out);
std::string_view LogLevelName(LogLevel level);

namespace Log {

using Listener = std::function<void(LogLevel, std::string_view)>;
using Clock = std::function<std::chrono::steady_clock::time_point()>;

void Write(LogLevel level, std::string_view message);
inline void Debug(std::string_view message) {
    Write(LogLevel::Debug, message);
}
inline void Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
inline void Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
inline void Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

// Lines below this level are dropped everywhere (listeners included).
void SetLevel(LogLevel level);
LogLevel GetLevel();
// Whether lines go to stderr (tests turn it off to keep their output short).
void SetConsoleEnabled(bool enabled);
// Starts writing "<dataDir>/logs/zidi.log"; false when the folder cannot be made.
bool OpenFile(const std::string& dataDir);
void CloseFile();
// Writes the count of repeats not written yet, then flushes.
void Flush();
// The clock that times the counts of repeated lines; tests pass one they move
// by hand, an empty one restores the steady clock.
void SetClock(Clock clock);

int AddListener(Listener listener);
void RemoveListener(int id);

}  // namespace Log
}  // namespace Engine
