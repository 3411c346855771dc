#pragma once
// Plays music, sounds and UI sounds by their table ids, and mutes or sets the
// volume of a sound group while remembering the choice in the settings store,
// which saves it at the end of the frame (once for all of the frame's changes,
// and not at all when the group already had that setting).

#include "framework/core/UserData.h"

#include <optional>
#include <string_view>

namespace Framework {
class SoundComponent;
}

namespace ZIDI {

class Entity;

namespace SoundExtension {

inline constexpr float FadeVolumeDuration = 1.f;
// Rows of the music and UI-sound tables the game plays by itself.
inline constexpr int kBackgroundMusicId = 1;
inline constexpr int kButtonClickUISoundId = 20001;

// The attack sound the NPCs alternate between (10000 + index).
int& CurAttackIndex();
// The serial id of the music now playing, if any.
std::optional<int> MusicSerialId();

std::optional<int> PlayMusic(Framework::SoundComponent& sound, int musicId,
                             Framework::UserData userData = {});
void StopMusic(Framework::SoundComponent& sound);
std::optional<int> PlaySound(Framework::SoundComponent& sound, int soundId,
                             const Entity* bindingEntity = nullptr,
                             Framework::UserData userData = {});
std::optional<int> PlayUISound(Framework::SoundComponent& sound, int uiSoundId,
                               Framework::UserData userData = {});

bool IsMuted(Framework::SoundComponent& sound, std::string_view soundGroupName);
void Mute(Framework::SoundComponent& sound, std::string_view soundGroupName, bool mute);
float GetVolume(Framework::SoundComponent& sound, std::string_view soundGroupName);
void SetVolume(Framework::SoundComponent& sound, std::string_view soundGroupName, float volume);

// Stops the sounds of a level, playing or still loading: everything but the
// music, which plays on across levels, and the UI sounds, which belong to
// the buttons that led out of the level.
void StopLevelSounds(Framework::SoundComponent& sound);

// Forgets the tracked music (a new run of the framework).
void Reset();

}  // namespace SoundExtension
}  // namespace ZIDI
