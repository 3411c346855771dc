#include "engine/core/UIScreen.h"

#include "engine/core/Log.h"

#include <cmath>
#include <string>

namespace Engine {
namespace {

// The one screen of the process; main thread only, like the rest of the UI.
struct ScreenState {
    Vec2 size = UIScreen::kDefaultSize;
    std::uint64_t version = 1;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

bool IsUsableLength(float v) {
    return std::isfinite(v) && v > 0.f;
}

}  // namespace

Vec2 UIScreen::Size() {
    return State().size;
}

void UIScreen::SetSize(Vec2 size) {
    if (!IsUsableLength(size.x) || !IsUsableLength(size.y)) {
        Log::Warning("Screen size " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                     " is invalid; the UI keeps its size.");
        return;
    }
    ScreenState& s = State();
    if (s.size == size)
        return;
    s.size = size;
    ++s.version;
}

std::uint64_t UIScreen::Version() {
    return State().version;
}

}  // namespace Engine
