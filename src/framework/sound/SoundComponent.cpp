/*
 * Turns play requests into backend voices held by the agents of named groups. A request gets a
 * serial id in StartRequest, waits in loading_ while its asset loads, and then OnSoundLoaded
 * decodes the clip, picks an agent, computes the mix and starts the voice. Serial id 0 marks a
 * free agent, and most loops over agents rely on that. OnFrameUpdate frees agents whose voice has
 * ended and refreshes spatial mixes. Stopping a sound that is still loading moves its id to
 * releaseOnLoad_, which makes the load callback discard the result without an event.
 */
#include "framework/sound/SoundComponent.h"

#include "engine/scene/Document.h"
#include "engine/scene/World.h"
#include "framework/core/Log.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"

#include <fmt/format.h>

#include <algorithm>

namespace Framework {

// There is no default label, so a compiler with switch warnings on can point out an enumerator
// that was added without a name. Values outside the enumeration also end up as "Unknown".
std::string_view PlaySoundErrorCodeName(PlaySoundErrorCode code) {
    switch (code) {
        case PlaySoundErrorCode::SoundGroupNotExist:
            return "SoundGroupNotExist";
        case PlaySoundErrorCode::SoundGroupHasNoAgent:
            return "SoundGroupHasNoAgent";
        case PlaySoundErrorCode::LoadAssetFailure:
            return "LoadAssetFailure";
        case PlaySoundErrorCode::IgnoredDueToLowPriority:
            return "IgnoredDueToLowPriority";
        case PlaySoundErrorCode::SetSoundAssetFailure:
            return "SetSoundAssetFailure";
        case PlaySoundErrorCode::Unknown:
            break;
    }
    return "Unknown";
}

void SoundGroup::SetMute(bool mute) {
    mute_ = mute;
    // Flat sounds are not remixed by OnFrameUpdate, so the change has to be pushed to the playing
    // agents here. ApplyMix skips the free ones.
    for (Agent& agent : agents_)
        owner_->ApplyMix(*this, agent);
}

void SoundGroup::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.f, 1.f);
    for (Agent& agent : agents_)
        owner_->ApplyMix(*this, agent);
}

// Counts occupied agents by serial id without asking the backend, so a sound that has just ended
// still counts until the next OnFrameUpdate frees its agent.
std::size_t SoundGroup::PlayingCount() const {
    return static_cast<std::size_t>(std::count_if(
        agents_.begin(), agents_.end(), [](const Agent& a) { return a.info.serialId != 0; }));
}

// Starting with the null backend lets the other methods use backend_ without a null check;
// SetBackend keeps that rule.
SoundComponent::SoundComponent() : backend_(Engine::CreateNullAudioBackend()) {}

SoundComponent::~SoundComponent() = default;

void SoundComponent::ReadFields(const Engine::DocumentNode& fields) {
    const Engine::DocumentNode groups = fields["soundGroups"];
    for (std::size_t i = 0; i < groups.Size(); ++i) {
        const Engine::DocumentNode group = groups.At(i);
        // The result is ignored: a refused entry is logged by AddSoundGroup and the entries after
        // it are still read. A missing count or volume falls back to 1.
        AddSoundGroup(group.GetString("name"), group.GetInt("agentHelperCount", 1),
                      group.GetBool("avoidBeingReplacedBySamePriority"), group.GetBool("mute"),
                      group.GetFloat("volume", 1));
    }
}

void SoundComponent::OnFrameUpdate() {
    // The backend advances before the agents are checked, so the IsPlaying answers below belong to
    // this frame. Unscaled time keeps sounds independent of the game's time scale.
    backend_->Update(Engine::World::Get().GetTime().unscaledDeltaTime);
    for (const auto& group : groups_) {
        for (SoundGroup::Agent& agent : group->agents_) {
            if (agent.info.serialId == 0)
                continue;
            // A binding that has an id but no longer resolves means the followed object was
            // destroyed. An agent that never had a binding has no id and is left alone.
            const bool bindingGone = !agent.binding.Id().IsNone() && agent.binding.IsNone();
            if (bindingGone) {
                ReleaseAgent(agent, 0);
            } else if (!backend_->IsPlaying(agent.info.voice)) {
                // The voice has already ended, so there is nothing to stop. Clearing info is
                // enough to free the agent, because OnSoundLoaded overwrites the other fields
                // before its next use.
                agent.info = {};
            } else if (agent.spatialBlend > 0) {
                // Listener and source may both have moved since the last frame, so gain and pan
                // are computed again.
                ApplyMix(*group, agent);
            }
        }
    }
}

void SoundComponent::OnDestroy() {
    // Requests still loading are marked for discarding, so a callback that arrives later starts no
    // voice.
    StopAllLoadingSounds();
    backend_->StopAll();
    FrameworkComponent::OnDestroy();
}

void SoundComponent::SetBackend(std::unique_ptr<Engine::AudioBackend> backend) {
    // Voice ids belong to the old backend, so the agents must forget them before it is replaced.
    // Groups and loads in progress are kept, and those loads will play on the new backend.
    for (const auto& group : groups_) {
        for (SoundGroup::Agent& agent : group->agents_)
            agent.info = {};
    }
    backend_->StopAll();
    // Clip ids also come from the old backend; a kept entry could name a missing or different clip
    // in the new one.
    clips_.clear();
    backend_ = backend ? std::move(backend) : Engine::CreateNullAudioBackend();
}

void SoundComponent::SetResourceComponent(ResourceComponent* resource) {
    resource_ = resource;
}

void SoundComponent::SetEventComponent(EventComponent* events) {
    events_ = events;
}

bool SoundComponent::AddSoundGroup(std::string_view soundGroupName, int soundAgentCount,
                                   bool avoidBeingReplacedBySamePriority, bool mute, float volume) {
    if (soundGroupName.empty()) {
        Log::Warning("Sound group name is invalid.");
        return false;
    }
    if (HasSoundGroup(soundGroupName)) {
        Log::Warning("Sound group '{0}' is already exist.", soundGroupName);
        return false;
    }
    if (soundAgentCount < 1) {
        Log::Warning("Sound group '{0}' needs at least one sound agent, not {1}.", soundGroupName,
                     soundAgentCount);
        return false;
    }
    // Each group lives in its own allocation, so the SoundGroup pointers handed out stay valid
    // when groups_ grows.
    auto group = std::make_unique<SoundGroup>(*this, std::string(soundGroupName));
    group->avoidBeingReplacedBySamePriority_ = avoidBeingReplacedBySamePriority;
    group->mute_ = mute;
    group->volume_ = std::clamp(volume, 0.f, 1.f);
    // The number of agents is fixed here, so pointers and references to agents are not invalidated
    // by a later resize.
    group->agents_.resize(static_cast<std::size_t>(soundAgentCount));
    groups_.push_back(std::move(group));
    return true;
}

bool SoundComponent::HasSoundGroup(std::string_view soundGroupName) const {
    return GetSoundGroup(soundGroupName) != nullptr;
}

SoundGroup* SoundComponent::GetSoundGroup(std::string_view soundGroupName) const {
    for (const auto& group : groups_) {
        if (group->Name() == soundGroupName)
            return group.get();
    }
    return nullptr;
}

std::vector<SoundGroup*> SoundComponent::GetAllSoundGroups() const {
    std::vector<SoundGroup*> all;
    for (const auto& group : groups_)
        all.push_back(group.get());
    return all;
}

int SoundComponent::PlaySound(std::string soundAssetName, std::string soundGroupName, int priority,
                              const PlaySoundParams& params, UserData userData) {
    // The 0 is a placeholder that StartRequest replaces with the real serial id. The priority
    // passed on affects only the asset load.
    return StartRequest({0,
                         std::move(soundAssetName),
                         std::move(soundGroupName),
                         params,
                         {},
                         {},
                         std::move(userData)},
                        priority);
}

int SoundComponent::PlaySound(std::string soundAssetName, std::string soundGroupName, int priority,
                              const PlaySoundParams& params, Engine::Transform* bindingTransform,
                              UserData userData) {
    return StartRequest({0,
                         std::move(soundAssetName),
                         std::move(soundGroupName),
                         params,
                         bindingTransform,
                         {},
                         std::move(userData)},
                        priority);
}

int SoundComponent::PlaySound(std::string soundAssetName, std::string soundGroupName, int priority,
                              const PlaySoundParams& params, Engine::Vec3 worldPosition,
                              UserData userData) {
    return StartRequest({0,
                         std::move(soundAssetName),
                         std::move(soundGroupName),
                         params,
                         {},
                         worldPosition,
                         std::move(userData)},
                        priority);
}

int SoundComponent::StartRequest(Request request, int loadPriority) {
    // Incrementing first makes the first id 1, which keeps 0 free to mean "no sound". The id is
    // returned even when the request fails at once, and in that case Fail has already run before
    // the caller receives it.
    request.serialId = ++nextSerialId_;
    const int serialId = request.serialId;
    const SoundGroup* group = GetSoundGroup(request.groupName);
    if (group == nullptr) {
        Fail(request, PlaySoundErrorCode::SoundGroupNotExist,
             fmt::format("Sound group '{}' is not exist.", request.groupName));
        return serialId;
    }
    if (group->SoundAgentCount() == 0) {
        Fail(request, PlaySoundErrorCode::SoundGroupHasNoAgent,
             fmt::format("Sound group '{}' is have no sound agent.", request.groupName));
        return serialId;
    }
    ResourceComponent* resource = Resources();
    if (resource == nullptr) {
        Fail(request, PlaySoundErrorCode::LoadAssetFailure,
             "There is no resource component to load the sound asset.");
        return serialId;
    }

    // The id must be in loading_ before LoadAsset is called: if a callback ran inside that call,
    // inserting afterwards would leave the finished request listed as loading.
    loading_.insert(serialId);
    // The callbacks hold a Ref and not a plain pointer because the component may be destroyed
    // before the load ends. Both share one Request, which lives as long as either callback does.
    const Engine::Ref<SoundComponent> self(this);
    auto shared = std::make_shared<Request>(std::move(request));
    LoadAssetCallbacks callbacks;
    callbacks.success = [self, shared](const std::string& /*assetName*/, const AssetPtr& asset,
                                       float duration, const UserData& /*userData*/) {
        SoundComponent* sound = self.Get();
        if (sound == nullptr)
            return;
        sound->loading_.erase(shared->serialId);
        // A successful erase means the sound was stopped while loading. The id is used up here,
        // and neither a success nor a failure event follows.
        if (sound->releaseOnLoad_.erase(shared->serialId) > 0)
            return;
        if (!asset) {
            sound->Fail(*shared, PlaySoundErrorCode::LoadAssetFailure, "The sound asset is empty.");
            return;
        }
        sound->OnSoundLoaded(*shared, asset->bytes, duration);
    };
    callbacks.failure = [self, shared](const std::string& assetName, LoadResourceStatus /*status*/,
                                       const std::string& errorMessage,
                                       const UserData& /*userData*/) {
        SoundComponent* sound = self.Get();
        if (sound == nullptr)
            return;
        sound->loading_.erase(shared->serialId);
        if (sound->releaseOnLoad_.erase(shared->serialId) > 0)
            return;
        sound->Fail(*shared, PlaySoundErrorCode::LoadAssetFailure,
                    fmt::format("Load sound asset '{}' failure: {}", assetName, errorMessage));
    };
    resource->LoadAsset(shared->assetName, loadPriority, std::move(callbacks), shared->userData);
    return serialId;
}

void SoundComponent::OnSoundLoaded(const Request& request, const std::string& bytes,
                                   float duration) {
    // The group is looked up again by name, since the request carries no pointer across the load.
    SoundGroup* group = GetSoundGroup(request.groupName);
    if (group == nullptr) {
        Fail(request, PlaySoundErrorCode::SoundGroupNotExist,
             fmt::format("Sound group '{}' is not exist.", request.groupName));
        return;
    }
    // The object to follow existed when the request was made but was destroyed during the load.
    if (!request.binding.Id().IsNone() && request.binding.IsNone()) {
        Fail(request, PlaySoundErrorCode::SetSoundAssetFailure,
             "The object the sound follows is gone.");
        return;
    }
    std::string error;
    // Decoding comes before an agent is chosen, so a clip that can not be decoded never pushes out
    // a playing sound.
    const Engine::AudioClipId clip = ClipFor(request.assetName, bytes, error);
    if (clip == 0) {
        Fail(request, PlaySoundErrorCode::SetSoundAssetFailure,
             fmt::format("Can not decode sound asset '{}': {}", request.assetName, error));
        return;
    }
    SoundGroup::Agent* agent = ChooseAgent(*group, request.params.priority);
    if (agent == nullptr) {
        Fail(request, PlaySoundErrorCode::IgnoredDueToLowPriority,
             fmt::format("Sound group '{}' has no agent free for priority {}.", request.groupName,
                         request.params.priority));
        return;
    }
    // Stops the sound that gives way, without a fade, and resets the agent's fields. No event
    // tells listeners about the replaced sound.
    ReleaseAgent(*agent, 0);

    const PlaySoundParams& p = request.params;
    agent->binding = request.binding;
    agent->worldPosition = request.worldPosition;
    agent->panStereo = p.panStereo;
    agent->spatialBlend = std::clamp(p.spatialBlend, 0.f, 1.f);
    agent->maxDistance = p.maxDistance;
    agent->info.muteInSoundGroup = p.muteInSoundGroup;
    agent->info.volumeInSoundGroup = std::clamp(p.volumeInSoundGroup, 0.f, 1.f);
    float pan = 0;
    // Gain reads the group and the agent, so the fields above must be set first. Starting the
    // voice with the finished mix avoids a moment at the wrong volume or side.
    const float gain = Gain(*group, *agent, pan);
    const Engine::AudioPlayParams play{.volume = gain,
                                       .pitch = p.pitch,
                                       .loop = p.loop,
                                       .pan = pan,
                                       .time = p.time,
                                       .fadeInSeconds = p.fadeInSeconds};
    const Engine::AudioVoiceId voice = backend_->Play(clip, play, &error);
    if (voice == 0) {
        agent->info = {};
        Fail(request, PlaySoundErrorCode::SetSoundAssetFailure,
             fmt::format("Can not play sound asset '{}': {}", request.assetName, error));
        return;
    }
    // The serial id is set only once a voice exists, so an agent with a non-zero id has a voice to
    // control.
    agent->info.serialId = request.serialId;
    agent->info.soundAssetName = request.assetName;
    agent->info.priority = p.priority;
    agent->info.voice = voice;
    // The increasing number records age; ChooseAgent uses it to find the oldest among equal
    // priorities.
    agent->startOrder = nextStartOrder_++;

    if (EventComponent* events = Events())
        events->Fire<PlaySoundSuccessEventArgs>(this, request.serialId, request.assetName, duration,
                                                request.userData);
}

void SoundComponent::Fail(const Request& request, PlaySoundErrorCode code, std::string message) {
    // The message is logged before it is moved into the event; the other order could log an
    // emptied string. Without an event component the log line is the only report.
    Log::Warning("Play sound '{0}' failure, error code is '{1}', error message is '{2}'.",
                 request.assetName, PlaySoundErrorCodeName(code), message);
    if (EventComponent* events = Events()) {
        events->Fire<PlaySoundFailureEventArgs>(this, request.serialId, request.assetName,
                                                request.groupName, request.params, code,
                                                std::move(message), request.userData);
    }
}

// Reuses a decoded clip by asset name as long as the backend still has it, and then ignores the
// bytes. Otherwise it decodes them and remembers the new id; a result of 0 is not stored, so the
// next request tries again.
Engine::AudioClipId SoundComponent::ClipFor(const std::string& assetName, const std::string& bytes,
                                            std::string& error) {
    const auto it = clips_.find(assetName);
    if (it != clips_.end() && backend_->HasClip(it->second))
        return it->second;
    const Engine::AudioClipId clip = backend_->LoadClip(assetName, bytes, &error);
    if (clip != 0)
        clips_[assetName] = clip;
    return clip;
}

// Returns the first free agent, or else the lowest priority one if it may be replaced. With
// priorities 3, 1, 1 and start orders 5, 7, 6, the third agent is weakest. A request of priority 2
// takes it, priority 1 takes it unless the group avoids that, and priority 0 gets null.
SoundGroup::Agent* SoundComponent::ChooseAgent(SoundGroup& group, int priority) {
    SoundGroup::Agent* weakest = nullptr;
    for (SoundGroup::Agent& agent : group.agents_) {
        if (agent.info.serialId == 0)
            return &agent;
        const bool weaker = weakest == nullptr || agent.info.priority < weakest->info.priority ||
                            (agent.info.priority == weakest->info.priority &&
                             agent.startOrder < weakest->startOrder);
        if (weaker)
            weakest = &agent;
    }
    if (weakest == nullptr)
        return nullptr;
    if (weakest->info.priority < priority)
        return weakest;
    if (weakest->info.priority == priority && !group.AvoidBeingReplacedBySamePriority())
        return weakest;
    return nullptr;
}

// The agent is free at once, even with a fade: the voice is left to the backend to fade out, and
// another sound may start on the agent meanwhile.
void SoundComponent::ReleaseAgent(SoundGroup::Agent& agent, float fadeOutSeconds) {
    if (agent.info.voice != 0)
        backend_->Stop(agent.info.voice, fadeOutSeconds);
    agent = SoundGroup::Agent{};
}

void SoundComponent::ApplyMix(const SoundGroup& group, SoundGroup::Agent& agent) const {
    if (agent.info.serialId == 0)
        return;
    float pan = 0;
    const float gain = Gain(group, agent, pan);
    backend_->SetVolume(agent.info.voice, gain);
    backend_->SetPan(agent.info.voice, pan);
}

// Returns the volume and writes the pan. With group volume 0.5, own volume 0.8, blend 0.5, maximum
// distance 100 and a source 25 directly to the right, the flat gain is 0.4 and the reach 0.75. The
// factor is 1 - 0.25 * 0.5 = 0.875, giving 0.35, and a centred pan moves to 0.5.
float SoundComponent::Gain(const SoundGroup& group, const SoundGroup::Agent& agent,
                           float& pan) const {
    // Set first so that the early returns below leave a valid pan.
    pan = agent.panStereo;
    if (group.Mute() || agent.info.muteInSoundGroup)
        return 0;
    float gain = group.Volume() * agent.info.volumeInSoundGroup;
    const Engine::Transform* listener = listener_.Get();
    if (agent.spatialBlend <= 0 || listener == nullptr)
        return gain;

    const Engine::Transform* binding = agent.binding.Get();
    if (binding == nullptr && !agent.worldPosition)
        return gain;
    const Engine::Vec3 source = binding ? binding->Position() : *agent.worldPosition;
    const Engine::Vec3 offset = source - listener->Position();
    const float distance = offset.Magnitude();
    // A maximum distance of zero or less counts as out of reach, which also avoids dividing by it.
    const float reach =
        agent.maxDistance > 0 ? std::clamp(1.f - distance / agent.maxDistance, 0.f, 1.f) : 0.f;
    // The direction is undefined when source and listener coincide, so very small distances count
    // as centred instead of dividing by nearly zero.
    const float side = distance > 1e-4f ? Engine::Dot(offset / distance, listener->Right()) : 0.f;
    gain *= 1.f + (reach - 1.f) * agent.spatialBlend;
    pan = std::clamp(agent.panStereo + (side - agent.panStereo) * agent.spatialBlend, -1.f, 1.f);
    return gain;
}

bool SoundComponent::IsLoadingSound(int serialId) const {
    return loading_.contains(serialId);
}

std::vector<int> SoundComponent::GetAllLoadingSoundSerialIds() const {
    std::vector<int> ids(loading_.begin(), loading_.end());
    // The set has no order of its own; sorting gives ascending ids, which is the order the
    // requests were made in.
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool SoundComponent::StopSound(int serialId, float fadeOutSeconds) {
    if (loading_.erase(serialId) > 0) {
        // The load itself is not cancelled. The id waits here until its callback arrives, while
        // IsLoadingSound already answers false.
        releaseOnLoad_.insert(serialId);
        return true;
    }
    for (const auto& group : groups_) {
        for (SoundGroup::Agent& agent : group->agents_) {
            // Free agents carry id 0, so without the second test StopSound(0) would match one and
            // report success.
            if (agent.info.serialId != serialId || serialId == 0)
                continue;
            ReleaseAgent(agent, fadeOutSeconds);
            return true;
        }
    }
    return false;
}

void SoundComponent::StopAllLoadedSounds(float fadeOutSeconds) {
    for (const auto& group : groups_) {
        for (SoundGroup::Agent& agent : group->agents_) {
            if (agent.info.serialId != 0)
                ReleaseAgent(agent, fadeOutSeconds);
        }
    }
}

void SoundComponent::StopAllLoadingSounds() {
    // Ids are added to those already waiting, and must be copied before loading_ is cleared.
    releaseOnLoad_.insert(loading_.begin(), loading_.end());
    loading_.clear();
}

void SoundComponent::PauseAllSounds() {
    backend_->PauseAll();
}

void SoundComponent::ResumeAllSounds() {
    backend_->ResumeAll();
}

bool SoundComponent::IsPlayingSound(int serialId) const {
    for (const auto& group : groups_) {
        for (const SoundGroup::Agent& agent : group->agents_) {
            // Asks the backend, so the answer can be false for a sound whose agent has not yet
            // been freed by OnFrameUpdate.
            if (serialId != 0 && agent.info.serialId == serialId)
                return backend_->IsPlaying(agent.info.voice);
        }
    }
    return false;
}

EventComponent* SoundComponent::Events() const {
    // Resolved on each call, so if the component that was set has been destroyed, the lookup falls
    // back to the registered one. The result can still be null, and callers check for that.
    EventComponent* events = events_.Get();
    return events ? events : Services::Find<EventComponent>();
}

ResourceComponent* SoundComponent::Resources() const {
    ResourceComponent* resource = resource_.Get();
    return resource ? resource : Services::Find<ResourceComponent>();
}

}  // namespace Framework
