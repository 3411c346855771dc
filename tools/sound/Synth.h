#pragma once
// The building blocks of the game's sounds: oscillators, envelopes, a seeded
// noise source, one-pole filters and mixing into a bus.
//
// Everything here is plain IEEE arithmetic (no libm transcendentals, whose last
// bits differ between C libraries), so that the same code writes the same
// bytes on every machine and the committed sounds can be checked against it.
//
//   Samples bus(SampleCount(0.2));
//   MixInto(bus, RenderTone({.from = 260, .to = 110, .glide = 0.12, .decay = 0.16}), 0, 0.8f);
//   ScaleToPeak(bus, 0.8f);

#include <cstdint>
#include <span>
#include <vector>

namespace Sound {

// The rate the game opens its audio device at: SDL_mixer then takes the
// clips as they are, where its resampler would drop the last milliseconds of
// each, which a looping track would hear as a stumble.
constexpr int kSampleRate = 44100;

using Samples = std::vector<float>;

// Samples in `seconds`, rounded to the nearest one.
int SampleCount(double seconds);
double SecondsAt(int sampleIndex);

// A xorshift32 generator: the same seed gives the same noise everywhere.
class Noise {
public:
    explicit Noise(std::uint32_t seed);
    // Uniform in [-1, 1).
    float Next();

private:
    std::uint32_t state_;
};

// Waveforms of a phase in turns (one turn is one cycle).
double SineOfTurns(double turns);
double TriangleOfTurns(double turns);

// Rises linearly over `attack` seconds, then falls as (1 - x)^3 over `decay`
// seconds and stays at zero: the shape of a struck or plucked sound.
double Percussive(double t, double attack, double decay);

// A pitch that starts at `from` Hz and bends to `to` Hz over `seconds`, fast
// at first and settling at the end, as a struck membrane does.
double Glide(double from, double to, double seconds, double t);

// One-pole filters. The coefficient is the backward-Euler one, w / (1 + w),
// not 1 - exp(-w): a little softer near the top, and free of libm.
class LowPass {
public:
    explicit LowPass(double cutoffHz) { SetCutoff(cutoffHz); }
    void SetCutoff(double cutoffHz);
    float Process(float in);

private:
    double coefficient_ = 0;
    double state_ = 0;
};

class HighPass {
public:
    explicit HighPass(double cutoffHz) : lowPass_(cutoffHz) {}
    float Process(float in) { return in - lowPass_.Process(in); }

private:
    LowPass lowPass_;
};

inline constexpr double kPureSine[] = {1.0};

// A pitched voice: a sum of harmonics (amplitude of the fundamental first)
// under a percussive envelope, its pitch gliding from `from` to `to`.
struct Tone {
    double from = 440;
    double to = 440;
    double glide = 0;  // seconds of the bend; 0 holds `from`
    double attack = 0.002;
    double decay = 0.2;
    std::span<const double> harmonics = kPureSine;
};
Samples RenderTone(const Tone& tone);

// A burst of noise band-limited between `highPassHz` and `lowPassHz` under a
// percussive envelope: claps, cracks, snares and hats.
struct NoiseBurst {
    double highPassHz = 20;
    double lowPassHz = 10000;
    double attack = 0.001;
    double decay = 0.05;
};
Samples RenderNoiseBurst(const NoiseBurst& burst, Noise& noise);

// Adds `voice` times `gain` into `bus` from sample `at`; what runs past the
// end of the bus is dropped.
void MixInto(Samples& bus, const Samples& voice, int at, float gain);
// The same, but what runs past the end comes back in at the start, so that a
// looping bus has no seam: a note ringing at the loop point keeps ringing.
void MixIntoLooped(Samples& bus, const Samples& voice, int at, float gain);

float Peak(const Samples& samples);
// Scales the whole sound so that its loudest sample is `peak` (0..1).
void ScaleToPeak(Samples& samples, float peak);

}  // namespace Sound
