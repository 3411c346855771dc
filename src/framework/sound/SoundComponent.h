#pragma once
// The sound manager: named sound groups, each with a fixed number of sound
// agents (voices). PlaySound loads the asset through the resource loader and,
// on a later frame, plays it on a free agent of its group; when every agent is
// busy, the sound with the lowest priority gives way (with equal priorities
// the oldest gives way unless the group avoids that). The outcome arrives on
// the event bus as PlaySoundSuccessEventArgs or PlaySoundFailureEventArgs.
//
// A sound's volume is the group's volume times its own volume in the group,
// silenced while either is muted; spatial sounds fade with the distance from
// the listener and pan towards their side of it.

#include "engine/audio/AudioBackend.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Transform.h"
#include "framework/core/FrameworkComponent.h"
#include "framework/core/UserData.h"
#include "framework/event/GameEvent.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Framework {

class EventComponent;
class ResourceComponent;

struct PlaySoundParams {
    static constexpr int kDefaultPriority = 0;
    static constexpr float kDefaultMaxDistance = 100;

    float time = 0;  // seconds into the sound where playing starts
    bool muteInSoundGroup = false;
    bool loop = false;
    int priority = kDefaultPriority;  // higher wins a busy group
    float volumeInSoundGroup = 1;
    float fadeInSeconds = 0;
    float pitch = 1;
    float panStereo = 0;                      // -1 left .. 1 right
    float spatialBlend = 0;                   // 0 flat .. 1 fully placed in the world
    float maxDistance = kDefaultMaxDistance;  // silent from here on (spatial sounds)
};

enum class PlaySoundErrorCode {
    Unknown = 0,
    SoundGroupNotExist,
    SoundGroupHasNoAgent,
    LoadAssetFailure,
    IgnoredDueToLowPriority,
    SetSoundAssetFailure,
};
std::string_view PlaySoundErrorCodeName(PlaySoundErrorCode code);

class PlaySoundSuccessEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.PlaySoundSuccessEventArgs")
public:
    PlaySoundSuccessEventArgs(int serialId, std::string soundAssetName, float duration,
                              UserData userData)
        : serialId_(serialId),
          soundAssetName_(std::move(soundAssetName)),
          duration_(duration),
          userData_(std::move(userData)) {}
    int SerialId() const { return serialId_; }
    const std::string& SoundAssetName() const { return soundAssetName_; }
    // Seconds the asset took to load.
    float Duration() const { return duration_; }
    const UserData& GetUserData() const { return userData_; }

private:
    int serialId_;
    std::string soundAssetName_;
    float duration_;
    UserData userData_;
};

class PlaySoundFailureEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.PlaySoundFailureEventArgs")
public:
    PlaySoundFailureEventArgs(int serialId, std::string soundAssetName, std::string soundGroupName,
                              PlaySoundParams params, PlaySoundErrorCode errorCode,
                              std::string errorMessage, UserData userData)
        : serialId_(serialId),
          soundAssetName_(std::move(soundAssetName)),
          soundGroupName_(std::move(soundGroupName)),
          params_(params),
          errorCode_(errorCode),
          errorMessage_(std::move(errorMessage)),
          userData_(std::move(userData)) {}
    int SerialId() const { return serialId_; }
    const std::string& SoundAssetName() const { return soundAssetName_; }
    const std::string& SoundGroupName() const { return soundGroupName_; }
    const PlaySoundParams& GetPlaySoundParams() const { return params_; }
    PlaySoundErrorCode ErrorCode() const { return errorCode_; }
    const std::string& ErrorMessage() const { return errorMessage_; }
    const UserData& GetUserData() const { return userData_; }

private:
    int serialId_;
    std::string soundAssetName_;
    std::string soundGroupName_;
    PlaySoundParams params_;
    PlaySoundErrorCode errorCode_;
    std::string errorMessage_;
    UserData userData_;
};

class SoundComponent;

// What one agent of a group is playing.
struct SoundAgentInfo {
    int serialId = 0;  // 0 when the agent is free
    std::string soundAssetName;
    int priority = 0;
    bool muteInSoundGroup = false;
    float volumeInSoundGroup = 1;
    Engine::AudioVoiceId voice = 0;
};

class SoundGroup {
public:
    // Groups are made by SoundComponent::AddSoundGroup.
    SoundGroup(SoundComponent& owner, std::string name) : owner_(&owner), name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    bool AvoidBeingReplacedBySamePriority() const { return avoidBeingReplacedBySamePriority_; }
    void SetAvoidBeingReplacedBySamePriority(bool avoid) {
        avoidBeingReplacedBySamePriority_ = avoid;
    }
    bool Mute() const { return mute_; }
    void SetMute(bool mute);
    float Volume() const { return volume_; }
    // Clamped to 0..1.
    void SetVolume(float volume);
    std::size_t SoundAgentCount() const { return agents_.size(); }
    const SoundAgentInfo& GetSoundAgent(std::size_t index) const { return agents_.at(index).info; }
    // Agents playing a sound now.
    std::size_t PlayingCount() const;

private:
    friend class SoundComponent;
    struct Agent {
        SoundAgentInfo info;
        Engine::Ref<Engine::Transform> binding;
        std::optional<Engine::Vec3> worldPosition;
        float panStereo = 0;
        float spatialBlend = 0;
        float maxDistance = PlaySoundParams::kDefaultMaxDistance;
        std::uint64_t startOrder = 0;
    };
    SoundComponent* owner_;
    std::string name_;
    bool avoidBeingReplacedBySamePriority_ = false;
    bool mute_ = false;
    float volume_ = 1;
    std::vector<Agent> agents_;
};

class SoundComponent final : public FrameworkComponent {
public:
    SoundComponent();
    ~SoundComponent() override;

    // "soundGroups": [{"name": "Music", "avoidBeingReplacedBySamePriority": false,
    //                  "mute": false, "volume": 1, "agentHelperCount": 1}, ...]
    void ReadFields(const Engine::DocumentNode& fields) override;
    void OnFrameUpdate() override;
    void OnDestroy() override;

    // The backend plays what the agents play; none sets the null backend.
    void SetBackend(std::unique_ptr<Engine::AudioBackend> backend);
    Engine::AudioBackend& Backend() const { return *backend_; }
    // The services loads and events go through; when not set, the ones in the
    // framework's component registry.
    void SetResourceComponent(ResourceComponent* resource);
    void SetEventComponent(EventComponent* events);
    // Where spatial sounds are heard from; none hears every sound flat.
    void SetListener(Engine::Transform* listener) { listener_ = listener; }

    // False (with a warning) for an empty name, one already present or a
    // count below one.
    bool AddSoundGroup(std::string_view soundGroupName, int soundAgentCount = 1,
                       bool avoidBeingReplacedBySamePriority = false, bool mute = false,
                       float volume = 1);
    bool HasSoundGroup(std::string_view soundGroupName) const;
    SoundGroup* GetSoundGroup(std::string_view soundGroupName) const;
    std::vector<SoundGroup*> GetAllSoundGroups() const;
    std::size_t SoundGroupCount() const { return groups_.size(); }

    // Answers the serial id of the request. `priority` is the asset load's;
    // the play priority is `params.priority`.
    int PlaySound(std::string soundAssetName, std::string soundGroupName, int priority = 0,
                  const PlaySoundParams& params = {}, UserData userData = {});
    // A sound that follows `bindingTransform` (spatial when params.spatialBlend > 0).
    int PlaySound(std::string soundAssetName, std::string soundGroupName, int priority,
                  const PlaySoundParams& params, Engine::Transform* bindingTransform,
                  UserData userData = {});
    // A sound placed at a fixed point of the world.
    int PlaySound(std::string soundAssetName, std::string soundGroupName, int priority,
                  const PlaySoundParams& params, Engine::Vec3 worldPosition,
                  UserData userData = {});

    bool IsLoadingSound(int serialId) const;
    std::vector<int> GetAllLoadingSoundSerialIds() const;
    // Stops a playing sound, or drops a loading one when its load arrives.
    // False when the id is neither playing nor loading.
    bool StopSound(int serialId, float fadeOutSeconds = 0);
    void StopAllLoadedSounds(float fadeOutSeconds = 0);
    void StopAllLoadingSounds();
    void PauseAllSounds();
    void ResumeAllSounds();
    // Whether an agent is playing the sound now.
    bool IsPlayingSound(int serialId) const;

private:
    friend class SoundGroup;
    struct Request {
        int serialId;
        std::string assetName;
        std::string groupName;
        PlaySoundParams params;
        Engine::Ref<Engine::Transform> binding;
        std::optional<Engine::Vec3> worldPosition;
        UserData userData;
    };
    int StartRequest(Request request, int loadPriority);
    void OnSoundLoaded(const Request& request, const std::string& bytes, float duration);
    void Fail(const Request& request, PlaySoundErrorCode code, std::string message);
    Engine::AudioClipId ClipFor(const std::string& assetName, const std::string& bytes,
                                std::string& error);
    static SoundGroup::Agent* ChooseAgent(SoundGroup& group, int priority);
    void ReleaseAgent(SoundGroup::Agent& agent, float fadeOutSeconds);
    void ApplyMix(const SoundGroup& group, SoundGroup::Agent& agent) const;
    float Gain(const SoundGroup& group, const SoundGroup::Agent& agent, float& pan) const;
    EventComponent* Events() const;
    ResourceComponent* Resources() const;

    std::unique_ptr<Engine::AudioBackend> backend_;
    std::vector<std::unique_ptr<SoundGroup>> groups_;
    std::unordered_map<std::string, Engine::AudioClipId> clips_;
    std::unordered_set<int> loading_;
    std::unordered_set<int> releaseOnLoad_;
    Engine::Ref<ResourceComponent> resource_;
    Engine::Ref<EventComponent> events_;
    Engine::Ref<Engine::Transform> listener_;
    int nextSerialId_ = 0;
    std::uint64_t nextStartOrder_ = 1;
};

}  // namespace Framework
