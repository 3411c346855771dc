/*
 * Checks the sound helpers against a real sound component whose backend records plays instead of
 * sounding them. The fixture writes short clips, fills three sound tables and binds the
 * components; a test then calls a helper by row id and runs a few frames so that the load can
 * arrive. Results are read from three places: the serial ids the helpers return, the backend's
 * list of plays and voices, and the captured log. Mute and volume tests also follow the value from
 * the group through the settings store to its file. The id of the current music is kept outside
 * the components, so it has to be cleared before each test.
 */
#include "support/TestWorld.h"

#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/TestWav.h"
#include "engine/scene/GameObject.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/setting/SettingsFileWrites.h"
#include "framework/sound/SoundComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/data/DRMusic.h"
#include "zidi/data/DRSound.h"
#include "zidi/data/DRUISound.h"
#include "zidi/ui/SoundExtension.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace {

namespace SoundExtension = ZIDI::SoundExtension;

// The table rows hold only the bare asset name, such as BGM; the helpers build the folder and
// extension around it. These full paths serve twice, as the place where the clip is written and as
// the clip name the backend reports.
constexpr const char* kFirstTrack = "Assets/GameMain/Music/BGM.mp3";
constexpr const char* kSecondTrack = "Assets/GameMain/Music/Boss.mp3";
constexpr const char* kHit = "Assets/GameMain/Sounds/Attack1.wav";
constexpr const char* kClick = "Assets/GameMain/UI/UISounds/Click.wav";

// The three sound groups on the null backend, a row of each sound table, and
// the settings store on a file of its own.
class SoundExtensionTest : public ::Test::WorldFixture {
protected:
    SoundExtensionTest() {
        // MusicSerialId takes no component, so the tracked id is not part of the world a test
        // builds. Without this reset a track from an earlier test could still count as the current
        // music.
        SoundExtension::Reset();
        // The clips must exist under the content root before a test plays them. Both tracks hold
        // WAV data although their names end in mp3.
        for (const char* asset : {kFirstTrack, kSecondTrack})
            ::Test::WriteFile(dir.Path() / asset, ::Test::MakeWav(10.f));
        for (const char* asset : {kHit, kClick})
            ::Test::WriteFile(dir.Path() / asset, ::Test::MakeWav(0.5f));

        auto& services = Engine::GameObject::Create("Framework");
        auto& resource = services.AddComponent<Framework::ResourceComponent>();
        resource.SetContentRoot(dir.Path().string());
        auto& events = services.AddComponent<Framework::EventComponent>();
        settings = &services.AddComponent<Framework::SettingComponent>();
        settings->SetFilePath(SettingsFile());
        // No settings file has been written yet, so the result is not checked here, unlike the
        // later load that stands for a restart.
        settings->Load();
        auto& tables = services.AddComponent<Framework::DataTableComponent>();
        // Each row starts with a tab, which leaves the first column empty; the id comes second and
        // the asset name fourth.
        auto* music = tables.CreateDataTable<ZIDI::DRMusic>();
        EXPECT_TRUE(music->AddDataRow("\t1\tMain\tBGM", {}));
        EXPECT_TRUE(music->AddDataRow("\t2\tBoss\tBoss", {}));
        // After the asset name come priority 5, looping True and volume 0.5, which the playback
        // test expects back.
        EXPECT_TRUE(tables.CreateDataTable<ZIDI::DRSound>()->AddDataRow(
            "\t10001\tHit\tAttack1\t5\tTrue\t0.5\t0\t100", {}));
        // This row has priority 7 and volume 0.8 but no looping value, and the click is expected
        // to play once.
        EXPECT_TRUE(tables.CreateDataTable<ZIDI::DRUISound>()->AddDataRow(
            "\t20001\tClick\tClick\t7\t0.8", {}));
        sound = &services.AddComponent<Framework::SoundComponent>();
        sound->SetResourceComponent(&resource);
        sound->SetEventComponent(&events);
        // The sound component takes ownership of the backend, so the plain pointer has to be taken
        // before the move.
        auto backend = std::make_unique<Engine::NullAudioBackend>();
        audio = backend.get();
        sound->SetBackend(std::move(backend));
        // Music needs room for two sounds at once, because the old track is still fading out while
        // the new one plays.
        for (const char* group : {"Music", "Sound", "UISound"})
            EXPECT_TRUE(sound->AddSoundGroup(group, 2));
        // Binding comes last, when all the components above exist. The helpers are handed only the
        // sound component, yet Mute and SetVolume also change the settings.
        ZIDI::GameEntry::InitBuiltinComponents();
        ZIDI::GameEntry::InitCustomComponents();
    }

    std::string SettingsFile() const { return dir.File("settings.json"); }
    // The voice the backend was last asked to play `clip` on.
    std::optional<Engine::NullAudioBackend::VoiceState> VoiceOf(std::string_view clip) const {
        // Searching from the newest play backwards gives the latest voice when a clip has been
        // played more than once. The result is also empty when the backend no longer knows that
        // voice.
        for (auto it = audio->Plays().rbegin(); it != audio->Plays().rend(); ++it) {
            if (it->clipName == clip)
                return audio->FindVoice(it->voice);
        }
        return std::nullopt;
    }
    // Counts warnings and anything more severe, which relies on the log levels being ordered by
    // severity.
    bool AnyWarning() const {
        for (const auto& line : log.Lines()) {
            if (line.level >= Engine::LogLevel::Warning)
                return true;
        }
        return false;
    }
    // Finds the oldest play of the clip, where VoiceOf takes the newest; its callers play each
    // clip once. The pointer leads into the backend's own list, so read it before playing more
    // sounds. Null means the clip never reached the backend.
    const Engine::NullAudioBackend::PlayRecord* PlayOf(std::string_view clip) const {
        for (const auto& play : audio->Plays()) {
            if (play.clipName == clip)
                return &play;
        }
        return nullptr;
    }

    ::Test::TempDir dir;
    // These three pointers own nothing. The scene keeps the two components, and the sound
    // component keeps the backend.
    Framework::SettingComponent* settings = nullptr;
    Framework::SoundComponent* sound = nullptr;
    Engine::NullAudioBackend* audio = nullptr;
};

TEST_F(SoundExtensionTest, NewMusicFadesTheTrackBeforeItOutWhileItFadesIn) {
    // The serial id is returned at once, before the clip has loaded, and it is already the tracked
    // one. The three frames below let the load finish, so there is a playing track to fade.
    const std::optional<int> first = SoundExtension::PlayMusic(*sound, 1);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(SoundExtension::MusicSerialId(), first);
    RunFrames(3);
    ASSERT_TRUE(sound->IsPlayingSound(*first));

    const std::optional<int> second = SoundExtension::PlayMusic(*sound, 2);
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second, first);
    EXPECT_EQ(SoundExtension::MusicSerialId(), second);
    RunFrames(3);
    // The fade is read from the voice, since it was applied after the play began, while the
    // fade-in belongs to the parameters the second track started with.
    const auto fading = VoiceOf(kFirstTrack);
    ASSERT_TRUE(fading.has_value());
    EXPECT_FLOAT_EQ(fading->fadeOutSeconds, SoundExtension::FadeVolumeDuration);
    const auto* secondPlay = PlayOf(kSecondTrack);
    ASSERT_NE(secondPlay, nullptr);
    EXPECT_FLOAT_EQ(secondPlay->params.fadeInSeconds, 1.f);
    EXPECT_TRUE(secondPlay->params.loop);
    EXPECT_FLOAT_EQ(secondPlay->params.volume, 1.f);

    // Slightly longer than the one-second fade, so the first track must have ended by now.
    RunSeconds(1.1f);
    EXPECT_FALSE(sound->IsPlayingSound(*first));
    EXPECT_TRUE(sound->IsPlayingSound(*second));
    // The backend may have dropped the finished voice or may keep it as stopped; either is
    // accepted.
    const auto afterFade = VoiceOf(kFirstTrack);
    EXPECT_TRUE(!afterFade.has_value() || !afterFade->playing);
}

// What a level's shutdown stops: its own sounds, loaded or still loading,
// while the music plays on and the click of the button that left it ends.
TEST_F(SoundExtensionTest, StoppingALevelsSoundsSparesTheMusicAndTheClick) {
    const std::optional<int> music = SoundExtension::PlayMusic(*sound, 1);
    const std::optional<int> hit = SoundExtension::PlaySound(*sound, 10001);
    const std::optional<int> click = SoundExtension::PlayUISound(*sound, 20001);
    RunFrames(3);
    ASSERT_TRUE(music && hit && click);
    ASSERT_TRUE(sound->IsPlayingSound(*hit));
    // No frame runs between this call and the stop, so the second hit is still loading. The
    // assertion below secures that, as otherwise the test would cover only sounds that already
    // play.
    const std::optional<int> loadingHit = SoundExtension::PlaySound(*sound, 10001);
    ASSERT_TRUE(sound->IsLoadingSound(*loadingHit));

    SoundExtension::StopLevelSounds(*sound);
    // These frames let the pending load arrive, which is when a stopped sound could wrongly start.
    // The click lasts half a second and does not loop, so the checks have to come well within that
    // time.
    RunFrames(3);
    EXPECT_FALSE(sound->IsPlayingSound(*hit));
    EXPECT_FALSE(sound->IsPlayingSound(*loadingHit)) << "dropped when its load arrived";
    EXPECT_TRUE(sound->IsPlayingSound(*music));
    EXPECT_TRUE(sound->IsPlayingSound(*click));
    EXPECT_EQ(SoundExtension::MusicSerialId(), music);
}

TEST_F(SoundExtensionTest, StopMusicFadesTheTrackedTrackOutOnceAndThenDoesNothing) {
    SoundExtension::StopMusic(*sound);  // nothing tracked yet
    EXPECT_TRUE(log.Lines().empty());
    const std::optional<int> track = SoundExtension::PlayMusic(*sound, 1);
    RunFrames(3);
    SoundExtension::StopMusic(*sound);
    // The id is forgotten as soon as the fade starts, not when it ends.
    EXPECT_FALSE(SoundExtension::MusicSerialId().has_value());
    RunFrames(1);
    const auto fading = VoiceOf(kFirstTrack);
    ASSERT_TRUE(fading.has_value());
    EXPECT_FLOAT_EQ(fading->fadeOutSeconds, 1.f);
    // This call comes while the track is still fading. With no id tracked it has nothing to stop,
    // and the test expects no warning from it.
    SoundExtension::StopMusic(*sound);
    RunSeconds(1.1f);
    EXPECT_FALSE(sound->IsPlayingSound(*track));
    EXPECT_FALSE(AnyWarning());
}

TEST_F(SoundExtensionTest, SoundsAndUISoundsPlayAsTheirRowsSay) {
    const std::optional<int> hit = SoundExtension::PlaySound(*sound, 10001);
    const std::optional<int> click = SoundExtension::PlayUISound(*sound, 20001);
    ASSERT_TRUE(hit.has_value());
    ASSERT_TRUE(click.has_value());
    RunFrames(3);

    // The groups are still at full volume, so the recorded numbers can be compared directly with
    // the rows.
    const auto* hitPlay = PlayOf(kHit);
    ASSERT_NE(hitPlay, nullptr);
    EXPECT_TRUE(hitPlay->params.loop);
    EXPECT_FLOAT_EQ(hitPlay->params.volume, 0.5f);
    EXPECT_FLOAT_EQ(hitPlay->params.fadeInSeconds, 0.f);
    // Each group has played a single sound, which is why the first agent is the one to look at.
    EXPECT_EQ(sound->GetSoundGroup("Sound")->GetSoundAgent(0).priority, 5);

    const auto* clickPlay = PlayOf(kClick);
    ASSERT_NE(clickPlay, nullptr);
    EXPECT_FALSE(clickPlay->params.loop);
    EXPECT_FLOAT_EQ(clickPlay->params.volume, 0.8f);
    EXPECT_EQ(sound->GetSoundGroup("UISound")->GetSoundAgent(0).priority, 7);
    EXPECT_FALSE(SoundExtension::MusicSerialId().has_value()) << "only music is tracked";
}

TEST_F(SoundExtensionTest, AMissingRowWarnsWithItsIdAndPlaysNothing) {
    // One case per helper, each with an id that has no row; the negative id is treated like any
    // other unknown number.
    const struct {
        const char* line;
        std::function<std::optional<int>()> play;
    } cases[] = {
        {"Can not load music '99' from data table.",
         [this] { return SoundExtension::PlayMusic(*sound, 99); }},
        {"Can not load sound '10009' from data table.",
         [this] { return SoundExtension::PlaySound(*sound, 10009); }},
        {"Can not load UI sound '-4' from data table.",
         [this] { return SoundExtension::PlayUISound(*sound, -4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Cleared for each case so that a line logged by an earlier one cannot satisfy the check.
        log.Clear();
        EXPECT_EQ(c.play(), std::nullopt);
        // Gives a sound that was started by mistake time to load and reach the backend, so that
        // the empty play list at the end means something.
        RunFrames(3);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, c.line));
    }
    EXPECT_TRUE(audio->Plays().empty());
    EXPECT_FALSE(SoundExtension::MusicSerialId().has_value());
}

TEST_F(SoundExtensionTest, MusicWithAMissingRowHasStillStoppedThePreviousTrack) {
    const std::optional<int> track = SoundExtension::PlayMusic(*sound, 1);
    RunFrames(3);
    // The old track is stopped before the row is looked up. A failed lookup therefore returns no
    // id, leaves no music tracked and still lets track 1 fade away.
    EXPECT_EQ(SoundExtension::PlayMusic(*sound, 99), std::nullopt);
    EXPECT_FALSE(SoundExtension::MusicSerialId().has_value());
    RunSeconds(1.1f);
    EXPECT_FALSE(sound->IsPlayingSound(*track));
}

// Every group set in one frame (as the launch restores them all) is saved in
// one write at the frame's end.
TEST_F(SoundExtensionTest, MuteAndVolumeAreSavedWithTheFrameAndSurviveARestart) {
    // The values differ from group to group, so a value saved under the wrong group's key would
    // show up. Zero volume is included as a valid setting, separate from mute.
    const struct {
        const char* group;
        bool mute;
        float volume;
    } cases[] = {{"Music", true, 0.3f}, {"Sound", false, 0.75f}, {"UISound", true, 0.f}};
    ::Test::SettingsFileWrites writes(SettingsFile());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        const std::string group = c.group;
        SoundExtension::Mute(*sound, group, c.mute);
        SoundExtension::SetVolume(*sound, group, c.volume);
        EXPECT_EQ(SoundExtension::IsMuted(*sound, group), c.mute);
        EXPECT_FLOAT_EQ(SoundExtension::GetVolume(*sound, group), c.volume);
        EXPECT_EQ(sound->GetSoundGroup(group)->Mute(), c.mute);
        EXPECT_FLOAT_EQ(sound->GetSoundGroup(group)->Volume(), c.volume);
    }
    // Six calls have been made by now, two for each of three groups, and they end up in a single
    // write.
    EXPECT_TRUE(settings->HasUnsavedChanges()) << "saved with the frame, not call by call";
    RunFrames(1);
    EXPECT_FALSE(settings->HasUnsavedChanges());
    EXPECT_EQ(writes.Count(), 1u);

    // Setting a group to what it has is no change and no write.
    SoundExtension::Mute(*sound, "Music", true);
    SoundExtension::SetVolume(*sound, "Sound", 0.75f);
    // The frame is needed because a write would happen only at its end; without it the count could
    // not change.
    RunFrames(1);
    EXPECT_EQ(writes.Count(), 1u);

    // The next start reads the file the calls above wrote.
    auto& restarted =
        Engine::GameObject::Create("Restarted").AddComponent<Framework::SettingComponent>();
    restarted.SetFilePath(SettingsFile());
    ASSERT_TRUE(restarted.Load());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        const std::string group = c.group;
        // The fallback is the opposite of the expected value, and the one for volume is -1, so a
        // key missing from the file fails the check instead of passing by default.
        EXPECT_EQ(restarted.GetBool("Setting." + group + "Muted", !c.mute), c.mute);
        EXPECT_FLOAT_EQ(restarted.GetFloat("Setting." + group + "Volume", -1.f), c.volume);
    }
    EXPECT_FALSE(AnyWarning());
}

TEST_F(SoundExtensionTest, BadGroupNamesWarnAnswerMutedAndSilentAndStoreNothing) {
    const struct {
        const char* group;
        const char* line;
    } cases[] = {{"", "Sound group is invalid."}, {"Voice", "Sound group 'Voice' is invalid."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        log.Clear();
        EXPECT_TRUE(SoundExtension::IsMuted(*sound, c.group));
        EXPECT_EQ(SoundExtension::GetVolume(*sound, c.group), 0.f);
        SoundExtension::Mute(*sound, c.group, false);
        SoundExtension::SetVolume(*sound, c.group, 0.5f);
        // Two reads and two writes, each logging the line once, make four.
        EXPECT_EQ(log.Count(c.line), 4u);
        const std::string group = c.group;
        // A change waits in the store until a frame saves it, so the store itself is asked for the
        // keys, for example Setting.VoiceMuted.
        EXPECT_FALSE(settings->HasSetting("Setting." + group + "Muted"));
        EXPECT_FALSE(settings->HasSetting("Setting." + group + "Volume"));
    }
    EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "nothing was saved";
    // The real groups must keep their starting values, which shows that a bad name does not fall
    // through to one of them.
    for (const char* group : {"Music", "Sound", "UISound"}) {
        EXPECT_FALSE(sound->GetSoundGroup(group)->Mute()) << group;
        EXPECT_FLOAT_EQ(sound->GetSoundGroup(group)->Volume(), 1.f) << group;
    }
}

}  // namespace
