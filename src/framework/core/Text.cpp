#include "framework/core/Text.h"

#include "framework/core/Log.h"

#include <fmt/format.h>

#include <algorithm>

namespace Framework::Text {
namespace {

// A width or precision of more digits than this in a replacement field is
// refused: "{0:2000000000}" in a dictionary file would pad to gigabytes.
constexpr std::size_t kMaxSpecDigits = 4;

std::size_t LongestDigitRun(std::string_view text) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const char c : text) {
        run = c >= '0' && c <= '9' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// Whether a replacement field's format spec (after its ':') holds a number
// longer than kMaxSpecDigits. "{{" is an escaped brace, not a field.
bool HasOversizedSpec(std::string_view format) {
    constexpr auto npos = std::string_view::npos;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '{')
            continue;
        if (i + 1 < format.size() && format[i + 1] == '{') {
            ++i;
            continue;
        }
        const std::size_t close = format.find('}', i + 1);
        const std::string_view field = format.substr(i + 1, close == npos ? npos : close - i - 1);
        const std::size_t colon = field.find(':');
        if (colon != npos && LongestDigitRun(field.substr(colon + 1)) > kMaxSpecDigits)
            return true;
        if (close == npos)
            break;
        i = close;
    }
    return false;
}

}  // namespace

std::string FormatArgs(std::string_view format,
                       const fmt::dynamic_format_arg_store<fmt::format_context>& args) {
    if (HasOversizedSpec(format)) {
        Log::Warning("Can not format text '{0}': a width or precision has more than {1} digits.",
                     format, kMaxSpecDigits);
        return std::string(format);
    }
    try {
        return fmt::vformat(format, args);
    } catch (const fmt::format_error& e) {
        Log::Warning("Can not format text '{0}' with error message '{1}'.", format, e.what());
        return std::string(format);
    }
}

std::string FormatList(std::string_view format, const std::vector<std::string>& args) {
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    for (const std::string& a : args)
        store.push_back(a);
    return FormatArgs(format, store);
}

}  // namespace Framework::Text
