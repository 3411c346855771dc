/*
 * Exercises clips, voices, fades and music on the null backend, on a backend that opens its device
 * late, and on SDL_mixer. The null tests move time by Update, so fades and ends fall at known
 * moments; the SDL_mixer tests never step time and check a voice right after the call that starts
 * or stops it. For the late opening, GatedOpening holds the device back until a test releases it,
 * so that the answers given meanwhile can be checked. An id of 0 means that nothing was loaded or
 * played.
 */
#include "support/TestWorld.h"

#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/OpeningAudioBackend.h"
#include "engine/audio/TestWav.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

namespace {

using namespace std::string_literals;
using Engine::AudioPlayParams;
using Engine::NullAudioBackend;

TEST(NullAudioTest, ClipsComeOnlyFromWellFormedWav) {
    NullAudioBackend audio;
    const std::string wav = ::Test::MakeWav(1.f);
    const Engine::AudioClipId clip = audio.LoadClip("Hit", wav);
    ASSERT_NE(clip, 0u);
    EXPECT_NEAR(audio.ClipLength(clip), 1.f, 1e-3f);

    // No bytes, plain text, and a real WAV cut at 30 bytes, which is inside the byte rate field
    // and before the data chunk. The error is made anew each round, so that an old message can not
    // pass for a new one.
    for (const std::string& bad :
         {std::string(), std::string("not a wav at all"), wav.substr(0, 30)}) {
        std::string error;
        EXPECT_EQ(audio.LoadClip("Bad", bad, &error), 0u);
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(audio.Play(999, {}), 0u);

    const Engine::AudioClipId music = audio.LoadClip("Theme.mp3", ::Test::MakeMp3(100));
    ASSERT_NE(music, 0u) << "music ships as MP3";
    // For an MP3 the length follows from its frames: 100 * 1152 samples at 44.1 kHz last about
    // 2.61 s.
    EXPECT_NEAR(audio.ClipLength(music), 100 * 1152 / 44100.f, 1e-3f);
    std::string error;
    // The data starts with the same four header bytes as a frame of MakeMp3, but text follows
    // where the next frame should be. The s suffix keeps the whole literal; read as a plain char
    // pointer it would end at its zero byte.
    EXPECT_EQ(
        audio.LoadClip("Junk.mp3", "\xFF\xFB\x90\x00 and no second frame"s + std::string(500, 'x'),
                       &error),
        0u);
    EXPECT_FALSE(error.empty());
}

TEST(NullAudioTest, VoicesEndAsADeviceWouldPlayThem) {
    struct Case {
        const char* name = nullptr;
        AudioPlayParams params;
        float playingAt = 0;  // still playing after this many seconds
        float endedAt = 0;    // ended after this many
    };
    // The clip lasts 1 s. A start at 0.5 s leaves 0.5 s to play, and a pitch of 2 plays it all in
    // 1 / 2 = 0.5 s, so both must still sound at 0.4 s and be over at 0.6 s. A loop has no end,
    // which its negative endedAt marks.
    const Case cases[] = {
        {"plain", {}, 0.9f, 1.1f},
        {"late start", {.time = 0.5f}, 0.4f, 0.6f},
        {"double pitch", {.pitch = 2.f}, 0.4f, 0.6f},
        {"loop", {.loop = true}, 5.f, -1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NullAudioBackend audio;
        const auto clip = audio.LoadClip("Clip", ::Test::MakeWav(1.f));
        const auto voice = audio.Play(clip, c.params);
        ASSERT_NE(voice, 0u);
        float t = 0;
        // The condition looks one step ahead, so the clock does not pass playingAt before the
        // check. The loop below goes on from the same t and may overshoot endedAt by less than a
        // step.
        for (; t + 0.05f <= c.playingAt; t += 0.05f)
            audio.Update(0.05f);
        EXPECT_TRUE(audio.IsPlaying(voice));
        if (c.endedAt < 0)
            continue;
        for (; t < c.endedAt; t += 0.05f)
            audio.Update(0.05f);
        EXPECT_FALSE(audio.IsPlaying(voice));
    }
}

TEST(NullAudioTest, FadesRampTheGainAndAFadedStopEndsLater) {
    NullAudioBackend audio;
    const auto clip = audio.LoadClip("Music", ::Test::MakeWav(10.f));
    const auto voice = audio.Play(clip, {.volume = 0.8f, .loop = true, .fadeInSeconds = 1.f});
    EXPECT_FLOAT_EQ(audio.FindVoice(voice)->gain, 0.f);
    audio.Update(0.5f);
    // Halfway through the fade the gain is 0.5 * 0.8 = 0.4: it climbs to the volume of the voice,
    // not to 1.
    EXPECT_NEAR(audio.FindVoice(voice)->gain, 0.4f, 1e-4f);
    audio.Update(0.5f);

    // The gain has reached 0.8 by now, so a fade of 1 s passes 0.4 again after half a second. The
    // clip is 10 s long and loops, so it is the fade that ends the voice.
    audio.Stop(voice, 1.f);
    audio.Update(0.5f);
    EXPECT_TRUE(audio.IsPlaying(voice));
    EXPECT_NEAR(audio.FindVoice(voice)->gain, 0.4f, 1e-4f);
    audio.Update(0.5f);
    EXPECT_FALSE(audio.IsPlaying(voice));
    audio.Update(0.1f);
    EXPECT_FALSE(audio.FindVoice(voice).has_value()) << "ended voices are forgotten";
}

TEST(NullAudioTest, PauseStopsTheClockAndUnloadStopsTheClipsVoices) {
    NullAudioBackend audio;
    const auto clip = audio.LoadClip("Clip", ::Test::MakeWav(1.f));
    const auto voice = audio.Play(clip, {});
    audio.PauseAll();
    // Five seconds would end a clip of 1 s if the pause did not hold its clock. No update follows
    // ResumeAll, so the end seen below comes from UnloadClip and not from time.
    audio.Update(5.f);
    EXPECT_TRUE(audio.IsPlaying(voice));
    audio.ResumeAll();
    audio.UnloadClip(clip);
    EXPECT_FALSE(audio.IsPlaying(voice));
    EXPECT_FALSE(audio.HasClip(clip));
}

TEST(NullAudioTest, MusicFadesOutAndRefusesUnknownData) {
    NullAudioBackend audio;
    std::string error;
    EXPECT_FALSE(audio.PlayMusic("Bad", "garbage bytes", 1.f, true, 0.f, &error));
    ASSERT_TRUE(audio.PlayMusic("Theme", ::Test::MakeWav(2.f), 0.3f, true, 1.f));
    EXPECT_TRUE(audio.IsMusicPlaying());
    audio.StopMusic(1.f);
    audio.Update(0.5f);
    EXPECT_TRUE(audio.IsMusicPlaying());
    // 0.5 + 0.6 = 1.1 s is past the fade of 1 s but short of the 2 s track, so the music ends by
    // the fade and not by running out.
    audio.Update(0.6f);
    EXPECT_FALSE(audio.IsMusicPlaying());
}

// An opening that ends when the test lets it, and tells on which thread it
// ran and which of its steps ran.
class GatedOpening {
public:
    // The callbacks hold this, so a GatedOpening must outlive the backend it makes; the tests
    // declare it first. With opens false the opening hands over a null pointer, as for a device
    // that fails to open.
    Engine::OpeningAudioBackend Make(bool opens = true) {
        return Engine::OpeningAudioBackend(
            [this, opens] {
                openedOn = std::this_thread::get_id();
                gate_.wait();
                return Engine::OpeningAudioBackend::Opened{
                    opens ? std::make_unique<NullAudioBackend>() : nullptr, [this] { ++taken; }};
            },
            [this] { ++abandoned; });
    }
    // Call it once: a std::promise throws when its value is set a second time.
    void Open() { release_.set_value(); }

    // Written without a lock by the thread that runs the opening, so read it after a call that
    // waited for the device, or when no thread was started.
    std::thread::id openedOn;
    int taken = 0;
    int abandoned = 0;

private:
    // Must stay declared before gate_, whose initialiser takes its future from it.
    std::promise<void> release_;
    std::shared_future<void> gate_ = release_.get_future().share();
};

TEST(OpeningAudioTest, OpensOnAThreadFromTheSecondUpdateAndAnswersMeanwhile) {
    GatedOpening opening;
    auto audio = opening.Make();
    audio.Update(0.1f);
    EXPECT_FALSE(audio.OpeningStarted()) << "the first frame is not held up";
    audio.Update(0.1f);
    ASSERT_TRUE(audio.OpeningStarted());

    // Still opening: none of these may wait for it.
    EXPECT_FALSE(audio.IsPlaying(1));
    EXPECT_FALSE(audio.HasClip(1));
    EXPECT_EQ(audio.ClipLength(1), 0.f);
    EXPECT_FALSE(audio.IsMusicPlaying());
    EXPECT_FALSE(audio.IsPaused());
    audio.SetVolume(1, 0.5f);
    audio.Stop(1);
    audio.StopAll();
    audio.Update(0.1f);
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_EQ(opening.taken, 0);

    // LoadClip waits on this thread for the opening, so the gate has to be released first or the
    // test would hang.
    opening.Open();
    const Engine::AudioClipId clip = audio.LoadClip("Hit", ::Test::MakeWav(1.f));
    EXPECT_NE(clip, 0u) << "a call that makes something waits for the device";
    EXPECT_TRUE(audio.HasClip(clip));
    EXPECT_EQ(audio.Name(), "null");
    EXPECT_EQ(opening.taken, 1) << "taken once, by the thread that asked";
    EXPECT_NE(opening.openedOn, std::this_thread::get_id());
}

TEST(OpeningAudioTest, AnUpdateTakesTheDeviceOnceItIsOpen) {
    GatedOpening opening;
    auto audio = opening.Make();
    audio.Update(0.1f);
    audio.Update(0.1f);
    opening.Open();
    // Releasing the gate only lets the other thread go on. An update does not wait for it, so the
    // number of updates needed is not known.
    while (!audio.IsOpen())
        audio.Update(0.1f);
    EXPECT_EQ(opening.taken, 1);
}

TEST(OpeningAudioTest, ANeedBeforeTheOpeningStartsOpensOnTheSpot) {
    GatedOpening opening;
    auto audio = opening.Make(/*opens=*/false);
    // Without a second update no thread has been started, so Play runs the opening on this thread.
    // A gate still shut would leave it waiting for itself forever.
    opening.Open();
    EXPECT_EQ(audio.Play(1, {}), 0u);
    EXPECT_EQ(opening.openedOn, std::this_thread::get_id());
    EXPECT_EQ(audio.Name(), "null") << "a device that did not open plays on the null backend";
    EXPECT_EQ(opening.taken, 1);
    EXPECT_EQ(opening.abandoned, 0);
}

TEST(OpeningAudioTest, ABackendGoneBeforeItsOpeningGivesBackWhatItTook) {
    GatedOpening opening;
    {
        auto audio = opening.Make();
        // One update does not start the opening, and StopAll makes nothing that would need the
        // device. The backend dies at the end of the block, and its abandoned callback must run
        // instead of the taken one.
        audio.Update(0.1f);
        audio.StopAll();
    }
    EXPECT_EQ(opening.abandoned, 1);
    EXPECT_EQ(opening.taken, 0);
    EXPECT_EQ(opening.openedOn, std::thread::id()) << "nothing was opened";
}

class SdlMixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The 0 keeps a driver that the environment already names. SDL reads the variable when it
        // opens audio, so it is set before a test creates a backend.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Engine::Log::SetConsoleEnabled(false);
    }
    ::Test::LogCapture log;
};

TEST_F(SdlMixerAudioTest, PlaysStopsAndFallsBackWhenTheDeviceIsTaken) {
    const auto audio = Engine::CreateSdlMixerAudioBackend();
    ASSERT_EQ(audio->Name(), "SDL_mixer");
    const auto clip = audio->LoadClip("Clip", ::Test::MakeWav(2.f));
    ASSERT_NE(clip, 0u);
    EXPECT_NEAR(audio->ClipLength(clip), 2.f, 0.01f);
    EXPECT_EQ(audio->LoadClip("Bad", "nope"), 0u);
    std::string mp3Error;
    EXPECT_NE(audio->LoadClip("Theme.mp3", ::Test::MakeMp3(100), &mp3Error), 0u) << mp3Error;

    std::vector<Engine::AudioVoiceId> voices;
    for (const AudioPlayParams& params :
         {AudioPlayParams{.loop = true}, AudioPlayParams{.pitch = 1.5f, .time = 0.5f},
          AudioPlayParams{.pan = -1.f, .fadeInSeconds = 0.5f}}) {
        voices.push_back(audio->Play(clip, params));
        ASSERT_NE(voices.back(), 0u);
        EXPECT_TRUE(audio->IsPlaying(voices.back()));
    }
    // Looping voices do not give their channel back by ending, so these 40 need far more than the
    // 8 channels SDL_mixer starts with.
    for (int i = 0; i < 40; ++i)
        ASSERT_NE(audio->Play(clip, {.loop = true}), 0u) << "channels grow as needed";
    EXPECT_EQ(audio->Play(clip, {.time = 5.f}), 0u) << "a start past the end plays nothing";

    audio->Stop(voices[0]);
    EXPECT_FALSE(audio->IsPlaying(voices[0]));
    audio->Stop(voices[1], 1.f);
    EXPECT_TRUE(audio->IsPlaying(voices[1])) << "still fading";

    // The first backend is still alive and holds the device, so the second must come back as the
    // null one.
    const auto second = Engine::CreateSdlMixerAudioBackend();
    EXPECT_EQ(second->Name(), "null");
    audio->UnloadClip(clip);
    EXPECT_FALSE(audio->IsPlaying(voices[2]));
}

TEST_F(SdlMixerAudioTest, DecodesTheGamesOwnSoundsAndMusic) {
    const auto audio = Engine::CreateSdlMixerAudioBackend();
    // Creating the backend does not fail without a device but gives the null one, so the name
    // tells which it is.
    if (audio->Name() != "SDL_mixer")
        GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    struct Asset {
        const char* name;
        float minSeconds, maxSeconds;
    };
    const Asset assets[] = {
        {"Assets/GameMain/Sounds/Attack1.wav", 0.15f, 0.3f},
        {"Assets/GameMain/Sounds/Attack2.wav", 0.15f, 0.3f},
        {"Assets/GameMain/UI/UISounds/Click.wav", 0.03f, 0.07f},
        {"Assets/GameMain/Music/BGM.mp3", 16.f, 33.f},
    };
    for (const Asset& asset : assets) {
        SCOPED_TRACE(asset.name);
        const std::string bytes =
            ::Test::ReadFile(std::filesystem::path(ZIDI_TEST_CONTENT_DIR) / asset.name);
        std::string error;
        const Engine::AudioClipId clip = audio->LoadClip(asset.name, bytes, &error);
        ASSERT_NE(clip, 0u) << error;
        EXPECT_GE(audio->ClipLength(clip), asset.minSeconds);
        EXPECT_LE(audio->ClipLength(clip), asset.maxSeconds);
        EXPECT_NE(audio->Play(clip, {}, &error), 0u) << error;
    }
    const std::string music = ::Test::ReadFile(std::filesystem::path(ZIDI_TEST_CONTENT_DIR) /
                                               "Assets/GameMain/Music/BGM.mp3");
    std::string error;
    EXPECT_TRUE(audio->PlayMusic("BGM", music, 0.3f, true, 0.f, &error)) << error;
    EXPECT_TRUE(audio->IsMusicPlaying());
}

TEST_F(SdlMixerAudioTest, AnMp3ClipStreamsOnTheMusicTrackOneAtATime) {
    const auto audio = Engine::CreateSdlMixerAudioBackend();
    if (audio->Name() != "SDL_mixer")
        GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    const std::string bytes = ::Test::ReadFile(std::filesystem::path(ZIDI_TEST_CONTENT_DIR) /
                                               "Assets/GameMain/Music/BGM.mp3");
    // The same bytes under two names make two clips, so that unloading one can be seen to end its
    // own voice while a voice of the other plays on.
    const Engine::AudioClipId theme = audio->LoadClip("BGM.mp3", bytes);
    const Engine::AudioClipId again = audio->LoadClip("BGM again.mp3", bytes);
    ASSERT_NE(theme, 0u);
    ASSERT_NE(again, 0u);
    std::string error;
    // The test above holds this track to 33 s at most, so 60 s lies past its end.
    EXPECT_EQ(audio->Play(theme, {.time = 60.f}, &error), 0u) << "a start past the end";
    EXPECT_FALSE(error.empty());

    const Engine::AudioVoiceId first = audio->Play(theme, {.loop = true, .time = 2.f});
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(audio->IsPlaying(first));
    EXPECT_TRUE(audio->IsMusicPlaying());
    const Engine::AudioVoiceId second = audio->Play(again, {.fadeInSeconds = 0.5f});
    ASSERT_NE(second, 0u);
    EXPECT_FALSE(audio->IsPlaying(first)) << "the track plays one stream";
    EXPECT_TRUE(audio->IsPlaying(second));

    const Engine::AudioVoiceId pitched = audio->Play(theme, {.pitch = 1.5f});
    ASSERT_NE(pitched, 0u) << "another pitch decodes the clip onto a channel";
    EXPECT_TRUE(audio->IsPlaying(pitched));
    EXPECT_TRUE(audio->IsPlaying(second));

    audio->Stop(second, 1.f);
    EXPECT_TRUE(audio->IsPlaying(second)) << "still fading";
    audio->UnloadClip(again);
    EXPECT_FALSE(audio->IsPlaying(second));
    // The pitched voice still sounds but does not count as music, since it plays on a channel and
    // not on the music track.
    EXPECT_FALSE(audio->IsMusicPlaying());
    EXPECT_TRUE(audio->IsPlaying(pitched));

    const Engine::AudioVoiceId third = audio->Play(theme, {});
    ASSERT_TRUE(audio->PlayMusic("BGM", bytes, 0.3f, true, 0.f, &error)) << error;
    EXPECT_FALSE(audio->IsPlaying(third)) << "a music track takes the stream's place";
    EXPECT_TRUE(audio->IsMusicPlaying());
}

}  // namespace
