// The device backend: SDL_mixer chunks on mixer channels, one Mix_Music track.
// A WAV clip is held decoded; an MP3 clip (music, tens of seconds) is held as
// its bytes and streamed through the music track when it plays at its own
// pitch, since decoded it would take ten times the room (a 32 s track, 5.6 MiB).
// The mixer is loaded, and the device opened, once the first frame is drawn
// and on a thread of their own (see SdlMixerLibrary.h and OpeningAudioBackend.h).
#include "engine/audio/AudioBackend.h"
#include "engine/audio/OpeningAudioBackend.h"
#include "engine/audio/SdlMixerLibrary.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <fmt/core.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

namespace Engine {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkSize = 1024;
constexpr int kInitialMixChannels = 32;
constexpr int kMaxMixChannels = 256;

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

int ToMixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

int ToMilliseconds(float seconds) {
    return static_cast<int>(std::lround(std::max(seconds, 0.f) * 1000.f));
}

// The mixer's calls. A backend is made only once they are loaded, and every
// chunk and track comes from a backend, so none of their users sees none.
const SdlMixer::Calls& Mix() {
    return *SdlMixer::Load();
}

SDL_RWops* ReadOnlyMemory(std::string_view bytes) {
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const { Mix().FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

struct MusicDeleter {
    void operator()(Mix_Music* music) const { Mix().FreeMusic(music); }
};
using MusicPtr = std::unique_ptr<Mix_Music, MusicDeleter>;

// A chunk made for one play: a clip started part-way in, or resampled for a
// pitch. It owns its samples (or aliases the clip's when only the start moved).
struct PlayChunk {
    std::vector<Uint8> samples;
    ChunkPtr chunk;
};

// SDL_mixer has one device per process: taken when a backend is asked for
// and given back when its device closes or does not open. Only the thread
// that asks for backends reads or writes it.
bool s_DeviceTaken = false;

class SdlMixerAudioBackend final : public AudioBackend {
public:
    SdlMixerAudioBackend(int frequency, Uint16 format, int channels)
        : frequency_(frequency), format_(format), channels_(channels) {
        Mix().AllocateChannels(kInitialMixChannels);
        channelState_.resize(kInitialMixChannels);
    }

    ~SdlMixerAudioBackend() override {
        Mix().HaltChannel(-1);
        Mix().HaltMusic();
        channelState_.clear();
        music_.reset();  // before the clips: a streamed one reads their bytes
        clips_.clear();
        Mix().CloseAudio();
        Mix().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // When audio was all of SDL in use, let SDL free its own state too.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
        s_DeviceTaken = false;
    }

    std::string_view Name() const override { return "SDL_mixer"; }

    AudioClipId LoadClip(std::string_view name, std::string_view wavBytes,
                         std::string* error) override {
        if (wavBytes.empty() || wavBytes.size() > INT_MAX) {
            SetError(error, "no data");
            return 0;
        }
        Clip clip;
        clip.name = std::string(name);
        float streamedSeconds = 0;
        if (ReadMp3Seconds(wavBytes, streamedSeconds)) {
            if (!OpenStream(wavBytes, error))
                return 0;
            clip.streamed = std::string(wavBytes);
            clip.streamedSeconds = streamedSeconds;
        } else {
            clip.chunk = Decode(wavBytes, error);
            if (!clip.chunk)
                return 0;
        }
        const AudioClipId id = nextClip_++;
        clips_[id] = std::move(clip);
        return id;
    }

    void UnloadClip(AudioClipId clip) override {
        if (streamClip_ == clip)
            HaltStream();
        for (std::size_t channel = 0; channel < channelState_.size(); ++channel) {
            if (channelState_[channel].clip == clip) {
                Mix().HaltChannel(static_cast<int>(channel));
                channelState_[channel] = {};
            }
        }
        clips_.erase(clip);
    }

    bool HasClip(AudioClipId clip) const override { return clips_.contains(clip); }

    float ClipLength(AudioClipId clip) const override {
        const auto it = clips_.find(clip);
        if (it == clips_.end())
            return 0;
        if (!it->second.chunk)
            return it->second.streamedSeconds;
        const Uint32 wholeFrames = it->second.chunk->alen / static_cast<Uint32>(FrameBytes());
        return static_cast<float>(wholeFrames) / static_cast<float>(frequency_);
    }

    AudioVoiceId Play(AudioClipId clip, const AudioPlayParams& params,
                      std::string* error) override {
        const auto it = clips_.find(clip);
        if (it == clips_.end()) {
            SetError(error, "unknown clip");
            return 0;
        }
        if (!it->second.streamed.empty() && !IsPitched(params))
            return PlayStreamed(clip, it->second, params, error);
        if (!it->second.chunk)
            it->second.chunk = Decode(it->second.streamed, error);
        if (!it->second.chunk)
            return 0;
        const int channel = FreeChannel();
        if (channel < 0) {
            SetError(error, "no free mixer channel");
            return 0;
        }
        std::unique_ptr<PlayChunk> own = MakePlayChunk(*it->second.chunk, params);
        Mix_Chunk* const chunk = own ? own->chunk.get() : it->second.chunk.get();
        if (chunk == nullptr || chunk->alen == 0) {
            SetError(error, "the start time is past the end of the clip");
            return 0;
        }

        Mix().Volume(channel, ToMixVolume(params.volume));
        ApplyPan(channel, params.pan);
        const int loops = params.loop ? -1 : 0;
        const int started =
            params.fadeInSeconds > 0
                ? Mix().FadeInChannel(channel, chunk, loops, ToMilliseconds(params.fadeInSeconds))
                : Mix().PlayChannel(channel, chunk, loops);
        if (started < 0) {
            SetError(error, Mix_GetError());
            return 0;
        }
        const AudioVoiceId voice = nextVoice_++;
        voiceChannels_.erase(channelState_[channel].voice);
        channelState_[channel] = ChannelState{voice, clip, std::move(own)};
        voiceChannels_[voice] = channel;
        return voice;
    }

    void Stop(AudioVoiceId voice, float fadeOutSeconds) override {
        if (voice != 0 && voice == streamVoice_) {
            StopMusic(fadeOutSeconds);
            return;
        }
        const int channel = ChannelOf(voice);
        if (channel < 0)
            return;
        if (fadeOutSeconds > 0)
            Mix().FadeOutChannel(channel, ToMilliseconds(fadeOutSeconds));
        else
            Mix().HaltChannel(channel);
    }

    void StopAll() override {
        Mix().HaltChannel(-1);
        if (streamVoice_ != 0)
            HaltStream();
    }

    bool IsPlaying(AudioVoiceId voice) const override {
        if (voice != 0 && voice == streamVoice_)
            return Mix().PlayingMusic() != 0;
        const int channel = ChannelOf(voice);
        return channel >= 0 && Mix().Playing(channel) != 0;
    }

    void SetVolume(AudioVoiceId voice, float volume) override {
        if (voice != 0 && voice == streamVoice_) {
            Mix().VolumeMusic(ToMixVolume(volume));
            return;
        }
        const int channel = ChannelOf(voice);
        if (channel >= 0)
            Mix().Volume(channel, ToMixVolume(volume));
    }

    // The music track has no pan of its own; a streamed clip plays centred.
    void SetPan(AudioVoiceId voice, float pan) override {
        const int channel = ChannelOf(voice);
        if (channel >= 0)
            ApplyPan(channel, pan);
    }

    void PauseAll() override {
        Mix().Pause(-1);
        Mix().PauseMusic();
        paused_ = true;
    }
    void ResumeAll() override {
        Mix().Resume(-1);
        Mix().ResumeMusic();
        paused_ = false;
    }
    bool IsPaused() const override { return paused_; }

    bool PlayMusic(std::string_view name, std::string_view bytes, float volume, bool loop,
                   float fadeInSeconds, std::string* error) override {
        if (bytes.empty() || bytes.size() > INT_MAX) {
            SetError(error, "no data");
            return false;
        }
        // The stream reads its bytes while it plays, so they live beside it.
        std::string ownBytes(bytes);
        MusicPtr music(Mix().LoadMUS_RW(ReadOnlyMemory(ownBytes), 1));
        if (!music) {
            SetError(error, fmt::format("can not decode music '{}': {}", name, Mix_GetError()));
            return false;
        }
        HaltStream();
        music_ = std::move(music);
        musicBytes_ = std::move(ownBytes);
        Mix().VolumeMusic(ToMixVolume(volume));
        const int loops = loop ? -1 : 1;
        const int started = fadeInSeconds > 0 ? Mix().FadeInMusic(music_.get(), loops,
                                                                  ToMilliseconds(fadeInSeconds))
                                              : Mix().PlayMusic(music_.get(), loops);
        if (started < 0) {
            SetError(error, Mix_GetError());
            return false;
        }
        return true;
    }

    void StopMusic(float fadeOutSeconds) override {
        if (fadeOutSeconds > 0)
            Mix().FadeOutMusic(ToMilliseconds(fadeOutSeconds));
        else
            Mix().HaltMusic();
    }

    void SetMusicVolume(float volume) override { Mix().VolumeMusic(ToMixVolume(volume)); }
    bool IsMusicPlaying() const override { return Mix().PlayingMusic() != 0; }

    void Update(float /*realDeltaSeconds*/) override {}

private:
    struct Clip {
        std::string name;
        ChunkPtr chunk;  // none for a streamed clip until it plays at another pitch
        std::string streamed;
        float streamedSeconds = 0;
    };
    struct ChannelState {
        AudioVoiceId voice = 0;
        AudioClipId clip = 0;
        std::unique_ptr<PlayChunk> own;
    };

    static bool IsPitched(const AudioPlayParams& params) {
        return params.pitch > 0 && std::fabs(params.pitch - 1.f) > 1e-3f;
    }

    static ChunkPtr Decode(std::string_view bytes, std::string* error) {
        // The source is closed here: SDL_mixer leaks it on some decode failures.
        SDL_RWops* const source = ReadOnlyMemory(bytes);
        ChunkPtr chunk(Mix().LoadWAV_RW(source, 0));
        SDL_RWclose(source);
        if (!chunk)
            SetError(error, Mix_GetError());
        return chunk;
    }

    // Whether the music track can play the bytes, found when the clip loads
    // rather than when it first plays.
    static bool OpenStream(std::string_view bytes, std::string* error) {
        if (MusicPtr(Mix().LoadMUS_RW(ReadOnlyMemory(bytes), 1)))
            return true;
        SetError(error, Mix_GetError());
        return false;
    }

    AudioVoiceId PlayStreamed(AudioClipId id, const Clip& clip, const AudioPlayParams& params,
                              std::string* error) {
        if (params.time >= clip.streamedSeconds && clip.streamedSeconds > 0) {
            SetError(error, "the start time is past the end of the clip");
            return 0;
        }
        MusicPtr music(Mix().LoadMUS_RW(ReadOnlyMemory(clip.streamed), 1));
        if (!music) {
            SetError(error, Mix_GetError());
            return 0;
        }
        HaltStream();
        Mix().VolumeMusic(ToMixVolume(params.volume));
        const int loops = params.loop ? -1 : 1;
        if (Mix().FadeInMusicPos(music.get(), loops, ToMilliseconds(params.fadeInSeconds),
                                 std::max(params.time, 0.f)) < 0) {
            SetError(error, Mix_GetError());
            return 0;
        }
        music_ = std::move(music);
        musicBytes_.clear();  // the stream reads the clip's own bytes
        streamClip_ = id;
        streamVoice_ = nextVoice_++;
        return streamVoice_;
    }

    // Stops the music track, whichever voice or track plays on it.
    void HaltStream() {
        Mix().HaltMusic();
        music_.reset();
        streamClip_ = 0;
        streamVoice_ = 0;
    }

    int FrameBytes() const { return static_cast<int>(SDL_AUDIO_BITSIZE(format_) / 8) * channels_; }

    int ChannelOf(AudioVoiceId voice) const {
        const auto it = voiceChannels_.find(voice);
        if (it == voiceChannels_.end())
            return -1;
        return channelState_[static_cast<std::size_t>(it->second)].voice == voice ? it->second : -1;
    }

    int FreeChannel() {
        for (std::size_t channel = 0; channel < channelState_.size(); ++channel) {
            if (Mix().Playing(static_cast<int>(channel)) == 0)
                return static_cast<int>(channel);
        }
        const int count = static_cast<int>(channelState_.size());
        if (count >= kMaxMixChannels)
            return -1;
        Mix().AllocateChannels(std::min(count * 2, kMaxMixChannels));
        channelState_.resize(static_cast<std::size_t>(Mix().AllocateChannels(-1)));
        return count;
    }

    static void ApplyPan(int channel, float pan) {
        const float p = std::clamp(pan, -1.f, 1.f);
        const auto left = static_cast<Uint8>(std::lround(255.f * (p > 0 ? 1.f - p : 1.f)));
        const auto right = static_cast<Uint8>(std::lround(255.f * (p < 0 ? 1.f + p : 1.f)));
        Mix().SetPanning(channel, left, right);  // 255/255 removes the effect
    }

    // None when the clip plays as it is.
    std::unique_ptr<PlayChunk> MakePlayChunk(const Mix_Chunk& clip,
                                             const AudioPlayParams& params) const {
        const bool pitched = IsPitched(params);
        if (params.time <= 0 && !pitched)
            return nullptr;
        const auto frameBytes = static_cast<Uint32>(FrameBytes());
        const auto startFrame =
            static_cast<Uint32>(std::max(params.time, 0.f) * static_cast<float>(frequency_));
        const Uint32 offset =
            std::min(startFrame * frameBytes, clip.alen / frameBytes * frameBytes);
        auto own = std::make_unique<PlayChunk>();
        const Uint8* const start = clip.abuf + offset;
        const Uint32 length = clip.alen - offset;
        if (pitched && length > 0) {
            // Read the samples as if recorded at a rate `pitch` times the
            // device's and convert them to the device's rate.
            SDL_AudioCVT cvt;
            const int sourceRate =
                static_cast<int>(std::lround(static_cast<float>(frequency_) * params.pitch));
            if (SDL_BuildAudioCVT(&cvt, format_, static_cast<Uint8>(channels_), sourceRate, format_,
                                  static_cast<Uint8>(channels_), frequency_) > 0) {
                own->samples.resize(static_cast<std::size_t>(length) *
                                    static_cast<std::size_t>(cvt.len_mult));
                std::copy(start, start + length, own->samples.begin());
                cvt.buf = own->samples.data();
                cvt.len = static_cast<int>(length);
                if (SDL_ConvertAudio(&cvt) == 0) {
                    own->samples.resize(static_cast<std::size_t>(cvt.len_cvt) / frameBytes *
                                        frameBytes);
                    own->chunk.reset(Mix().QuickLoad_RAW(own->samples.data(),
                                                         static_cast<Uint32>(own->samples.size())));
                    return own;
                }
            }
            Log::Warning(fmt::format("Can not change the pitch of a sound to {}: {}", params.pitch,
                                     SDL_GetError()));
            own->samples.clear();
        }
        if (length == 0)
            return own;  // nothing left to play
        own->chunk.reset(Mix().QuickLoad_RAW(const_cast<Uint8*>(start), length));
        if (own->chunk)
            own->chunk->volume = clip.volume;
        return own;
    }

    int frequency_;
    Uint16 format_;
    int channels_;
    std::map<AudioClipId, Clip> clips_;
    std::vector<ChannelState> channelState_;
    std::unordered_map<AudioVoiceId, int> voiceChannels_;
    MusicPtr music_;
    std::string musicBytes_;
    // The clip streamed on the music track and its voice; none while the
    // track is free or plays a PlayMusic track.
    AudioClipId streamClip_ = 0;
    AudioVoiceId streamVoice_ = 0;
    AudioClipId nextClip_ = 1;
    AudioVoiceId nextVoice_ = 1;
    bool paused_ = false;
};

// Gives back what CreateSdlMixerAudioBackend took for a device that never
// opened. SDL's audio subsystem is started and stopped on the thread that
// asks for backends: SDL counts its subsystems' users without a lock.
void GiveBackDevice() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s_DeviceTaken = false;
}

// Loads the mixer and opens the device, on whichever thread opens it.
OpeningAudioBackend::Opened OpenDevice() {
    const auto failed = [](std::string why) {
        return OpeningAudioBackend::Opened{CreateNullAudioBackend(), [why = std::move(why)] {
                                               Log::Warning(why);
                                               GiveBackDevice();
                                           }};
    };
    std::string error;
    if (SdlMixer::Load(&error) == nullptr)
        return failed(fmt::format("No audio mixer ({}); sound plays on the null backend.", error));
    Mix().Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix().OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, kChunkSize) != 0) {
        std::string why =
            fmt::format("No audio device ({}); sound plays on the null backend.", Mix_GetError());
        Mix().Quit();
        return failed(std::move(why));
    }
    int frequency = kFrequency;
    Uint16 format = AUDIO_S16SYS;
    int channels = kChannels;
    Mix().QuerySpec(&frequency, &format, &channels);
    return {
        std::make_unique<SdlMixerAudioBackend>(frequency, format, channels), [frequency, channels] {
            Log::Info(fmt::format("Audio device open: {} Hz, {} channels.", frequency, channels));
        }};
}

}  // namespace

std::unique_ptr<AudioBackend> CreateSdlMixerAudioBackend() {
    if (s_DeviceTaken) {
        Log::Warning("The audio device is already open; this backend plays on the null backend.");
        return CreateNullAudioBackend();
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(
            fmt::format("No audio device ({}); sound plays on the null backend.", SDL_GetError()));
        return CreateNullAudioBackend();
    }
    s_DeviceTaken = true;
    return std::make_unique<OpeningAudioBackend>(OpenDevice, GiveBackDevice);
}

}  // namespace Engine
