#pragma once
// The game's sounds, designed in code: the two hit sounds the NPCs play in
// turn when the player knocks them over, the button click, and the looping
// background track.

#include "Synth.h"

#include <string>
#include <string_view>
#include <vector>

namespace Sound {

// A cartoon slap with a short whoosh before it.
Samples MakeAttack1();
// A rounder, higher "bonk", so that two hits in a row do not sound alike.
Samples MakeAttack2();
// A short soft tick for buttons.
Samples MakeClick();

// 16 bars at 120 beats a minute in C major (C, G, Am, F): bass, offbeat
// chords and drums throughout, a plucked melody in the second half, a snare
// fill into the loop point. Exactly one loop long and seamless: notes that
// ring past the end come back in at the start.
Samples MakeBackgroundMusic();
inline constexpr double kMusicBeatsPerMinute = 120;
inline constexpr int kMusicBars = 16;
inline constexpr int kBeatsPerBar = 4;
double MusicLoopSeconds();

// The effects as the game's data tables name them, by asset name below the
// content root. The music is not among them: the game wants it as MP3, which
// an encoder makes from the WAV of MakeBackgroundMusic().
struct Effect {
    std::string assetName;
    Samples samples;
};
std::vector<Effect> MakeEffects();
inline constexpr std::string_view kMusicAssetName = "Assets/GameMain/Music/BGM.mp3";

}  // namespace Sound
