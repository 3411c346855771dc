#pragma once
// The contract between a level scene and the game: every object the level
// reader finds by name or tag, and every part the level objects look up on
// their own object when they start (markers, meshes, colliders, animators).
// The checker reads the scene document itself, so a scene can be checked
// without loading the game.

#include <string>
#include <string_view>
#include <vector>

namespace LevelContract {

// One line per missing or ambiguous name, in document order of the checks;
// empty when the scene keeps the contract. A text that is not a scene document
// gives one line that says so.
std::vector<std::string> FindMissingNames(std::string_view sceneText);

}  // namespace LevelContract
