#include "framework/core/Text.h"

#include <fmt/format.h>

#include "framework/core/Log.h"

namespace Framework::Text {

std::string FormatArgs(std::string_view format, const fmt::dynamic_format_arg_store<fmt::format_context>& args) {
    try {
        return fmt::vformat(format, args);
    } catch (const fmt::format_error& e) {
        Log::Warning("Can not format text '{0}' with error message '{1}'.", format, e.what());
        return std::string(format);
    }
}

std::string FormatList(std::string_view format, const std::vector<std::string>& args) {
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    for (const std::string& a : args) store.push_back(a);
    return FormatArgs(format, store);
}

}  // namespace Framework::Text
