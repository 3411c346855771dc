#pragma once
// {0}-style formatting of texts that arrive at run time (dictionary strings,
// asset name templates). A malformed format never throws: the text comes back
// unformatted and the fault is logged.

#include <fmt/args.h>
#include <fmt/core.h>

#include <string>
#include <string_view>
#include <vector>

namespace Framework::Text {

std::string FormatArgs(std::string_view format,
                       const fmt::dynamic_format_arg_store<fmt::format_context>& args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    (store.push_back(args), ...);
    return FormatArgs(format, store);
}

// Formats with text arguments (the UI helpers pass their arguments this way).
std::string FormatList(std::string_view format, const std::vector<std::string>& args);

}  // namespace Framework::Text
