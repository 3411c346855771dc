#pragma once
// The backend of headless runs: plays nothing, but keeps every voice's state
// (position, fades, end of a clip) on its own clock and records each play, so
// that tests and the headless game see what a device would have played.

#include "engine/audio/AudioBackend.h"

#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace Engine {

class NullAudioBackend final : public AudioBackend {
public:
    // The plays the backend accepted, in order (the latest kMaxPlayRecords).
    struct PlayRecord {
        AudioVoiceId voice = 0;
        std::string clipName;
        AudioPlayParams params;
    };
    // A voice as a device would have it now. Ended voices are forgotten on
    // the next Update().
    struct VoiceState {
        std::string clipName;
        AudioPlayParams params;
        float volume = 0;  // the volume last set
        float pan = 0;
        float gain = 0;      // volume with the fades applied
        float position = 0;  // seconds into the clip
        bool playing = false;
        float fadeOutSeconds = 0;  // of the stop in progress, 0 when none
    };
    struct MusicState {
        std::string name;
        float volume = 0;
        bool loop = false;
        float fadeInSeconds = 0;
        float fadeOutSeconds = 0;
        bool playing = false;
    };

    static constexpr std::size_t kMaxPlayRecords = 1024;

    std::string_view Name() const override { return "null"; }

    AudioClipId LoadClip(std::string_view name, std::string_view wavBytes,
                         std::string* error = nullptr) override;
    void UnloadClip(AudioClipId clip) override;
    bool HasClip(AudioClipId clip) const override { return clips_.contains(clip); }
    float ClipLength(AudioClipId clip) const override;

    AudioVoiceId Play(AudioClipId clip, const AudioPlayParams& params,
                      std::string* error = nullptr) override;
    void Stop(AudioVoiceId voice, float fadeOutSeconds = 0) override;
    void StopAll() override;
    bool IsPlaying(AudioVoiceId voice) const override;
    void SetVolume(AudioVoiceId voice, float volume) override;
    void SetPan(AudioVoiceId voice, float pan) override;

    void PauseAll() override { paused_ = true; }
    void ResumeAll() override { paused_ = false; }
    bool IsPaused() const override { return paused_; }

    bool PlayMusic(std::string_view name, std::string_view bytes, float volume, bool loop,
                   float fadeInSeconds, std::string* error = nullptr) override;
    void StopMusic(float fadeOutSeconds = 0) override;
    void SetMusicVolume(float volume) override { music_.volume = volume; }
    bool IsMusicPlaying() const override { return music_.playing; }

    void Update(float realDeltaSeconds) override;

    const std::deque<PlayRecord>& Plays() const { return plays_; }
    std::optional<VoiceState> FindVoice(AudioVoiceId voice) const;
    std::size_t PlayingCount() const;
    const MusicState& Music() const { return music_; }
    std::size_t ClipCount() const { return clips_.size(); }

private:
    struct Clip {
        std::string name;
        float seconds = 0;
    };
    struct Voice {
        AudioClipId clip = 0;
        VoiceState state;
        float fadeInElapsed = 0;
        float fadeOutElapsed = 0;
    };
    void Advance(Voice& voice, float dt) const;
    static float Gain(const Voice& voice);

    std::map<AudioClipId, Clip> clips_;
    std::map<AudioVoiceId, Voice> voices_;
    std::deque<PlayRecord> plays_;
    MusicState music_;
    float musicFadeOutElapsed_ = 0;
    AudioClipId nextClip_ = 1;
    AudioVoiceId nextVoice_ = 1;
    bool paused_ = false;
};

}  // namespace Engine
