#pragma once
// Expands a level description into the full scene document the game loads:
// the camera rig, the four themes, the end line, the obstacle groups, the
// NPCs, the vehicles, the bank of the opening, the road and its scenery. The
// text depends only on the description and the skin, byte for byte.

#include "LevelDescription.h"

#include <string>

namespace Level {

std::string BuildLevelScene(const LevelDescription& description, Skin skin);

}  // namespace Level
