/*
 * Supplies the building blocks for sounds made in code: a repeatable noise source, waveforms, an
 * envelope, a pitch glide and a low-pass filter. The two render functions combine these into
 * single voices, which the mixing functions add to a longer bus with a gain. Mixing does not limit
 * the sum, so a finished bus is brought to its level with the peak scaling at the end.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Sound {

// Rounds to the nearest sample, with halves going up.
int SampleCount(double seconds) {
    return static_cast<int>(std::floor(seconds * kSampleRate + 0.5));
}

double SecondsAt(int sampleIndex) {
    return static_cast<double>(sampleIndex) / kSampleRate;
}

// A state of zero would stay zero through the shifts and give a constant output, so that seed is
// replaced.
Noise::Noise(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}

// The shifts step the 32-bit state, so equal seeds give equal sequences. Results run from -1 to
// just below 1.
float Noise::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits, which a float holds exactly.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.f;
}

double SineOfTurns(double turns) {
    // Fold onto a quarter wave, [-1/4, 1/4] turn, where a short Taylor series
    // is exact to well below one step of 16-bit audio.
    double t = turns - std::floor(turns);
    // 0.9 turns become -0.1, and 0.4 turns become 0.1, which has the same sine.
    if (t > 0.75)
        t -= 1.0;
    else if (t > 0.25)
        t = 0.5 - t;
    const double a = 2.0 * std::numbers::pi * t;
    const double a2 = a * a;
    // The Taylor series up to the 11th power in nested form; the divisors are 2*3, 4*5, 6*7, 8*9
    // and 10*11.
    return a * (1.0 -
                a2 / 6.0 *
                    (1.0 - a2 / 20.0 * (1.0 - a2 / 42.0 * (1.0 - a2 / 72.0 * (1.0 - a2 / 110.0)))));
}

// Starts at -1, reaches 1 at half a turn and comes back, unlike the sine, which starts at 0.
double TriangleOfTurns(double turns) {
    const double t = turns - std::floor(turns);
    return t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
}

double Percussive(double t, double attack, double decay) {
    if (t < 0)
        return 0;
    if (t < attack)
        return t / attack;
    const double x = (t - attack) / decay;
    if (x >= 1)
        return 0;
    // The cube makes the fall steep at first: halfway through the decay, 0.125 is left.
    const double fall = 1.0 - x;
    return fall * fall * fall;
}

// Slows down as it nears the target: halfway from 150 to 48 Hz it is already at 48 + 102 * 0.25 =
// 73.5. A glide time of zero holds the starting pitch.
double Glide(double from, double to, double seconds, double t) {
    if (seconds <= 0 || t >= seconds)
        return seconds <= 0 ? from : to;
    const double remaining = 1.0 - t / seconds;
    return to + (from - to) * remaining * remaining;
}

void LowPass::SetCutoff(double cutoffHz) {
    const double w = 2.0 * std::numbers::pi * cutoffHz / kSampleRate;
    // Stays below 1 for any positive cutoff, so the output moves towards the input without
    // overshooting.
    coefficient_ = w / (1.0 + w);
}

float LowPass::Process(float in) {
    state_ += coefficient_ * (in - state_);
    return static_cast<float>(state_);
}

Samples RenderTone(const Tone& tone) {
    Samples out(static_cast<std::size_t>(SampleCount(tone.attack + tone.decay) + 1));
    constexpr double kNyquist = kSampleRate / 2.0;
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = SecondsAt(static_cast<int>(i));
        const double frequency = Glide(tone.from, tone.to, tone.glide, t);
        double value = 0;
        for (std::size_t h = 0; h < tone.harmonics.size(); ++h) {
            const double multiple = static_cast<double>(h + 1);
            // A harmonic above Nyquist would fold back as an off-key whistle.
            if (frequency * multiple < kNyquist)
                value += tone.harmonics[h] * SineOfTurns(phase * multiple);
        }
        out[i] = static_cast<float>(value * Percussive(t, tone.attack, tone.decay));
        // The phase is summed up because the frequency changes during a glide; computing it from
        // the time alone would bend the pitch wrongly. Dropping whole turns does not disturb the
        // harmonics, which are whole multiples.
        phase += frequency / kSampleRate;
        phase -= std::floor(phase);
    }
    return out;
}

Samples RenderNoiseBurst(const NoiseBurst& burst, Noise& noise) {
    Samples out(static_cast<std::size_t>(SampleCount(burst.attack + burst.decay) + 1));
    HighPass highPass(burst.highPassHz);
    LowPass lowPass(burst.lowPassHz);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = SecondsAt(static_cast<int>(i));
        const float band = lowPass.Process(highPass.Process(noise.Next()));
        out[i] = static_cast<float>(band * Percussive(t, burst.attack, burst.decay));
    }
    return out;
}

void MixInto(Samples& bus, const Samples& voice, int at, float gain) {
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const std::size_t target = static_cast<std::size_t>(at) + i;
        // What does not fit is cut off; the looped version below wraps it instead.
        if (target >= bus.size())
            break;
        bus[target] += voice[i] * gain;
    }
}

void MixIntoLooped(Samples& bus, const Samples& voice, int at, float gain) {
    // Guards the modulo below against a length of zero. In a bus of 100 samples, a voice placed at
    // 98 puts its fourth sample at index 1.
    if (bus.empty())
        return;
    for (std::size_t i = 0; i < voice.size(); ++i)
        bus[(static_cast<std::size_t>(at) + i) % bus.size()] += voice[i] * gain;
}

float Peak(const Samples& samples) {
    float peak = 0;
    for (const float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

void ScaleToPeak(Samples& samples, float peak) {
    const float loudest = Peak(samples);
    // Silence, or an empty buffer, is left as it is, since there is no peak to divide by.
    if (loudest <= 0)
        return;
    const float scale = peak / loudest;
    for (float& sample : samples)
        sample *= scale;
}

}  // namespace Sound
