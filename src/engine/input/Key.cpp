/*
 * Maps keys to names and back through one table, built on first use and indexed by the numeric
 * value of the key. Printing indexes it directly; parsing scans it without regard to case.
 */
#include "engine/input/Key.h"

#include <array>
#include <cctype>
#include <string>

namespace Engine {
namespace {

std::array<std::string, kKeyCount> BuildNames() {
    std::array<std::string, kKeyCount> names;
    names[0] = "None";
    // Names are filled by running position, so the enum must keep this same order from Key::A on;
    // a key inserted in between would shift every later name.
    std::size_t i = static_cast<std::size_t>(Key::A);
    for (char c = 'A'; c <= 'Z'; ++c)
        names[i++] = std::string(1, c);
    for (char c = '0'; c <= '9'; ++c)
        names[i++] = std::string(1, c);
    for (int f = 1; f <= 12; ++f)
        names[i++] = "F" + std::to_string(f);
    for (const char* name : {"Escape", "Space", "Left", "Right", "Up", "Down"})
        names[i++] = name;
    return names;
}

const std::array<std::string, kKeyCount>& Names() {
    static const std::array<std::string, kKeyCount> names = BuildNames();
    return names;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            // tolower is undefined for negative values other than EOF, hence the cast to unsigned
            // char.
            return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

std::string_view KeyName(Key key) {
    const auto index = static_cast<std::size_t>(key);
    return index < kKeyCount ? std::string_view(Names()[index]) : std::string_view(Names()[0]);
}

std::optional<Key> KeyFromName(std::string_view name) {
    // Starts past entry 0, so "None" is not accepted as a key.
    for (std::size_t i = 1; i < kKeyCount; ++i) {
        if (EqualsIgnoringCase(Names()[i], name))
            return static_cast<Key>(i);
    }
    return std::nullopt;
}

}  // namespace Engine
