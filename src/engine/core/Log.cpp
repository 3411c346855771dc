/*
 * Sends log lines to stderr, an optional file and registered listeners, folding repeated lines on
 * the way to the first two. Write takes the lock, drops lines below the level, and passes the rest
 * to WriteCounted, which compares each with the current run and either counts it or writes it
 * through WriteToSinks. Listeners are then called after the lock is released. One LogState holds
 * the settings, sinks, listeners and run, and its mutex guards them all, so the helpers that take
 * a LogState expect it to be held.
 */
#include "engine/core/Log.h"

#include <fmt/format.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace Engine {
namespace {

using ListenerMap = std::map<int, Log::Listener>;
using TimePoint = std::chrono::steady_clock::time_point;

constexpr std::chrono::seconds kRepeatCountInterval{1};

// The line last written and the repeats of it that were not.
struct RepeatRun {
    // False until a first line is written and after EndRun; the other fields are then not compared
    // with the next line.
    bool active = false;
    LogLevel level = LogLevel::Info;
    std::string text;
    std::size_t unwritten = 0;
    // When the line or its latest count went out; the interval is measured from here.
    TimePoint lastWritten{};
};

struct LogState {
    std::mutex mutex;
    LogLevel level = LogLevel::Info;
    bool console = true;
    std::shared_ptr<spdlog::logger> consoleLogger;
    std::shared_ptr<spdlog::logger> fileLogger;
    // Replaced, never changed in place: a line takes the current map and calls
    // it outside the lock without copying every listener.
    std::shared_ptr<const ListenerMap> listeners = std::make_shared<const ListenerMap>();
    int nextListenerId = 1;
    // Called with the mutex held, so a clock that logs would deadlock.
    Log::Clock clock;
    RepeatRun run;
};

LogState& State() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return spdlog::level::debug;
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
        case LogLevel::Off:
            return spdlog::level::off;
    }
    return spdlog::level::info;
}

std::shared_ptr<spdlog::logger>& ConsoleLogger(LogState& s) {
    // Made when the first line goes to the console. The check is not synchronised by itself and
    // relies on the caller's lock.
    if (!s.consoleLogger) {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        s.consoleLogger = std::make_shared<spdlog::logger>("zidi", sink);
        s.consoleLogger->set_pattern("%H:%M:%S.%e %^%-7l%$ %v");
        // spdlog loggers start at info, which would swallow debug lines; filtering is left to
        // Write.
        s.consoleLogger->set_level(spdlog::level::debug);
    }
    return s.consoleLogger;
}

TimePoint Now(const LogState& s) {
    return s.clock ? s.clock() : std::chrono::steady_clock::now();
}

// The caller holds the lock.
void WriteToSinks(LogState& s, LogLevel level, std::string_view message) {
    // The message goes in as an argument, not as the format string, so braces in it are printed as
    // they are.
    if (s.console)
        ConsoleLogger(s)->log(ToSpd(level), "{}", message);
    if (s.fileLogger)
        s.fileLogger->log(ToSpd(level), "{}", message);
}

// Writes the repeats still owed, if there are any, and restarts the count and the interval. The
// run stays active, so further copies of the line are counted from zero.
void WriteRepeatCount(LogState& s) {
    RepeatRun& run = s.run;
    if (run.unwritten == 0)
        return;
    if (run.unwritten == 1)
        WriteToSinks(s, run.level, run.text);
    else
        WriteToSinks(s, run.level, fmt::format("{} (repeated {} times)", run.text, run.unwritten));
    run.unwritten = 0;
    run.lastWritten = Now(s);
}

void WriteCounted(LogState& s, LogLevel level, std::string_view message) {
    RepeatRun& run = s.run;
    if (run.active && run.level == level && run.text == message) {
        ++run.unwritten;
        if (Now(s) - run.lastWritten >= kRepeatCountInterval)
            WriteRepeatCount(s);
        return;
    }
    // Must come before the run is overwritten, since it needs the old level and text, and before
    // the new line, so that the output keeps its order.
    WriteRepeatCount(s);
    WriteToSinks(s, level, message);
    run.active = true;
    run.level = level;
    run.text.assign(message);
    run.lastWritten = Now(s);
}

// Ends the current run: the next line is written whatever it is.
void EndRun(LogState& s) {
    // Used when the file changes: without ending the run, a line equal to the last one would only
    // be counted, and a new file would open with a count of a line it does not hold.
    WriteRepeatCount(s);
    s.run.active = false;
}

}  // namespace

// Matching is exact and case-sensitive; `out` is left untouched when the result is false.
bool TryParseLogLevel(std::string_view text, LogLevel& out) {
    if (text == "debug")
        out = LogLevel::Debug;
    else if (text == "info")
        out = LogLevel::Info;
    else if (text == "warning")
        out = LogLevel::Warning;
    else if (text == "error")
        out = LogLevel::Error;
    else
        return false;
    return true;
}

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Off:
            return "off";
    }
    return "info";
}

namespace Log {

void Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::shared_ptr<const ListenerMap> listeners;
    {
        std::lock_guard lock(s.mutex);
        // Off is the highest value, so setting it drops the four levels below. A dropped line does
        // not touch the run either: equal lines on both sides of it still count as repeats.
        if (level < s.level)
            return;
        WriteCounted(s, level, message);
        // Shares the map as it is now. A listener removed by another thread after this point may
        // still receive this line.
        listeners = s.listeners;
    }
    // Listeners run outside the lock so that they may log themselves.
    for (const auto& [id, listener] : *listeners)
        listener(level, message);
}

void SetLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().level = level;
}

LogLevel GetLevel() {
    std::lock_guard lock(State().mutex);
    return State().level;
}

void SetConsoleEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().console = enabled;
}

bool OpenFile(const std::string& dataDir) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(dataDir) / "logs";
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return false;
    // The file is opened before the lock is taken, and a failure leaves the current file logger in
    // place. An existing log is truncated.
    try {
        auto sink =
            std::make_shared<spdlog::sinks::basic_file_sink_mt>((folder / "zidi.log").string(),
                                                                /*truncate=*/true);
        auto logger = std::make_shared<spdlog::logger>("zidi-file", sink);
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %-7l %v");
        logger->set_level(spdlog::level::debug);
        // Every line reaches the file at once: the lines before a crash are
        // the ones that explain it, and the game logs a few lines a level.
        logger->flush_on(spdlog::level::trace);
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        // The count of what was said before belongs with it, not in the new file.
        EndRun(s);
        s.fileLogger = std::move(logger);
        return true;
    } catch (const spdlog::spdlog_ex&) {
        return false;
    }
}

void CloseFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Comes before the reset so that the owed count still reaches this file.
    EndRun(s);
    if (s.fileLogger)
        s.fileLogger->flush();
    s.fileLogger.reset();
}

void Flush() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Unlike CloseFile, this keeps the run active, so the same line coming next is still a repeat.
    WriteRepeatCount(s);
    if (s.consoleLogger)
        s.consoleLogger->flush();
    if (s.fileLogger)
        s.fileLogger->flush();
}

void SetClock(Clock clock) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.clock = std::move(clock);
    // Times taken from another clock mean nothing to this one.
    s.run.lastWritten = Now(s);
}

int AddListener(Listener listener) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const int id = s.nextListenerId++;
    // Copies the map, adds to the copy and swaps it in, so a Write going through the old map is
    // undisturbed. Ids rise from 1 and are not reused, and listeners are called in the order they
    // were added.
    auto listeners = std::make_shared<ListenerMap>(*s.listeners);
    listeners->emplace(id, std::move(listener));
    s.listeners = std::move(listeners);
    return id;
}

void RemoveListener(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    auto listeners = std::make_shared<ListenerMap>(*s.listeners);
    // An unknown id erases nothing.
    listeners->erase(id);
    s.listeners = std::move(listeners);
}

}  // namespace Log
}  // namespace Engine
