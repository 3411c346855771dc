#include "engine/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace Engine {
namespace {

struct LogState {
    std::mutex mutex;
    LogLevel level = LogLevel::Info;
    bool console = true;
    std::shared_ptr<spdlog::logger> consoleLogger;
    std::shared_ptr<spdlog::logger> fileLogger;
    std::map<int, Log::Listener> listeners;
    int nextListenerId = 1;
};

LogState& State() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
        case LogLevel::Off: return spdlog::level::off;
    }
    return spdlog::level::info;
}

std::shared_ptr<spdlog::logger>& ConsoleLogger(LogState& s) {
    if (!s.consoleLogger) {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        s.consoleLogger = std::make_shared<spdlog::logger>("zidi", sink);
        s.consoleLogger->set_pattern("%H:%M:%S.%e %^%-7l%$ %v");
        s.consoleLogger->set_level(spdlog::level::debug);
    }
    return s.consoleLogger;
}

}  // namespace

bool TryParseLogLevel(std::string_view text, LogLevel& out) {
    if (text == "debug") out = LogLevel::Debug;
    else if (text == "info") out = LogLevel::Info;
    else if (text == "warning") out = LogLevel::Warning;
    else if (text == "error") out = LogLevel::Error;
    else return false;
    return true;
}

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Off: return "off";
    }
    return "info";
}

namespace Log {

void Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::map<int, Listener> listeners;
    {
        std::lock_guard lock(s.mutex);
        if (level < s.level) return;
        if (s.console) ConsoleLogger(s)->log(ToSpd(level), "{}", message);
        if (s.fileLogger) s.fileLogger->log(ToSpd(level), "{}", message);
        listeners = s.listeners;
    }
    // Listeners run outside the lock so that they may log themselves.
    for (auto& [id, listener] : listeners) listener(level, message);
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
    if (ec) return false;
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>((folder / "zidi.log").string(),
                                                                        /*truncate=*/true);
        auto logger = std::make_shared<spdlog::logger>("zidi-file", sink);
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %-7l %v");
        logger->set_level(spdlog::level::debug);
        // Every line reaches the file at once: the lines before a crash are
        // the ones that explain it, and the game logs a few lines a level.
        logger->flush_on(spdlog::level::trace);
        std::lock_guard lock(State().mutex);
        State().fileLogger = std::move(logger);
        return true;
    } catch (const spdlog::spdlog_ex&) {
        return false;
    }
}

void CloseFile() {
    std::lock_guard lock(State().mutex);
    if (State().fileLogger) State().fileLogger->flush();
    State().fileLogger.reset();
}

void Flush() {
    std::lock_guard lock(State().mutex);
    if (State().consoleLogger) State().consoleLogger->flush();
    if (State().fileLogger) State().fileLogger->flush();
}

int AddListener(Listener listener) {
    std::lock_guard lock(State().mutex);
    const int id = State().nextListenerId++;
    State().listeners.emplace(id, std::move(listener));
    return id;
}

void RemoveListener(int id) {
    std::lock_guard lock(State().mutex);
    State().listeners.erase(id);
}

}  // namespace Log
}  // namespace Engine
