#pragma once
// The application's two folders: the content root (authored assets, read
// only) and the data folder (settings, analytics, logs). The application sets
// both at start; assets loaded together with the start-up scene (settings
// assets, built-in texts) are read from the content root directly.

#include <optional>
#include <string>
#include <string_view>

namespace Engine::Paths {

void SetContentRoot(std::string folder);
const std::string& ContentRoot();
void SetDataFolder(std::string folder);
const std::string& DataFolder();
// `name` below the data folder.
std::string DataFile(std::string_view name);

// Asset names are relative paths below the content root: absolute names,
// backslashes, NULs and "..", "." or empty parts are refused, so no name can
// reach outside it.
bool IsSafeAssetName(std::string_view name);

// Reads a built-in asset ("Assets/GameMain/...") from the content root. None
// for a missing file or a name that would leave the content root.
std::optional<std::string> ReadBuiltinAsset(std::string_view assetName);

}  // namespace Engine::Paths
