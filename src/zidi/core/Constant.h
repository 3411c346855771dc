#pragma once
// Constant tables shared by the whole game: asset-load priorities, layer
// names and the keys of the persistent settings store.

#include <string_view>

namespace ZIDI::Constant {

// Higher loads first.
namespace AssetPriority {
inline constexpr int ConfigAsset = 100;
inline constexpr int DataTableAsset = 100;
inline constexpr int DictionaryAsset = 100;
inline constexpr int FontAsset = 50;
inline constexpr int MusicAsset = 20;
inline constexpr int SceneAsset = 0;
inline constexpr int SoundAsset = 30;
inline constexpr int UIFormAsset = 50;
inline constexpr int UISoundAsset = 30;
inline constexpr int MyPlayerAsset = 90;
inline constexpr int EffectAsset = 80;
inline constexpr int ItemAsset = 80;
inline constexpr int SpriteAsset = 60;
inline constexpr int DownAsset = 60;
}  // namespace AssetPriority

namespace Layer {
inline constexpr std::string_view DefaultLayerName = "Default";
inline constexpr std::string_view UILayerName = "UI";
inline constexpr std::string_view TargetableObjectLayerName = "Targetable Object";

// Resolved from the names by the engine's layer lookup on first use (the game
// names its layers at start, so an early lookup would miss them); -1 when the
// engine knows no layer of that name.
int DefaultLayerId();
int UILayerId();
int TargetableObjectLayerId();
}  // namespace Layer

// Keys of the persistent settings store.
namespace Setting {
inline constexpr std::string_view Language = "Setting.Language";
// {0} is the sound group name.
inline constexpr std::string_view SoundGroupMuted = "Setting.{0}Muted";
inline constexpr std::string_view SoundGroupVolume = "Setting.{0}Volume";
inline constexpr std::string_view MusicMuted = "Setting.MusicMuted";
inline constexpr std::string_view MusicVolume = "Setting.MusicVolume";
inline constexpr std::string_view SoundMuted = "Setting.SoundMuted";
inline constexpr std::string_view SoundVolume = "Setting.SoundVolume";
inline constexpr std::string_view UISoundMuted = "Setting.UISoundMuted";
inline constexpr std::string_view UISoundVolume = "Setting.UISoundVolume";
inline constexpr std::string_view UserData = "Setting.UserData";
// Whether the game may vibrate the device (true unless the player turned it off).
inline constexpr std::string_view Vibration = "Setting.Vibration";
inline constexpr bool VibrationDefault = true;
}  // namespace Setting

}  // namespace ZIDI::Constant
