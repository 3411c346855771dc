#pragma once
// The keys the game reads: letters, digits, function keys, escape, space and
// the arrows. Names are the ones input scripts use ("Q", "7", "F3", "Escape",
// "Space", "Left", "Right", "Up", "Down").

#include <cstddef>
#include <optional>
#include <string_view>

namespace Engine {

enum class Key : unsigned char {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Escape,
    Space,
    Left,
    Right,
    Up,
    Down,
    Count
};

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// "None" for Key::None and for values out of range.
std::string_view KeyName(Key key);
// Case-insensitive; none for an unknown name or "None".
std::optional<Key> KeyFromName(std::string_view name);

}  // namespace Engine
