#pragma once
// WAV files of 16-bit PCM mono, the format every SDL_mixer build plays.

#include "Synth.h"

#include <cstdint>
#include <string>

namespace Sound {

// Rounded to the nearest step; anything past full scale is held at it.
std::int16_t ToPcm16(float sample);

// A RIFF/WAVE file: the "fmt " chunk of plain PCM and one "data" chunk.
std::string EncodeWav16Mono(const Samples& samples, int sampleRate = kSampleRate);

}  // namespace Sound
