/*
 * Checks the sound tool from the bytes it writes up to the finished sounds. The WAV test decodes
 * the header with its own little-endian readers, then has the engine's reader parse the same
 * bytes. The synth tests compare the sine with the standard library and mix tiny buffers whose
 * sums can be worked out by hand. The design tests render the real effects and music and hold them
 * to limits on length, peak and edges.
 */
#include "Sounds.h"
#include "Synth.h"
#include "Wav.h"

#include "engine/audio/AudioBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

namespace {

using Sound::Samples;

// Each byte goes through unsigned char first: where char is signed, 0x88, the low byte of 88200,
// would sign-extend and set all the higher bits.
std::uint32_t ReadU32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

std::uint16_t ReadU16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

TEST(SoundWavTest, HeaderFieldsAndSamplesAreLittleEndianPcm) {
    // Covers silence, a rounding tie, negative full scale, a value past full scale and a negative
    // fraction: -0.25 scales to -8191.75 and rounds to -8192.
    const Samples samples{0.f, 0.5f, -1.f, 1.5f, -0.25f};
    const std::string wav = Sound::EncodeWav16Mono(samples);
    // Stops the test on a wrong size, because the reads below index the string at fixed offsets.
    ASSERT_EQ(wav.size(), 44u + 2 * samples.size());

    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(ReadU32(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(ReadU32(wav, 16), 16u);
    EXPECT_EQ(ReadU16(wav, 20), 1u) << "plain PCM";
    EXPECT_EQ(ReadU16(wav, 22), 1u) << "mono";
    EXPECT_EQ(ReadU32(wav, 24), 44100u);
    EXPECT_EQ(ReadU32(wav, 28), 88200u) << "bytes per second";
    EXPECT_EQ(ReadU16(wav, 32), 2u) << "block align";
    EXPECT_EQ(ReadU16(wav, 34), 16u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(ReadU32(wav, 40), 2 * samples.size());

    // Rounded to the nearest step, full scale held, negatives in two's complement.
    const std::int16_t expected[] = {0, 16384, -32767, 32767, -8192};
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(static_cast<std::int16_t>(ReadU16(wav, 44 + 2 * i)), expected[i]) << i;

    // And a reader that knows nothing of the writer agrees.
    Engine::WavInfo info;
    std::string error;
    ASSERT_TRUE(Engine::ReadWavInfo(wav, info, &error)) << error;
    EXPECT_EQ(info.frequency, 44100);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.bytesPerSample, 2);
    EXPECT_EQ(info.dataBytes, 2 * samples.size());
}

TEST(SoundSynthTest, SineMatchesTheLibraryAcrossManyTurns) {
    double worst = 0;
    // Spans about -5.48 to 5.48 turns, so negative phases and wrapping are both covered. The step
    // does not divide a turn evenly, so each turn is sampled at different phases.
    for (int i = -4000; i <= 4000; ++i) {
        const double turns = i * 0.00137;
        worst = std::max(
            worst, std::fabs(Sound::SineOfTurns(turns) - std::sin(2 * std::numbers::pi * turns)));
    }
    EXPECT_LT(worst, 1e-6) << "a 16-bit step is 3e-5";
}

TEST(SoundSynthTest, LoopedMixingWrapsWhatRunsPastTheEnd) {
    const Samples voice{1.f, 2.f, 3.f, 4.f};
    Samples plain(6, 0.f);
    // Only two of the four samples fit from index 4, giving 0.5 and 1; the other two are dropped
    // here and land at indices 0 and 1 in the looped case. Halves are exact in float, so plain
    // equality works.
    Sound::MixInto(plain, voice, 4, 0.5f);
    EXPECT_EQ(plain, (Samples{0, 0, 0, 0, 0.5f, 1.f}));

    Samples looped(6, 0.f);
    Sound::MixIntoLooped(looped, voice, 4, 0.5f);
    EXPECT_EQ(looped, (Samples{1.5f, 2.f, 0, 0, 0.5f, 1.f}));
}

TEST(SoundDesignTest, EffectsFitTheirPartAndRenderTheSameEveryTime) {
    struct Case {
        const char* name;
        std::function<Samples()> make;
        double minSeconds, maxSeconds;
        float maxPeak;
    };
    const Case cases[] = {
        {"Attack1", Sound::MakeAttack1, 0.15, 0.3, 0.8f},
        {"Attack2", Sound::MakeAttack2, 0.15, 0.3, 0.8f},
        {"Click", Sound::MakeClick, 0.04, 0.06, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Samples sound = c.make();
        const double seconds = static_cast<double>(sound.size()) / Sound::kSampleRate;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        const float peak = Sound::Peak(sound);
        EXPECT_LE(peak, c.maxPeak + 1e-6f) << "headroom under full scale";
        // The lower bound catches a sound that came out silent or far too weak: 0.64 for the
        // attacks, 0.4 for the click.
        EXPECT_GE(peak, c.maxPeak * 0.8f);
        // Starting or stopping on a non-zero sample is an audible click.
        EXPECT_LT(std::fabs(sound.front()), 0.01f);
        EXPECT_LT(std::fabs(sound.back()), 0.01f);
        // Renders a second time and compares the encoded bytes, so state carried over from the
        // first call, such as a noise generator that was not reseeded, would show.
        EXPECT_EQ(Sound::EncodeWav16Mono(sound), Sound::EncodeWav16Mono(c.make()));
    }
}

TEST(SoundDesignTest, MusicIsOneWholeLoopWithNoSeam) {
    const Samples music = Sound::MakeBackgroundMusic();
    EXPECT_EQ(music.size(),
              static_cast<std::size_t>(Sound::SampleCount(Sound::MusicLoopSeconds())));
    EXPECT_LE(Sound::Peak(music), 0.5f + 1e-6f) << "quieter than the effects";

    // The jump from the last sample to the first is one the track makes
    // anyway; cut-off notes at the end would make it stand out.
    std::vector<float> steps;
    for (std::size_t i = 1; i < music.size(); ++i)
        steps.push_back(std::fabs(music[i] - music[i - 1]));
    // Finds the 90th percentile without a full sort: of 1000 steps, index 900 gets the value it
    // would have in sorted order. The other steps are left reordered, so their indices no longer
    // match positions in the music.
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 9 / 10, steps.end());
    const float usualStep = steps[steps.size() * 9 / 10];
    EXPECT_LE(std::fabs(music.front() - music.back()), usualStep);
}

}  // namespace
