/*
 * Simulates playback from nothing but clip lengths and the time passed to Update. LoadClip keeps a
 * name and a length, Play copies the name into a new voice, and Update moves the voices on through
 * Advance, which finds the length again by clip id and works out the gain. The other calls edit a
 * voice's state in place, so queries see the change before the next Update. While paused, Update
 * does nothing, so positions and fades stand still. Clip and voice ids count up from 1, which
 * leaves 0 to mean failure.
 */
#include "engine/audio/NullAudioBackend.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace Engine {
namespace {

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

}  // namespace

AudioClipId NullAudioBackend::LoadClip(std::string_view name, std::string_view wavBytes,
                                       std::string* error) {
    float seconds = 0;
    if (!ReadClipSeconds(wavBytes, seconds, error))
        return 0;
    const AudioClipId id = nextClip_++;
    clips_[id] = Clip{std::string(name), seconds};
    return id;
}

// Voices of the clip are only marked as ended, so FindVoice can still report them. The next Update
// that runs removes them before advancing the rest, so none is advanced with its clip gone.
void NullAudioBackend::UnloadClip(AudioClipId clip) {
    for (auto& [id, voice] : voices_) {
        if (voice.clip == clip)
            voice.state.playing = false;
    }
    clips_.erase(clip);
}

float NullAudioBackend::ClipLength(AudioClipId clip) const {
    const auto it = clips_.find(clip);
    return it == clips_.end() ? 0.f : it->second.seconds;
}

AudioVoiceId NullAudioBackend::Play(AudioClipId clip, const AudioPlayParams& params,
                                    std::string* error) {
    const auto it = clips_.find(clip);
    if (it == clips_.end()) {
        SetError(error, "unknown clip");
        return 0;
    }
    const AudioVoiceId id = nextVoice_++;
    Voice voice;
    voice.clip = clip;
    voice.state.clipName = it->second.name;
    voice.state.params = params;
    voice.state.volume = params.volume;
    voice.state.pan = params.pan;
    // A start outside the clip is pulled to its nearest end. Time 5 in a 3 s clip gives position
    // 3: a one-shot voice is then over at once, though it still gets an id and a play record,
    // while a looping one wraps in Advance.
    voice.state.position = std::clamp(params.time, 0.f, it->second.seconds);
    voice.state.playing = params.loop || voice.state.position < it->second.seconds;
    // Needs the volume and params set above. With a fade-in the gain starts at 0, as no time has
    // elapsed.
    voice.state.gain = Gain(voice);
    voices_[id] = voice;

    plays_.push_back({id, it->second.name, params});
    // One record is added per play, so dropping one is enough to hold the limit; the oldest goes
    // first.
    if (plays_.size() > kMaxPlayRecords)
        plays_.pop_front();
    return id;
}

void NullAudioBackend::Stop(AudioVoiceId voice, float fadeOutSeconds) {
    const auto it = voices_.find(voice);
    if (it == voices_.end() || !it->second.state.playing)
        return;
    if (fadeOutSeconds <= 0) {
        it->second.state.playing = false;
        it->second.state.gain = 0;
        return;
    }
    // The voice goes on playing; Advance ends it once the elapsed time reaches this length.
    it->second.state.fadeOutSeconds = fadeOutSeconds;
    it->second.fadeOutElapsed = 0;
}

// Ends the voices only; the music track is left as it is.
void NullAudioBackend::StopAll() {
    for (auto& [id, voice] : voices_)
        voice.state.playing = false;
}

bool NullAudioBackend::IsPlaying(AudioVoiceId voice) const {
    const auto it = voices_.find(voice);
    return it != voices_.end() && it->second.state.playing;
}

void NullAudioBackend::SetVolume(AudioVoiceId voice, float volume) {
    const auto it = voices_.find(voice);
    if (it == voices_.end())
        return;
    it->second.state.volume = volume;
    // Worked out anew rather than set to the volume, so that a fade in progress still applies.
    it->second.state.gain = Gain(it->second);
}

void NullAudioBackend::SetPan(AudioVoiceId voice, float pan) {
    const auto it = voices_.find(voice);
    if (it != voices_.end())
        it->second.state.pan = std::clamp(pan, -1.f, 1.f);
}

bool NullAudioBackend::PlayMusic(std::string_view name, std::string_view bytes, float volume,
                                 bool loop, float fadeInSeconds, std::string* error) {
    float seconds = 0;
    // Read before music_ is touched, so data that can not be read leaves the current track
    // playing.
    if (!ReadClipSeconds(bytes, seconds, error))
        return false;
    // Replacing the whole state also cancels a fade-out in progress. Its elapsed time may stay
    // behind, as StopMusic resets it before the next fade.
    music_ = MusicState{std::string(name), volume, loop, fadeInSeconds, 0, true};
    return true;
}

void NullAudioBackend::StopMusic(float fadeOutSeconds) {
    if (!music_.playing)
        return;
    if (fadeOutSeconds <= 0) {
        music_.playing = false;
        return;
    }
    music_.fadeOutSeconds = fadeOutSeconds;
    musicFadeOutElapsed_ = 0;
}

void NullAudioBackend::Update(float realDeltaSeconds) {
    if (paused_ || realDeltaSeconds <= 0)
        return;
    // Done before advancing, so a voice that ends in this call can still be looked up until the
    // next one.
    std::erase_if(voices_, [](const auto& entry) { return !entry.second.state.playing; });
    for (auto& [id, voice] : voices_)
        Advance(voice, realDeltaSeconds);
    if (music_.playing && music_.fadeOutSeconds > 0) {
        musicFadeOutElapsed_ += realDeltaSeconds;
        if (musicFadeOutElapsed_ >= music_.fadeOutSeconds)
            music_.playing = false;
    }
}

void NullAudioBackend::Advance(Voice& voice, float dt) const {
    VoiceState& state = voice.state;
    const float length = ClipLength(voice.clip);
    // Pitch scales the position but not the fades below: at pitch 2 a step of 0.5 s moves the
    // position by 1 s and the fades by 0.5 s. A negative pitch counts as 0.
    state.position += dt * std::max(state.params.pitch, 0.f);
    // Subtracting keeps the overshoot: 3.2 s in a 3 s clip becomes 0.2 s. The loop covers steps
    // longer than the clip, and the length check keeps an empty clip from looping forever; it ends
    // below instead.
    if (state.params.loop && length > 0) {
        while (state.position >= length)
            state.position -= length;
    } else if (state.position >= length) {
        state.position = length;
        state.playing = false;
    }
    voice.fadeInElapsed += dt;
    if (state.fadeOutSeconds > 0) {
        voice.fadeOutElapsed += dt;
        if (voice.fadeOutElapsed >= state.fadeOutSeconds)
            state.playing = false;
    }
    state.gain = state.playing ? Gain(voice) : 0.f;
}

// The fades multiply: volume 0.8, halfway through a fade-in and a quarter through a fade-out,
// gives 0.8 * 0.5 * 0.75 = 0.3. A length of 0 means no fade and is never divided by.
float NullAudioBackend::Gain(const Voice& voice) {
    const VoiceState& state = voice.state;
    float gain = state.volume;
    if (state.params.fadeInSeconds > 0)
        gain *= std::min(voice.fadeInElapsed / state.params.fadeInSeconds, 1.f);
    if (state.fadeOutSeconds > 0)
        gain *= std::max(1.f - voice.fadeOutElapsed / state.fadeOutSeconds, 0.f);
    return gain;
}

// Returns a copy, which stays valid after Update has dropped the voice.
std::optional<NullAudioBackend::VoiceState> NullAudioBackend::FindVoice(AudioVoiceId voice) const {
    const auto it = voices_.find(voice);
    if (it == voices_.end())
        return std::nullopt;
    return it->second.state;
}

std::size_t NullAudioBackend::PlayingCount() const {
    return static_cast<std::size_t>(
        std::count_if(voices_.begin(), voices_.end(),
                      [](const auto& entry) { return entry.second.state.playing; }));
}

std::unique_ptr<AudioBackend> CreateNullAudioBackend() {
    return std::make_unique<NullAudioBackend>();
}

}  // namespace Engine
