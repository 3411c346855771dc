#pragma once
// Full asset names of everything the game loads, built from short names that
// come from code and data-table rows. The folders fix the shipped layout.

#include <functional>
#include <string>
#include <string_view>

namespace ZIDI::AssetUtility {

// The extensions of the engine's own document formats.
inline constexpr std::string_view kFontAssetExtension = ".font";
inline constexpr std::string_view kSceneExtension = ".scene";
inline constexpr std::string_view kEntityTemplateExtension = ".template";

std::string GetConfigAsset(std::string_view assetName, bool fromBytes);
std::string GetDataTableAsset(std::string_view assetName, bool fromBytes);
// In the folder of the localization store's current language ("English"
// when there is no store).
std::string GetDictionaryAsset(std::string_view assetName, bool fromBytes);
// The same in the folder of the given language name ("English", "ChineseSimplified").
std::string GetDictionaryAsset(std::string_view languageName, std::string_view assetName,
                               bool fromBytes);
std::string GetFontAsset(std::string_view assetName);
std::string GetTextFontAsset(std::string_view assetName);
std::string GetSceneAsset(std::string_view assetName);
// The same name as GetSceneAsset, so a level loaded by one unloads by the other.
std::string GetLevelSceneAsset(std::string_view assetName);
std::string GetMusicAsset(std::string_view assetName);
std::string GetSoundAsset(std::string_view assetName);
std::string GetEntityAsset(std::string_view assetName);
std::string GetUIFormAsset(std::string_view assetName);
std::string GetUISoundAsset(std::string_view assetName);
std::string GetUISpriteAsset(std::string_view assetName);

// Where GetDictionaryAsset learns the current language name when it should
// not ask GameEntry's localization store (start-up code and tools); an empty
// source goes back to the store.
using LanguageNameSource = std::function<std::string()>;
void SetLanguageNameSource(LanguageNameSource source);

}  // namespace ZIDI::AssetUtility
