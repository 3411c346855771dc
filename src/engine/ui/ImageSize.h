#pragma once
// The pixel size of an encoded image, read from its header without decoding.

#include "engine/core/Math.h"

#include <optional>
#include <string_view>

namespace Engine {

// PNG only (the game's sprites); none for anything else or a cut header.
std::optional<Vec2> ReadImageSize(std::string_view encoded);

}  // namespace Engine
