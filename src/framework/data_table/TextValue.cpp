/*
 * Turns text into an int, float or bool, accepting it only when the whole text is a value.
 * Surrounding spaces and tabs are dropped first, and the output is written only on success, so a
 * caller's default survives a failed parse. Numbers go through std::from_chars, which ignores the
 * locale.
 */
#include "framework/data_table/TextValue.h"

#include <charconv>
#include <cmath>

namespace Framework::TextValue {
namespace {

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// from_chars takes no leading '+'; a sign must be followed by a digit or '.'.
std::string_view SkipPlus(std::string_view text) {
    // Dropping the plus from "+-5" would let it parse as -5; left in place, it makes from_chars
    // fail.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

bool TryParseInt(std::string_view text, int& value) {
    text = SkipPlus(TrimSpaces(text));
    if (text.empty())
        return false;
    int parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // " +42 " gives 42; "42x" stops before the end and "99999999999" is out of range, so both
    // fail.
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

bool TryParseFloat(std::string_view text, float& value) {
    text = SkipPlus(TrimSpaces(text));
    if (text.empty())
        return false;
    float parsed = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
    // from_chars also reads "inf" and "nan", which the finite check turns away; "1e3" passes as
    // 1000.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool TryParseBool(std::string_view text, bool& value) {
    text = TrimSpaces(text);
    if (EqualsIgnoreCase(text, "true")) {
        value = true;
        return true;
    }
    if (EqualsIgnoreCase(text, "false")) {
        value = false;
        return true;
    }
    return false;
}

}  // namespace Framework::TextValue
