#pragma once
// The engine's audio: clips decoded from WAV bytes, voices that play a clip
// with volume, pitch, pan, loop and a start time, stops with a fade-out, and
// one music track with fades. Two backends: SDL_mixer for windowed runs and a
// null backend that plays nothing but keeps the state a real one would, for
// headless runs and tests.
//
//   auto audio = Engine::CreateSdlMixerAudioBackend();   // null when there is no device
//   const Engine::AudioClipId clip = audio->LoadClip("Hit.wav", bytes);
//   const Engine::AudioVoiceId voice = audio->Play(clip, {.volume = 0.5f, .loop = true});
//   audio->Stop(voice, 1.0f);

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

// Small value ids; zero means none.
using AudioClipId = std::uint32_t;
using AudioVoiceId = std::uint32_t;

struct AudioPlayParams {
    float volume = 1;  // 0..1
    float pitch = 1;   // playback rate; 2 is an octave up
    bool loop = false;
    float pan = 0;            // -1 left, 0 centre, 1 right
    float time = 0;           // seconds into the clip where playing starts
    float fadeInSeconds = 0;  // ramp from silence up to `volume`
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // "SDL_mixer" or "null".
    virtual std::string_view Name() const = 0;

    // Decodes a clip; none (with the reason in `error`) for data that is not a
    // playable WAV (or MP3, which music uses).
    virtual AudioClipId LoadClip(std::string_view name, std::string_view wavBytes,
                                 std::string* error = nullptr) = 0;
    // Stops the voices playing it, then frees it.
    virtual void UnloadClip(AudioClipId clip) = 0;
    virtual bool HasClip(AudioClipId clip) const = 0;
    // Length in seconds at pitch 1; 0 for an unknown clip.
    virtual float ClipLength(AudioClipId clip) const = 0;

    // None (with the reason in `error`) when the clip is unknown or no voice is free.
    virtual AudioVoiceId Play(AudioClipId clip, const AudioPlayParams& params,
                              std::string* error = nullptr) = 0;
    // With a fade-out the voice keeps playing, fading, until the time is up.
    virtual void Stop(AudioVoiceId voice, float fadeOutSeconds = 0) = 0;
    virtual void StopAll() = 0;
    // False once the voice has ended, been stopped (and faded) or was never known.
    virtual bool IsPlaying(AudioVoiceId voice) const = 0;
    virtual void SetVolume(AudioVoiceId voice, float volume) = 0;
    virtual void SetPan(AudioVoiceId voice, float pan) = 0;

    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;
    virtual bool IsPaused() const = 0;

    // One streamed music track: a new one replaces the old one.
    virtual bool PlayMusic(std::string_view name, std::string_view bytes, float volume, bool loop,
                           float fadeInSeconds, std::string* error = nullptr) = 0;
    virtual void StopMusic(float fadeOutSeconds = 0) = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual bool IsMusicPlaying() const = 0;

    // Advances fades and the ends of voices on backends that keep their own
    // clock (the null one); a device backend is driven by the device instead.
    virtual void Update(float realDeltaSeconds) = 0;
};

std::unique_ptr<AudioBackend> CreateNullAudioBackend();
// The default audio device through SDL_mixer, opened once the first frame is
// drawn (see OpeningAudioBackend.h); with no mixer or no device it logs why
// and plays on the null backend, so the game goes on in silence.
std::unique_ptr<AudioBackend> CreateSdlMixerAudioBackend();

// What a WAV holds, read without an audio device.
struct WavInfo {
    int frequency = 0;
    int channels = 0;
    int bytesPerSample = 0;
    std::uint32_t dataBytes = 0;
    float Seconds() const;
};
bool ReadWavInfo(std::string_view wavBytes, WavInfo& info, std::string* error = nullptr);
// The length of an MP3 stream, from its frame headers.
bool ReadMp3Seconds(std::string_view mp3Bytes, float& seconds, std::string* error = nullptr);
// The length of a WAV or MP3 clip; false for anything else.
bool ReadClipSeconds(std::string_view bytes, float& seconds, std::string* error = nullptr);

}  // namespace Engine
