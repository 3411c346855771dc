/*
 * Forwards the backend calls to a device that is made later. The state moves one way: open_ holds
 * the function until the opening starts, opening_ holds the pending result when a thread runs it,
 * and device_ holds the backend once taken. Calls that need a device go through Device(), which
 * may block; the others go through DeviceIfOpen(), which only polls. Both finish in Adopt on the
 * caller's thread. There is no lock around these members, so calls must come from one thread; only
 * the open function runs elsewhere.
 */
#include "engine/audio/OpeningAudioBackend.h"

#include <chrono>
#include <utility>

namespace Engine {

// open must hold a function, since an empty one reads as an opening already started.
OpeningAudioBackend::OpeningAudioBackend(std::function<Opened()> open,
                                         std::function<void()> abandon)
    : open_(std::move(open)), abandon_(std::move(abandon)) {}

OpeningAudioBackend::~OpeningAudioBackend() {
    if (open_) {
        if (abandon_)
            abandon_();
        return;
    }
    // Takes a result nobody has asked for yet, so that its whenTaken still runs and the backend is
    // destroyed on this thread.
    Device();
    device_.reset();
}

AudioBackend& OpeningAudioBackend::Device() const {
    if (device_)
        return *device_;
    // The exchange empties open_ before the function runs, so it can not be started a second time.
    if (open_)
        Adopt(std::exchange(open_, nullptr)());
    else
        Adopt(opening_.get());
    return *device_;
}

AudioBackend* OpeningAudioBackend::DeviceIfOpen() const {
    // valid() is false before the opening thread starts and again after get(), and an invalid
    // future must not be waited on. The zero wait only asks whether the result is there.
    if (!device_ && opening_.valid() &&
        opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        Adopt(opening_.get());
    return device_.get();
}

// Const because queries such as HasClip may be the call that takes the device. The null fallback
// means device_ is set from here on, which Device() relies on, and it is set before whenTaken
// runs.
void OpeningAudioBackend::Adopt(Opened opened) const {
    device_ = opened.backend ? std::move(opened.backend) : CreateNullAudioBackend();
    if (opened.whenTaken)
        opened.whenTaken();
}

// Has to wait, since only the opening decides whether this is the device's name or the null
// backend's.
std::string_view OpeningAudioBackend::Name() const {
    return Device().Name();
}

AudioClipId OpeningAudioBackend::LoadClip(std::string_view name, std::string_view wavBytes,
                                          std::string* error) {
    return Device().LoadClip(name, wavBytes, error);
}

void OpeningAudioBackend::UnloadClip(AudioClipId clip) {
    if (AudioBackend* device = DeviceIfOpen())
        device->UnloadClip(clip);
}

bool OpeningAudioBackend::HasClip(AudioClipId clip) const {
    const AudioBackend* device = DeviceIfOpen();
    return device != nullptr && device->HasClip(clip);
}

float OpeningAudioBackend::ClipLength(AudioClipId clip) const {
    const AudioBackend* device = DeviceIfOpen();
    return device != nullptr ? device->ClipLength(clip) : 0.f;
}

AudioVoiceId OpeningAudioBackend::Play(AudioClipId clip, const AudioPlayParams& params,
                                       std::string* error) {
    return Device().Play(clip, params, error);
}

void OpeningAudioBackend::Stop(AudioVoiceId voice, float fadeOutSeconds) {
    if (AudioBackend* device = DeviceIfOpen())
        device->Stop(voice, fadeOutSeconds);
}

void OpeningAudioBackend::StopAll() {
    if (AudioBackend* device = DeviceIfOpen())
        device->StopAll();
}

bool OpeningAudioBackend::IsPlaying(AudioVoiceId voice) const {
    const AudioBackend* device = DeviceIfOpen();
    return device != nullptr && device->IsPlaying(voice);
}

void OpeningAudioBackend::SetVolume(AudioVoiceId voice, float volume) {
    if (AudioBackend* device = DeviceIfOpen())
        device->SetVolume(voice, volume);
}

void OpeningAudioBackend::SetPan(AudioVoiceId voice, float pan) {
    if (AudioBackend* device = DeviceIfOpen())
        device->SetPan(voice, pan);
}

// The pause is kept in the device alone, so there must be one to hold it. That is also why
// IsPaused can answer false while there is none.
void OpeningAudioBackend::PauseAll() {
    Device().PauseAll();
}

void OpeningAudioBackend::ResumeAll() {
    Device().ResumeAll();
}

bool OpeningAudioBackend::IsPaused() const {
    const AudioBackend* device = DeviceIfOpen();
    return device != nullptr && device->IsPaused();
}

bool OpeningAudioBackend::PlayMusic(std::string_view name, std::string_view bytes, float volume,
                                    bool loop, float fadeInSeconds, std::string* error) {
    return Device().PlayMusic(name, bytes, volume, loop, fadeInSeconds, error);
}

void OpeningAudioBackend::StopMusic(float fadeOutSeconds) {
    if (AudioBackend* device = DeviceIfOpen())
        device->StopMusic(fadeOutSeconds);
}

void OpeningAudioBackend::SetMusicVolume(float volume) {
    Device().SetMusicVolume(volume);
}

bool OpeningAudioBackend::IsMusicPlaying() const {
    const AudioBackend* device = DeviceIfOpen();
    return device != nullptr && device->IsMusicPlaying();
}

void OpeningAudioBackend::Update(float realDeltaSeconds) {
    constexpr int kUpdatesBeforeOpening = 1;
    // The first call counts to 1 and does nothing more; the second reaches 2 and starts the
    // thread. If Device() got there first, open_ is empty and no thread is started.
    if (open_ && ++updates_ > kUpdatesBeforeOpening)
        opening_ = std::async(std::launch::async, std::exchange(open_, nullptr));
    if (AudioBackend* device = DeviceIfOpen())
        device->Update(realDeltaSeconds);
}

}  // namespace Engine
