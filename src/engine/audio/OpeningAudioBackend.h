#pragma once
// A backend whose device opens after start-up has shown its first frame, so
// that loading the mixer and opening the device (tens of milliseconds, more
// with a sound server) stay off the path to it.
//
// The opening starts on a thread of its own at the second Update: the first
// comes in the frame being drawn first, and loading libraries then would hold
// up that frame's first GL calls, whose entry points the GL dispatch looks up
// under the same loader lock. A call that makes something (a clip, a voice,
// music) or sets what lasts (pause, music volume) waits for the device, and
// opens it on the spot when the opening has not started. Until such a call
// there is nothing to ask about or stop, so the rest answer as a device with
// nothing in it would (not playing, no clip, length 0) without waiting.

#include "engine/audio/AudioBackend.h"

#include <functional>
#include <future>
#include <memory>

namespace Engine {

class OpeningAudioBackend final : public AudioBackend {
public:
    struct Opened {
        std::unique_ptr<AudioBackend> backend;  // the null backend when the device did not open
        // Runs on the thread that takes the backend: what must not run on the
        // opening thread (log lines, whose listeners belong to the game's
        // thread; giving back what a failed open held).
        std::function<void()> whenTaken;
    };

    // `open` makes the device and runs once, on whichever thread opens it;
    // `abandon` runs instead, on the owner's thread, when the backend goes
    // before the opening has started.
    OpeningAudioBackend(std::function<Opened()> open, std::function<void()> abandon);
    // Waits for an opening under way to end.
    ~OpeningAudioBackend() override;
    OpeningAudioBackend(const OpeningAudioBackend&) = delete;
    OpeningAudioBackend& operator=(const OpeningAudioBackend&) = delete;

    // Whether the opening has started (and maybe ended); no waiting.
    bool OpeningStarted() const { return !open_; }
    // Whether the device has been taken; no waiting.
    bool IsOpen() const { return device_ != nullptr; }

    std::string_view Name() const override;
    AudioClipId LoadClip(std::string_view name, std::string_view wavBytes,
                         std::string* error = nullptr) override;
    void UnloadClip(AudioClipId clip) override;
    bool HasClip(AudioClipId clip) const override;
    float ClipLength(AudioClipId clip) const override;
    AudioVoiceId Play(AudioClipId clip, const AudioPlayParams& params,
                      std::string* error = nullptr) override;
    void Stop(AudioVoiceId voice, float fadeOutSeconds = 0) override;
    void StopAll() override;
    bool IsPlaying(AudioVoiceId voice) const override;
    void SetVolume(AudioVoiceId voice, float volume) override;
    void SetPan(AudioVoiceId voice, float pan) override;
    void PauseAll() override;
    void ResumeAll() override;
    bool IsPaused() const override;
    bool PlayMusic(std::string_view name, std::string_view bytes, float volume, bool loop,
                   float fadeInSeconds, std::string* error = nullptr) override;
    void StopMusic(float fadeOutSeconds = 0) override;
    void SetMusicVolume(float volume) override;
    bool IsMusicPlaying() const override;
    void Update(float realDeltaSeconds) override;

private:
    // The device, waited for or opened on the spot.
    AudioBackend& Device() const;
    // The device if it is open by now, else none.
    AudioBackend* DeviceIfOpen() const;
    void Adopt(Opened opened) const;

    mutable std::function<Opened()> open_;
    std::function<void()> abandon_;
    mutable std::future<Opened> opening_;
    mutable std::unique_ptr<AudioBackend> device_;
    int updates_ = 0;
};

}  // namespace Engine
