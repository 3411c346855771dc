/*
 * Renders the hit sounds, the button click and the background loop from the tones, noise bursts
 * and mixing functions of the synthesizer. An effect is built by mixing a few short voices into a
 * bus of fixed length and then scaling it to its peak. The music goes bar by bar: drums, bass,
 * chords and, in the second half, a melody place their voices by beat on a shared bus that wraps
 * at its end. Noise generators start from fixed seeds and are passed along by reference, so the
 * order of the calls decides which noise a voice gets.
 */
#include "Sounds.h"

#include <array>
#include <utility>

namespace Sound {
namespace {

// Noise that brightens as it swells and cuts off just before the impact: the
// air of a fast swing.
Samples RenderWhoosh(double seconds, double fromHz, double toHz, Noise& noise) {
    // The extra sample lets x run from 0 to about 1, where the envelope has come back to silence.
    Samples out(static_cast<std::size_t>(SampleCount(seconds) + 1));
    HighPass rumbleCut(200);
    LowPass sweep(fromHz);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double x = SecondsAt(static_cast<int>(i)) / seconds;
        // The cutoff moves with each sample while the filter keeps its state, so the sweep has no
        // steps. From 500 to 3500 Hz it has reached 2900 Hz at the loudest point, x = 0.8.
        sweep.SetCutoff(fromHz + (toHz - fromHz) * x);
        const float band = sweep.Process(rumbleCut.Process(noise.Next()));
        out[i] = static_cast<float>(band * Percussive(x, 0.8, 0.2));
    }
    return out;
}

// Filters in place, front to back, with one filter for the whole buffer because each output
// depends on the one before.
void ApplyLowPass(Samples& samples, double cutoffHz) {
    LowPass filter(cutoffHz);
    for (float& sample : samples)
        sample = filter.Process(sample);
}

// --- the music ---------------------------------------------------------------

constexpr double kSecondsPerBeat = 60.0 / kMusicBeatsPerMinute;

// 2^(k/12), written out so that no pow() decides the last bits.
constexpr std::array<double, 12> kSemitoneRatios{
    1.0,
    1.0594630943592953,
    1.122462048309373,
    1.189207115002721,
    1.2599210498948732,
    1.3348398541700344,
    1.4142135623730951,
    1.4983070768766815,
    1.5874010519681994,
    1.681792830507429,
    1.7817974362806785,
    1.8877486253633868,
};

// Equal temperament from A4 = 440 Hz, by MIDI note number (60 is middle C).
double NoteFrequency(int midiNote) {
    const int fromA4 = midiNote - 69;
    // Rounds down for notes below A4 as well, where plain integer division would round towards
    // zero and give a negative table index. Middle C, note 60, is 9 semitones below: the octave is
    // -(20 / 12) = -1 and the index -9 + 12 = 3, so 440 * 1.1892 / 2 gives 261.63 Hz.
    const int octave = fromA4 >= 0 ? fromA4 / 12 : -((11 - fromA4) / 12);
    double frequency = 440.0 * kSemitoneRatios[static_cast<std::size_t>(fromA4 - 12 * octave)];
    // Doubling and halving are exact in binary floating point, so octaves of a note stay exact
    // multiples.
    for (int i = 0; i < octave; ++i)
        frequency *= 2.0;
    for (int i = 0; i > octave; --i)
        frequency /= 2.0;
    return frequency;
}

// Rounds from the absolute beat, so rounding errors do not add up along the loop.
int SampleAtBeat(double beat) {
    return SampleCount(beat * kSecondsPerBeat);
}

struct Chord {
    int bassRoot;              // MIDI note of the bass
    std::array<int, 3> triad;  // close voicing around middle C
};

// I-V-vi-IV, voiced so that each change moves a step or holds.
constexpr std::array<Chord, 4> kProgression{{
    {36, {60, 64, 67}},  // C
    {43, {59, 62, 67}},  // G
    {45, {60, 64, 69}},  // Am
    {41, {60, 65, 69}},  // F
}};

// The four chords repeat, so bar 5 gets the same chord as bar 1. The bar must not be negative, as
// the cast would turn it into a huge index.
const Chord& ChordOfBar(int bar) {
    return kProgression[static_cast<std::size_t>(bar) % kProgression.size()];
}

// Entry 0 weighs the fundamental, entry 1 the tone at twice its frequency, and so on.
constexpr double kBassHarmonics[] = {1.0, 0.5, 0.25};
constexpr double kPadHarmonics[] = {1.0, 0.25};
constexpr double kPluckHarmonics[] = {1.0, 0.4, 0.15};

// Holds the whole loop, 64 beats or 32 seconds, from the start. Its length never grows: a voice
// that rings past the end is mixed in at the beginning, which makes the loop seamless.
class MusicBus {
public:
    MusicBus() : samples_(static_cast<std::size_t>(SampleAtBeat(kMusicBars * kBeatsPerBar))) {}

    void Add(double beat, const Samples& voice, float gain) {
        MixIntoLooped(samples_, voice, SampleAtBeat(beat), gain);
    }
    // Moves the samples out, so it has to come after the last Add.
    Samples Take() { return std::move(samples_); }

private:
    Samples samples_;
};

void AddKick(MusicBus& bus, double beat) {
    bus.Add(beat,
            RenderTone({.from = 150, .to = 48, .glide = 0.09, .attack = 0.002, .decay = 0.26}),
            0.85f);
}

void AddSnare(MusicBus& bus, double beat, float gain, Noise& noise) {
    bus.Add(beat,
            RenderNoiseBurst(
                {.highPassHz = 1200, .lowPassHz = 8000, .attack = 0.001, .decay = 0.16}, noise),
            gain * 1.4f);
    bus.Add(beat,
            RenderTone({.from = 220, .to = 180, .glide = 0.03, .attack = 0.001, .decay = 0.08}),
            gain * 0.6f);
}

void AddHat(MusicBus& bus, double beat, float gain, Noise& noise) {
    bus.Add(beat,
            RenderNoiseBurst(
                {.highPassHz = 5000, .lowPassHz = 11000, .attack = 0.0005, .decay = 0.04}, noise),
            gain);
}

// Beats count from 0 within the bar: kicks on 0 and 2, snares on 1 and 3, hats on the eighths.
// Snares and hats draw from the same noise, so reordering them changes the rendered samples.
void AddDrums(MusicBus& bus, int bar, Noise& noise) {
    const double start = bar * kBeatsPerBar;
    AddKick(bus, start);
    AddKick(bus, start + 2);
    if (bar % 2 == 1)
        AddKick(bus, start + 2.5);  // a push into every second bar
    const bool lastBar = bar == kMusicBars - 1;
    AddSnare(bus, start + 1, 0.5f, noise);
    // The fill takes the place of the snare on beat 3: four sixteenths at 3, 3.25, 3.5 and 3.75
    // with gains rising from 0.3 to 0.54.
    if (lastBar) {
        // A fill that leads back into the top of the loop.
        for (int step = 0; step < 4; ++step)
            AddSnare(bus, start + 3 + 0.25 * step, 0.3f + 0.08f * static_cast<float>(step), noise);
    } else {
        AddSnare(bus, start + 3, 0.5f, noise);
    }
    for (int eighth = 0; eighth < 2 * kBeatsPerBar; ++eighth) {
        const bool offbeat = eighth % 2 == 1;
        AddHat(bus, start + 0.5 * eighth, offbeat ? 0.22f : 0.13f, noise);
    }
}

void AddBass(MusicBus& bus, int bar) {
    // Root, octave and fifth in bouncing eighths.
    constexpr std::array<int, 8> kSteps{0, 0, 12, 0, 0, 7, 12, 7};
    // The steps are semitones above the root: 12 is the octave, 7 the fifth. In a C bar, root 36,
    // the line is 36, 36, 48, 36, 36, 43, 48, 43.
    const int root = ChordOfBar(bar).bassRoot;
    for (std::size_t eighth = 0; eighth < kSteps.size(); ++eighth) {
        const double frequency = NoteFrequency(root + kSteps[eighth]);
        const float accent = eighth % 2 == 0 ? 0.5f : 0.38f;
        bus.Add(bar * kBeatsPerBar + 0.5 * static_cast<double>(eighth),
                RenderTone({.from = frequency,
                            .to = frequency,
                            .attack = 0.006,
                            .decay = 0.24,
                            .harmonics = kBassHarmonics}),
                accent);
    }
}

void AddChords(MusicBus& bus, int bar) {
    // Short stabs on the offbeats: what makes the groove skip forward.
    for (int beat = 0; beat < kBeatsPerBar; ++beat) {
        // The three notes start together and add up on the bus, so the gain given to a single one
        // is kept low.
        for (const int note : ChordOfBar(bar).triad) {
            const double frequency = NoteFrequency(note);
            bus.Add(bar * kBeatsPerBar + beat + 0.5,
                    RenderTone({.from = frequency,
                                .to = frequency,
                                .attack = 0.01,
                                .decay = 0.22,
                                .harmonics = kPadHarmonics}),
                    0.11f);
        }
    }
}

void AddMelody(MusicBus& bus, int bar) {
    // Two one-bar figures over the chord's tones an octave up (index 3 is the
    // root's octave), taken in turn.
    struct Step {
        // In beats from the start of the bar.
        double beat;
        // 0 to 2 index the triad and 3 is handled apart; other values would read outside the
        // array.
        int tone;
    };
    constexpr std::array<Step, 6> kRising{{{0, 2}, {1, 1}, {1.5, 2}, {2, 3}, {3, 2}, {3.5, 1}}};
    constexpr std::array<Step, 6> kFalling{
        {{0, 1}, {0.5, 2}, {1.5, 3}, {2.5, 2}, {3, 1}, {3.5, 0}}};
    // Chords repeat every four bars and figures every two, so C and Am bars rise while G and F
    // bars fall.
    const auto& figure = bar % 2 == 0 ? kRising : kFalling;
    const std::array<int, 3>& triad = ChordOfBar(bar).triad;
    for (const Step& step : figure) {
        // Index 3 takes the lowest note of the voicing two octaves up: 60 + 24 = 84 in a C bar, 59
        // + 24 = 83 in a G bar. The others go up one octave, such as 67 + 12 = 79.
        const int note =
            step.tone == 3 ? triad[0] + 24 : triad[static_cast<std::size_t>(step.tone)] + 12;
        const double frequency = NoteFrequency(note);
        bus.Add(bar * kBeatsPerBar + step.beat,
                RenderTone({.from = frequency,
                            .to = frequency,
                            .attack = 0.004,
                            .decay = 0.36,
                            .harmonics = kPluckHarmonics}),
                0.2f);
    }
}

}  // namespace

Samples MakeAttack1() {
    Noise noise(0xA77AC41u);
    Samples bus(static_cast<std::size_t>(SampleCount(0.24)));
    MixInto(bus, RenderWhoosh(0.075, 500, 3500, noise), 0, 0.35f);
    // The whoosh lasts 0.075 s and peaks at 80% of that, which is 0.06 s, so the slap lands just
    // as the swing is loudest. The body then ends at 0.06 + 0.152 = 0.212 s, within the 0.24 s
    // bus.
    const int impact = SampleCount(0.06);
    MixInto(bus,
            RenderNoiseBurst(
                {.highPassHz = 1800, .lowPassHz = 9000, .attack = 0.0008, .decay = 0.045}, noise),
            impact, 0.9f);
    constexpr double kBodyHarmonics[] = {1.0, 0.35, 0.12};
    MixInto(bus,
            RenderTone({.from = 240,
                        .to = 105,
                        .glide = 0.09,
                        .attack = 0.002,
                        .decay = 0.15,
                        .harmonics = kBodyHarmonics}),
            impact, 0.9f);
    ScaleToPeak(bus, 0.8f);
    return bus;
}

// Has no whoosh, so all layers start at sample 0. The ring's 840 and 495 Hz are 1.5 times the
// knock's 560 and 330, and with equal glide times the two stay a fifth apart all the way down.
Samples MakeAttack2() {
    Noise noise(0xA77AC42u);
    Samples bus(static_cast<std::size_t>(SampleCount(0.2)));
    MixInto(bus,
            RenderNoiseBurst(
                {.highPassHz = 900, .lowPassHz = 5000, .attack = 0.0008, .decay = 0.03}, noise),
            0, 0.6f);
    // Odd harmonics only: the hollow knock of a wood block.
    constexpr double kHollowHarmonics[] = {1.0, 0.0, 0.25};
    MixInto(bus,
            RenderTone({.from = 560,
                        .to = 330,
                        .glide = 0.07,
                        .attack = 0.0015,
                        .decay = 0.16,
                        .harmonics = kHollowHarmonics}),
            0, 1.0f);
    // A fifth above, shorter: the cartoon ring on top.
    MixInto(bus,
            RenderTone({.from = 840, .to = 495, .glide = 0.07, .attack = 0.0015, .decay = 0.08}), 0,
            0.3f);
    ScaleToPeak(bus, 0.75f);
    return bus;
}

Samples MakeClick() {
    Noise noise(0xC11C4u);
    Samples bus(static_cast<std::size_t>(SampleCount(0.05)));
    constexpr double kClickHarmonics[] = {1.0, 0.2};
    MixInto(bus,
            RenderTone({.from = 1500,
                        .to = 1100,
                        .glide = 0.02,
                        .attack = 0.001,
                        .decay = 0.028,
                        .harmonics = kClickHarmonics}),
            0, 0.8f);
    MixInto(bus,
            RenderNoiseBurst(
                {.highPassHz = 2500, .lowPassHz = 8000, .attack = 0.0005, .decay = 0.006}, noise),
            0, 0.4f);
    // Rounded off at the top, so that it taps rather than snaps.
    ApplyLowPass(bus, 7000);
    // Comes after the filter, which lowers the level, so that the finished click peaks at 0.45.
    ScaleToPeak(bus, 0.45f);
    return bus;
}

// 16 bars of 4 beats at half a second each: 32 seconds.
double MusicLoopSeconds() {
    return kMusicBars * kBeatsPerBar * kSecondsPerBeat;
}

Samples MakeBackgroundMusic() {
    MusicBus bus;
    // One generator runs through all bars, so repeated snares and hats do not get identical noise.
    Noise drumNoise(0xB6A1u);
    for (int bar = 0; bar < kMusicBars; ++bar) {
        AddDrums(bus, bar, drumNoise);
        AddBass(bus, bar);
        AddChords(bus, bar);
        if (bar >= kMusicBars / 2)
            AddMelody(bus, bar);
    }
    Samples music = bus.Take();
    // Well below the effects, which peak at 0.8; the game's music group turns
    // it down further still.
    ScaleToPeak(music, 0.5f);
    return music;
}

// Renders the effects anew on each call.
std::vector<Effect> MakeEffects() {
    std::vector<Effect> effects;
    effects.push_back({"Assets/GameMain/Sounds/Attack1.wav", MakeAttack1()});
    effects.push_back({"Assets/GameMain/Sounds/Attack2.wav", MakeAttack2()});
    effects.push_back({"Assets/GameMain/UI/UISounds/Click.wav", MakeClick()});
    return effects;
}

}  // namespace Sound
