/*
 * Turns table ids into calls on the framework's sound component and keeps group mute and volume
 * choices in the settings store. A play call looks up the row, builds the parameters and asset
 * name from it and hands back the serial id, or nothing when the row is not found. The serial id
 * of the music is also kept in state shared through the run context, so that PlayMusic can replace
 * the old track and StopLevelSounds can spare the music while it loads. Mute and volume changes go
 * to the live group first and are then stored under a key made from the group's name.
 */
#include "zidi/ui/SoundExtension.h"

#include "engine/core/RunContext.h"
#include "framework/core/Log.h"
#include "framework/core/Text.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "zidi/core/AssetUtility.h"
#include "zidi/core/Constant.h"
#include "zidi/core/GameEntry.h"
#include "zidi/data/DRMusic.h"
#include "zidi/data/DRSound.h"
#include "zidi/data/DRUISound.h"
#include "zidi/entities/Entity.h"
#include "zidi/game/RunMoments.h"

#include <string>
#include <vector>

namespace ZIDI::SoundExtension {
namespace {

// musicSerialId is empty until PlayMusic succeeds and again after StopMusic; curAttackIndex starts
// at 1, and Reset puts both back.
struct State {
    std::optional<int> musicSerialId;
    int curAttackIndex = 1;
};

// Created on first use and held by the run context, so callers in the same context share one
// state.
State& Shared() {
    return Engine::RunContext::Get().GetOrCreate<State>();
}

// Null when the table component, the table or the row is missing; callers warn about all three in
// the same way.
template <class Row>
const Row* FindRow(int id) {
    const Framework::DataTableComponent* tables = GameEntry::DataTable();
    if (!tables)
        return nullptr;
    const auto* table = tables->GetDataTable<Row>();
    return table ? table->GetDataRow(id) : nullptr;
}

// The group of that name, or none after the warning the name deserves.
Framework::SoundGroup* CheckedGroup(Framework::SoundComponent& sound, std::string_view name) {
    if (name.empty()) {
        Framework::Log::Warning("Sound group is invalid.");
        return nullptr;
    }
    Framework::SoundGroup* group = sound.GetSoundGroup(name);
    if (!group)
        Framework::Log::Warning("Sound group '{0}' is invalid.", name);
    return group;
}

// The choice is saved with the frame's other changes: the launch restores
// every group at once, and a sounds switch sets two groups in one click.
void Store(const std::string& key, bool value) {
    if (auto* settings = GameEntry::Setting()) {
        settings->SetBool(key, value);
        settings->RequestSave();
    }
}

void Store(const std::string& key, float value) {
    if (auto* settings = GameEntry::Setting()) {
        settings->SetFloat(key, value);
        settings->RequestSave();
    }
}

}  // namespace

// Returns a reference into the shared state, so a caller can advance the index in place.
int& CurAttackIndex() {
    return Shared().curAttackIndex;
}
std::optional<int> MusicSerialId() {
    return Shared().musicSerialId;
}
// Only forgets the serial id and stops nothing: music still playing can no longer be stopped
// through StopMusic.
void Reset() {
    Shared() = State{};
}

std::optional<int> PlayMusic(Framework::SoundComponent& sound, int musicId,
                             Framework::UserData userData) {
    // Stops the old track before the lookup, so an unknown id still ends the music and leaves none
    // tracked.
    StopMusic(sound);
    const DRMusic* row = FindRow<DRMusic>(musicId);
    if (!row) {
        Framework::Log::Warning("Can not load music '{0}' from data table.", musicId);
        return std::nullopt;
    }
    Framework::PlaySoundParams params;
    params.priority = 64;
    params.loop = true;
    params.volumeInSoundGroup = 1;
    params.fadeInSeconds = FadeVolumeDuration;
    params.spatialBlend = 0;
    const int serialId = sound.PlaySound(AssetUtility::GetMusicAsset(row->AssetName()), "Music", 20,
                                         params, std::move(userData));
    // Must be stored for each new track: StopMusic and StopLevelSounds know the music by this id
    // alone.
    Shared().musicSerialId = serialId;
    RunMoments::Note(&sound, "Music:" + std::to_string(musicId));
    return serialId;
}

void StopMusic(Framework::SoundComponent& sound) {
    if (!Shared().musicSerialId)
        return;
    sound.StopSound(*Shared().musicSerialId, FadeVolumeDuration);
    // Cleared so that a second StopMusic does nothing instead of stopping the same id again.
    Shared().musicSerialId.reset();
}

// Priority, loop, volume and spatial blend come from the table row; the binding entity is
// optional, and without one the sound is played with no transform to follow.
std::optional<int> PlaySound(Framework::SoundComponent& sound, int soundId,
                             const Entity* bindingEntity, Framework::UserData userData) {
    const DRSound* row = FindRow<DRSound>(soundId);
    if (!row) {
        Framework::Log::Warning("Can not load sound '{0}' from data table.", soundId);
        return std::nullopt;
    }
    Framework::PlaySoundParams params;
    params.priority = row->Priority();
    params.loop = row->Loop();
    params.volumeInSoundGroup = row->Volume();
    params.spatialBlend = row->SpatialBlend();
    const std::string asset = AssetUtility::GetSoundAsset(row->AssetName());
    if (bindingEntity) {
        // The sound follows the entity's object.
        return sound.PlaySound(asset, "Sound", 30, params, &bindingEntity->GetTransform(),
                               std::move(userData));
    }
    return sound.PlaySound(asset, "Sound", 30, params, std::move(userData));
}

std::optional<int> PlayUISound(Framework::SoundComponent& sound, int uiSoundId,
                               Framework::UserData userData) {
    const DRUISound* row = FindRow<DRUISound>(uiSoundId);
    if (!row) {
        Framework::Log::Warning("Can not load UI sound '{0}' from data table.", uiSoundId);
        return std::nullopt;
    }
    Framework::PlaySoundParams params;
    params.priority = row->Priority();
    // UI sounds are played once and without spatial blend whatever the row says; only priority and
    // volume are read from it.
    params.loop = false;
    params.volumeInSoundGroup = row->Volume();
    params.spatialBlend = 0;
    const int serialId = sound.PlaySound(AssetUtility::GetUISoundAsset(row->AssetName()), "UISound",
                                         30, params, std::move(userData));
    // For id 20001 the text is "UISound:20001".
    RunMoments::Note(&sound, "UISound:" + std::to_string(uiSoundId));
    return serialId;
}

// Gathers the ids first and stops them after both walks, so that stopping a sound can not change
// the agents or the loading list while they are being read.
void StopLevelSounds(Framework::SoundComponent& sound) {
    const auto spared = [](std::string_view group) {
        return group == "Music" || group == "UISound";
    };
    std::vector<int> serialIds;
    for (const Framework::SoundGroup* group : sound.GetAllSoundGroups()) {
        if (spared(group->Name()))
            continue;
        for (std::size_t i = 0; i < group->SoundAgentCount(); ++i) {
            // An agent with serial id 0 has no sound to stop and is passed over.
            if (const int serialId = group->GetSoundAgent(i).serialId; serialId != 0)
                serialIds.push_back(serialId);
        }
    }
    // A loading sound does not say its group yet; only the music is known.
    for (const int serialId : sound.GetAllLoadingSoundSerialIds()) {
        // An empty optional equals no id, so without tracked music every loading sound is stopped.
        // With music 7 tracked and 7, 8 and 9 loading, 8 and 9 are stopped.
        if (serialId != Shared().musicSerialId)
            serialIds.push_back(serialId);
    }
    for (const int serialId : serialIds)
        sound.StopSound(serialId);
}

// An unknown group counts as muted, and GetVolume gives 0 for it, so callers treat it as silent.
bool IsMuted(Framework::SoundComponent& sound, std::string_view soundGroupName) {
    const Framework::SoundGroup* group = CheckedGroup(sound, soundGroupName);
    return group ? group->Mute() : true;
}

void Mute(Framework::SoundComponent& sound, std::string_view soundGroupName, bool mute) {
    Framework::SoundGroup* group = CheckedGroup(sound, soundGroupName);
    if (!group)
        return;
    group->SetMute(mute);
    // The group's name is formatted into the key, so each group keeps its own stored value. The
    // bool picks the SetBool overload of Store; SetVolume's float picks the other.
    Store(Framework::Text::Format(Constant::Setting::SoundGroupMuted, soundGroupName), mute);
}

float GetVolume(Framework::SoundComponent& sound, std::string_view soundGroupName) {
    const Framework::SoundGroup* group = CheckedGroup(sound, soundGroupName);
    return group ? group->Volume() : 0.f;
}

void SetVolume(Framework::SoundComponent& sound, std::string_view soundGroupName, float volume) {
    // An unknown group returns before Store, so no setting is written under a name that has no
    // group.
    Framework::SoundGroup* group = CheckedGroup(sound, soundGroupName);
    if (!group)
        return;
    group->SetVolume(volume);
    Store(Framework::Text::Format(Constant::Setting::SoundGroupVolume, soundGroupName), volume);
}

}  // namespace ZIDI::SoundExtension
