#pragma once
// The size of the screen the UI is laid out for, in pixels. The platform sets
// it when the window opens or changes size; headless runs keep the portrait
// reference size unless told otherwise. It sits in core, below the renderer,
// the platform and the UI, since all three read it.

#include "engine/core/Math.h"

#include <cstdint>

namespace Engine {

class UIScreen {
public:
    static constexpr Vec2 kDefaultSize{1080.f, 1920.f};

    static Vec2 Size();
    static float Width() { return Size().x; }
    static float Height() { return Size().y; }
    // Sizes that are not positive (or not numbers) are refused and logged.
    static void SetSize(Vec2 size);
    static void ResetSize() { SetSize(kDefaultSize); }
    // Bumped whenever the size changes, so layouts know to recompute.
    static std::uint64_t Version();
};

}  // namespace Engine
