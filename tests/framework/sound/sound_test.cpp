/*
 * Drives the sound component with a backend that records voices instead of sounding them, so tests
 * can read the volume, pan and fade each voice was given. PlaySound answers at once with a serial
 * id, while loading and playing happen on later frames, which is why tests run a few frames before
 * they look. The outcome comes back as a success or failure event, and the fixture gathers both
 * kinds by serial id. Groups own a fixed number of agents, and an agent leads to its voice in the
 * backend.
 */
#include "support/TestWorld.h"

#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/TestWav.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/sound/SoundComponent.h"

#include <gtest/gtest.h>

namespace {

using Framework::PlaySoundErrorCode;
using Framework::PlaySoundParams;

// The short clip lasts half a second and can end within a test; the long one lasts ten and is
// still playing when a test needs a busy agent.
constexpr const char* kShort = "Assets/GameMain/Sounds/short.wav";
constexpr const char* kLong = "Assets/GameMain/Music/long.wav";

class SoundTest : public ::Test::WorldFixture {
protected:
    SoundTest() {
        ::Test::WriteFile(dir.Path() / kShort, ::Test::MakeWav(0.5f));
        ::Test::WriteFile(dir.Path() / kLong, ::Test::MakeWav(10.f));
        ::Test::WriteFile(dir.Path() / "Assets/GameMain/Sounds/broken.wav", "RIFF....WAVEjunk");
        // The components share one object, and the sound component is handed the resource and
        // event components it works with before any test plays a sound.
        auto& go = Engine::GameObject::Create("Framework");
        auto& resource = go.AddComponent<Framework::ResourceComponent>();
        resource.SetContentRoot(dir.Path().string());
        events = &go.AddComponent<Framework::EventComponent>();
        sound = &go.AddComponent<Framework::SoundComponent>();
        sound->SetResourceComponent(&resource);
        sound->SetEventComponent(events);
        auto backend = std::make_unique<Engine::NullAudioBackend>();
        // Taken before the move, after which the local pointer is empty. The sound component owns
        // the backend; this pointer only looks at it.
        audio = backend.get();
        sound->SetBackend(std::move(backend));

        subscriptions.push_back(events->Subscribe(
            Framework::PlaySoundSuccessEventArgs::EventId,
            [this](Framework::EventSender, const Framework::GameEventArgs& e) {
                // The cast relies on the event id: this handler is subscribed to that id alone, so
                // the arguments are of the matching type.
                successes.push_back(
                    static_cast<const Framework::PlaySoundSuccessEventArgs&>(e).SerialId());
            }));
        subscriptions.push_back(events->Subscribe(
            Framework::PlaySoundFailureEventArgs::EventId,
            [this](Framework::EventSender, const Framework::GameEventArgs& e) {
                const auto& failure = static_cast<const Framework::PlaySoundFailureEventArgs&>(e);
                failures.emplace_back(failure.SerialId(), failure.ErrorCode());
            }));
    }

    // The voice the backend plays for the group's first agent.
    std::optional<Engine::NullAudioBackend::VoiceState> AgentVoice(const char* group,
                                                                   std::size_t agent = 0) const {
        // The group must exist, as its pointer is used unchecked. The result is a copy of the
        // voice's state, so ask again after each change, and it is empty when the backend has no
        // such voice.
        return audio->FindVoice(sound->GetSoundGroup(group)->GetSoundAgent(agent).voice);
    }

    ::Test::TempDir dir;
    // These three only point at things owned elsewhere: the components by their object, the
    // backend by the sound component.
    Framework::EventComponent* events = nullptr;
    Framework::SoundComponent* sound = nullptr;
    Engine::NullAudioBackend* audio = nullptr;
    std::vector<int> successes;
    std::vector<std::pair<int, PlaySoundErrorCode>> failures;
    std::vector<Framework::EventSubscription> subscriptions;
};

TEST_F(SoundTest, PlaysOnALaterFrameWithTheGroupsMix) {
    ASSERT_TRUE(sound->AddSoundGroup("Sound", 2, false, false, 0.5f));
    // The numbers all differ, so a value that landed in the wrong field would show.
    const PlaySoundParams params{.time = 0.1f,
                                 .loop = true,
                                 .priority = 7,
                                 .volumeInSoundGroup = 0.6f,
                                 .fadeInSeconds = 0.2f,
                                 .pitch = 1.5f,
                                 .panStereo = -0.5f};
    const int serial = sound->PlaySound(kShort, "Sound", 30, params, std::string("me"));
    EXPECT_TRUE(sound->IsLoadingSound(serial));
    // Nothing plays within the call itself, even for a file that is there.
    EXPECT_TRUE(audio->Plays().empty());

    RunFrames(3);
    EXPECT_FALSE(sound->IsLoadingSound(serial));
    ASSERT_EQ(audio->Plays().size(), 1u);
    const auto& play = audio->Plays()[0];
    EXPECT_EQ(play.clipName, kShort);
    // The group's volume times the sound's own: 0.5 * 0.6 = 0.3.
    EXPECT_NEAR(play.params.volume, 0.3f, 1e-5f);
    EXPECT_TRUE(play.params.loop);
    EXPECT_FLOAT_EQ(play.params.pitch, 1.5f);
    EXPECT_FLOAT_EQ(play.params.pan, -0.5f);
    EXPECT_FLOAT_EQ(play.params.time, 0.1f);
    EXPECT_FLOAT_EQ(play.params.fadeInSeconds, 0.2f);
    EXPECT_EQ(successes, std::vector<int>{serial});
    EXPECT_TRUE(sound->IsPlayingSound(serial));
    EXPECT_EQ(sound->GetSoundGroup("Sound")->GetSoundAgent(0).priority, 7);
}

TEST_F(SoundTest, FailuresArriveAsEventsAndPlayNothing) {
    ASSERT_TRUE(sound->AddSoundGroup("Sound"));
    // The cases fail at different stages: finding the group, loading the file, and turning loaded
    // bytes into a clip. A path that climbs out of the content root gets the same code as a
    // missing file.
    const struct {
        std::string asset;
        std::string group;
        PlaySoundErrorCode code;
    } cases[] = {
        {kShort, "NoSuchGroup", PlaySoundErrorCode::SoundGroupNotExist},
        {"Assets/GameMain/Sounds/missing.wav", "Sound", PlaySoundErrorCode::LoadAssetFailure},
        {"../outside.wav", "Sound", PlaySoundErrorCode::LoadAssetFailure},
        {"Assets/GameMain/Sounds/broken.wav", "Sound", PlaySoundErrorCode::SetSoundAssetFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asset + " in " + c.group);
        failures.clear();
        // Even a request that can not succeed gets a serial id, and the failure event carries it,
        // so the caller can match the two. An unknown group is reported this way too.
        const int serial = sound->PlaySound(c.asset, c.group);
        RunFrames(3);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0], std::make_pair(serial, c.code));
        EXPECT_TRUE(
            log.Contains(Engine::LogLevel::Warning, "Play sound '" + c.asset + "' failure"));
    }
    EXPECT_TRUE(audio->Plays().empty());
    EXPECT_TRUE(successes.empty());
}

TEST_F(SoundTest, ABusyGroupGivesWayToEqualOrHigherPriority) {
    ASSERT_TRUE(sound->AddSoundGroup("Shared", 1, false));
    ASSERT_TRUE(sound->AddSoundGroup("Guarded", 1, true));
    const auto play = [&](const char* group, int priority) {
        // Runs the frames before it returns, so the first sound already holds the group's only
        // agent when the second one asks for it.
        const int serial = sound->PlaySound(kLong, group, 0, {.priority = priority});
        RunFrames(3);
        return serial;
    };
    // "Shared" lets an equal priority take over, "Guarded" asks for a higher one: 5 against 5
    // replaces in the first and is refused in the second, where 6 is needed.
    const struct {
        const char* group;
        int firstPriority;
        int secondPriority;
        bool replaced;
    } cases[] = {
        {"Shared", 5, 3, false},  {"Shared", 5, 5, true},  {"Shared", 5, 9, true},
        {"Guarded", 5, 5, false}, {"Guarded", 5, 6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.group << " " << c.firstPriority << " then " << c.secondPriority);
        // Frees the agents from the last round. Otherwise the "Guarded" sound of priority 5 that
        // won the fourth round would turn away the first sound of the fifth.
        sound->StopAllLoadedSounds();
        failures.clear();
        const int first = play(c.group, c.firstPriority);
        const int second = play(c.group, c.secondPriority);
        EXPECT_EQ(sound->IsPlayingSound(first), !c.replaced);
        EXPECT_EQ(sound->IsPlayingSound(second), c.replaced);
        if (!c.replaced) {
            EXPECT_EQ(failures.back(),
                      std::make_pair(second, PlaySoundErrorCode::IgnoredDueToLowPriority));
        }
    }
}

TEST_F(SoundTest, MuteAndVolumeReachSoundsAlreadyPlaying) {
    ASSERT_TRUE(sound->AddSoundGroup("Music", 1, false, false, 1.f));
    ASSERT_TRUE(sound->AddSoundGroup("UISound", 1));
    sound->PlaySound(kLong, "Music", 20, {.loop = true, .volumeInSoundGroup = 0.5f});
    sound->PlaySound(kLong, "UISound", 30, {.muteInSoundGroup = true});
    RunFrames(3);
    Framework::SoundGroup& music = *sound->GetSoundGroup("Music");

    // A new group volume is applied to the running voice at once, with no frame in between: 0.3 *
    // 0.5 = 0.15.
    music.SetVolume(0.3f);
    EXPECT_NEAR(AgentVoice("Music")->volume, 0.15f, 1e-5f);
    music.SetMute(true);
    EXPECT_FLOAT_EQ(AgentVoice("Music")->volume, 0.f);
    // Muting does not overwrite the volume, so the same 0.15 comes back.
    music.SetMute(false);
    EXPECT_NEAR(AgentVoice("Music")->volume, 0.15f, 1e-5f);
    // Volumes above 1 are cut to 1.
    music.SetVolume(4.f);
    EXPECT_FLOAT_EQ(music.Volume(), 1.f);
    // A sound muted in its group is still played and holds a voice; it is only silent.
    EXPECT_FLOAT_EQ(AgentVoice("UISound")->volume, 0.f) << "muted in its group";
}

TEST_F(SoundTest, AStoppedTrackFadesOutWhileTheNextOneFadesIn) {
    ASSERT_TRUE(sound->AddSoundGroup("Music", 1));
    const PlaySoundParams music{.loop = true, .priority = 64, .fadeInSeconds = 1.f};
    const int first = sound->PlaySound(kLong, "Music", 20, music);
    RunFrames(3);
    // Remembered now, because the group has a single agent and the second track will put its own
    // voice there.
    const Engine::AudioVoiceId firstVoice = sound->GetSoundGroup("Music")->GetSoundAgent(0).voice;

    // Stopping with a fade ends the sound for the component, while its voice lives on in the
    // backend until the second of fading is over. That is how two tracks overlap in a group with
    // one agent.
    EXPECT_TRUE(sound->StopSound(first, 1.f));
    const int second = sound->PlaySound(kLong, "Music", 20, music);
    RunFrames(3);
    EXPECT_TRUE(sound->IsPlayingSound(second));
    EXPECT_TRUE(audio->IsPlaying(firstVoice)) << "the first track is still fading out";
    EXPECT_GT(audio->FindVoice(firstVoice)->fadeOutSeconds, 0.f);
    RunSeconds(1.f);
    EXPECT_FALSE(audio->IsPlaying(firstVoice));
    EXPECT_TRUE(sound->IsPlayingSound(second));
    EXPECT_FALSE(sound->StopSound(first)) << "already stopped";
}

TEST_F(SoundTest, SoundsStoppedWhileLoadingNeverPlay) {
    ASSERT_TRUE(sound->AddSoundGroup("Sound", 4));
    // No frame runs between these calls and the stops, so all three are still loading. The four
    // agents leave room for each, so none could be missing for want of an agent.
    const int one = sound->PlaySound(kShort, "Sound");
    const int two = sound->PlaySound(kShort, "Sound");
    const int three = sound->PlaySound(kShort, "Sound");
    EXPECT_EQ(sound->GetAllLoadingSoundSerialIds(), (std::vector<int>{one, two, three}));
    EXPECT_TRUE(sound->StopSound(one));
    EXPECT_FALSE(sound->IsLoadingSound(one));
    sound->StopAllLoadingSounds();
    RunFrames(3);
    EXPECT_TRUE(audio->Plays().empty());
    // A load that was stopped ends quietly, with neither a success nor a failure event.
    EXPECT_TRUE(successes.empty());
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(sound->IsPlayingSound(two) || sound->IsPlayingSound(three));
}

TEST_F(SoundTest, AgentsComeFreeWhenASoundEndsOrItsObjectGoes) {
    ASSERT_TRUE(sound->AddSoundGroup("Sound", 2));
    auto& car = Engine::GameObject::Create("Car");
    const int once = sound->PlaySound(kShort, "Sound");
    // Loops, so it would not end by itself: only the loss of the car it is bound to can free its
    // agent.
    const int bound = sound->PlaySound(kLong, "Sound", 0, {.loop = true}, &car.GetTransform());
    RunFrames(3);
    ASSERT_TRUE(sound->IsPlayingSound(once));
    ASSERT_TRUE(sound->IsPlayingSound(bound));

    // Just past the half second of the short clip.
    RunSeconds(0.6f);
    EXPECT_FALSE(sound->IsPlayingSound(once));
    EXPECT_EQ(sound->GetSoundGroup("Sound")->PlayingCount(), 1u);
    world().Destroy(car);
    // Destroy takes effect at the end of a frame, so the car is gone after the first of these and
    // the sound must have stopped by the second.
    RunFrames(2);
    EXPECT_FALSE(sound->IsPlayingSound(bound));
    EXPECT_EQ(sound->GetSoundGroup("Sound")->PlayingCount(), 0u);
    // The backend is asked as well: the voice itself has to stop, not just be forgotten by its
    // agent.
    EXPECT_EQ(audio->PlayingCount(), 0u);
}

TEST_F(SoundTest, SpatialSoundsFadeWithDistanceAndPanToTheirSide) {
    ASSERT_TRUE(sound->AddSoundGroup("Sound", 2));
    auto& listener = Engine::GameObject::Create("Camera");
    sound->SetListener(&listener.GetTransform());
    auto& npc = Engine::GameObject::Create("Npc");
    npc.GetTransform().SetPosition({50, 0, 0});
    sound->PlaySound(kLong, "Sound", 30, {.loop = true, .spatialBlend = 1.f, .maxDistance = 100.f},
                     &npc.GetTransform());
    sound->PlaySound(kLong, "Sound", 30, {.loop = true, .spatialBlend = 0.f},
                     Engine::Vec3{500, 0, 0});
    RunFrames(3);
    // Volume falls evenly with distance: 50 of at most 100 leaves 1 - 50 / 100 = 0.5. The npc lies
    // straight along the x axis from the listener, so the pan is fully to that side.
    EXPECT_NEAR(AgentVoice("Sound", 0)->volume, 0.5f, 1e-4f);
    EXPECT_NEAR(AgentVoice("Sound", 0)->pan, 1.f, 1e-4f);
    // With a spatialBlend of 0 the 500 units do not count.
    EXPECT_FLOAT_EQ(AgentVoice("Sound", 1)->volume, 1.f) << "a flat sound ignores distance";

    // The sound follows its object from frame to frame. At 120, beyond the 100, the volume stops
    // at 0 and does not turn negative, and the voice is kept, so it could still be heard again.
    npc.GetTransform().SetPosition({0, 0, 120});
    RunFrames(1);
    EXPECT_FLOAT_EQ(AgentVoice("Sound", 0)->volume, 0.f);
}

TEST_F(SoundTest, GroupsComeFromTheDocumentAndBadOnesAreRefused) {
    const auto document = Engine::Document::Parse(
        R"({"soundGroups": [{"name": "Music", "agentHelperCount": 1, "volume": 0.3},
                            {"name": "Sound", "agentHelperCount": 4, "avoidBeingReplacedBySamePriority": true},
                            {"name": "Sound"}, {"name": ""}, {"name": "None", "agentHelperCount": 0}]})");
    ASSERT_TRUE(document);
    sound->ReadFields(document->Root());
    // Two of the five entries are taken. The second "Sound", the empty name and the group without
    // agents are refused, each with one log line, which makes the three counted below.
    EXPECT_EQ(sound->SoundGroupCount(), 2u);
    EXPECT_FLOAT_EQ(sound->GetSoundGroup("Music")->Volume(), 0.3f);
    // Still the 4 of the first entry: a repeated name does not change the group that exists.
    EXPECT_EQ(sound->GetSoundGroup("Sound")->SoundAgentCount(), 4u);
    EXPECT_TRUE(sound->GetSoundGroup("Sound")->AvoidBeingReplacedBySamePriority());
    EXPECT_FALSE(sound->HasSoundGroup("None"));
    EXPECT_EQ(log.Count("Sound group"), 3u);
}

}  // namespace
