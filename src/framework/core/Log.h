#pragma once
// The framework log: debug, info, warning and error lines with {0}-style
// placeholders, written to the engine log.
//
//   Framework::Log::Info("Load data table '{0}' OK.", assetName);

#include "engine/core/Log.h"

#include <fmt/core.h>

#include <string_view>

namespace Framework::Log {

template <class... Args>
void Write(Engine::LogLevel level, fmt::format_string<Args...> format, Args&&... args) {
    if (level < Engine::Log::GetLevel())
        return;
    Engine::Log::Write(level, fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void Debug(fmt::format_string<Args...> format, Args&&... args) {
    Write(Engine::LogLevel::Debug, format, std::forward<Args>(args)...);
}
template <class... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    Write(Engine::LogLevel::Info, format, std::forward<Args>(args)...);
}
template <class... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
    Write(Engine::LogLevel::Warning, format, std::forward<Args>(args)...);
}
template <class... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    Write(Engine::LogLevel::Error, format, std::forward<Args>(args)...);
}

}  // namespace Framework::Log
