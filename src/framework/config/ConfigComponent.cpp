/*
 * Keeps named settings in a hash map and fills it from text, either passed in directly or read as
 * an asset. ReadData asks the resource service for the asset, its success callback hands the bytes
 * to ParseData, the installed parser can add settings through AddConfig, and Fire reports the
 * outcome as an event. The parser has to be set before the asset arrives, or the read ends in a
 * failure event. The getters share two lookups: one stays silent on a missing name, the other logs
 * it once.
 */
#include "framework/config/ConfigComponent.h"

#include "framework/core/Log.h"
#include "framework/data_table/TextValue.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"

namespace Framework {

ConfigComponent::ConfigComponent() = default;

ConfigComponent::~ConfigComponent() = default;

void ConfigComponent::SetResourceComponent(ResourceComponent* resource) {
    resource_ = resource;
}

void ConfigComponent::SetEventComponent(EventComponent* events) {
    events_ = events;
}

// Returns the parser's own answer and fires no event, so a caller that uses it directly has to act
// on the result itself.
bool ConfigComponent::ParseData(std::string_view configString, const UserData& userData) {
    if (!parser_) {
        Log::Warning("There is no config parser to read config data.");
        return false;
    }
    return parser_(*this, configString, userData);
}

// Without a resource service the failure is reported from inside this call, before it returns.
void ConfigComponent::ReadData(std::string configAssetName, int priority, UserData userData) {
    ResourceComponent* resource = resource_.Get();
    if (resource == nullptr)
        resource = Services::Find<ResourceComponent>();
    if (resource == nullptr) {
        Fire(configAssetName, false, 0, "There is no resource component to load the config asset.",
             userData);
        return;
    }
    // The callbacks can run after this component is gone, so they hold a Ref and check it instead
    // of capturing this; if it answers null, the result is dropped without an event.
    const Engine::Ref<ConfigComponent> self(this);
    LoadAssetCallbacks callbacks;
    callbacks.success = [self](const std::string& assetName, const AssetPtr& asset, float duration,
                               const UserData& data) {
        ConfigComponent* config = self.Get();
        if (config == nullptr)
            return;
        if (!asset) {
            Log::Warning("Config asset '{0}' is invalid.", assetName);
            config->Fire(assetName, false, 0,
                         fmt::format("Config asset '{0}' is invalid.", assetName), data);
            return;
        }
        // The parser gets a view of the asset's bytes and must copy what it keeps, as AddConfig
        // does. Settings it added before answering false stay in the store, since nothing here
        // takes them back.
        if (!config->ParseData(asset->bytes, data)) {
            config->Fire(assetName, false, 0,
                         fmt::format("Can not parse config asset '{0}'.", assetName), data);
            return;
        }
        config->Fire(assetName, true, duration, {}, data);
    };
    callbacks.failure = [self](const std::string& assetName, LoadResourceStatus /*status*/,
                               const std::string& errorMessage, const UserData& data) {
        if (ConfigComponent* config = self.Get())
            config->Fire(assetName, false, 0, errorMessage, data);
    };
    resource->LoadAsset(std::move(configAssetName), priority, std::move(callbacks),
                        std::move(userData));
}

// The one exit for both outcomes: duration is used on success and errorMessage on failure, so
// callers pass 0 or an empty string for the one that does not apply.
void ConfigComponent::Fire(const std::string& assetName, bool success, float duration,
                           std::string errorMessage, const UserData& userData) {
    EventComponent* events = events_.Get();
    if (events == nullptr)
        events = Services::Find<EventComponent>();
    if (events == nullptr) {
        Log::Warning("Config '{0}' {1}, and there is no event component to tell.", assetName,
                     success ? "loaded" : "failed to load");
        return;
    }
    if (success) {
        events->Fire<LoadConfigSuccessEventArgs>(this, assetName, duration, userData);
    } else {
        events->Fire<LoadConfigFailureEventArgs>(this, assetName, std::move(errorMessage),
                                                 userData);
    }
}

bool ConfigComponent::HasConfig(std::string_view configName) const {
    return Find(configName) != nullptr;
}

bool ConfigComponent::AddConfig(std::string_view configName, std::string_view value) {
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0;
    // A form that does not parse keeps its empty value: "0.5" is 0 as an int.
    if (!TextValue::TryParseBool(value, boolValue))
        boolValue = false;
    // Each form is parsed on its own, so one failure does not spoil the others, and the reset
    // discards whatever a failed parse left behind.
    if (!TextValue::TryParseInt(value, intValue))
        intValue = 0;
    if (!TextValue::TryParseFloat(value, floatValue))
        floatValue = 0;
    return AddConfig(configName, boolValue, intValue, floatValue, value);
}

// The first value wins: adding "Speed" as 5 and then as 7 answers false the second time and keeps
// 5. Call RemoveConfig first to replace a setting.
bool ConfigComponent::AddConfig(std::string_view configName, bool boolValue, int intValue,
                                float floatValue, std::string_view stringValue) {
    if (configName.empty() || HasConfig(configName))
        return false;
    configs_.emplace(std::string(configName),
                     ConfigValue{boolValue, intValue, floatValue, std::string(stringValue)});
    return true;
}

void ConfigComponent::RemoveAllConfigs() {
    configs_.clear();
    loggedMissingNames_.clear();
}

// Leaves the record of logged names alone: a name that was logged as missing, then added and
// removed again, is not logged a second time.
bool ConfigComponent::RemoveConfig(std::string_view configName) {
    const auto it = configs_.find(configName);
    if (it == configs_.end())
        return false;
    configs_.erase(it);
    return true;
}

// The pointer refers to the entry inside the map; it survives later additions but not the removal
// of that entry.
const ConfigComponent::ConfigValue* ConfigComponent::Find(std::string_view configName) const {
    const auto it = configs_.find(configName);
    return it == configs_.end() ? nullptr : &it->second;
}

const ConfigComponent::ConfigValue* ConfigComponent::FindOrLog(std::string_view configName) const {
    const ConfigValue* value = Find(configName);
    // Three GetInt calls for the same missing name give one log line and three zeros.
    if (value == nullptr && !loggedMissingNames_.contains(configName)) {
        loggedMissingNames_.emplace(configName);
        Log::Error("Config name '{0}' is not exist.", configName);
    }
    return value;
}

// A missing name and a stored false give the same answer; HasConfig tells them apart without
// logging.
bool ConfigComponent::GetBool(std::string_view configName) const {
    const ConfigValue* v = FindOrLog(configName);
    return v != nullptr && v->boolValue;
}

int ConfigComponent::GetInt(std::string_view configName) const {
    const ConfigValue* v = FindOrLog(configName);
    return v == nullptr ? 0 : v->intValue;
}

float ConfigComponent::GetFloat(std::string_view configName) const {
    const ConfigValue* v = FindOrLog(configName);
    return v == nullptr ? 0.f : v->floatValue;
}

std::string ConfigComponent::GetString(std::string_view configName) const {
    const ConfigValue* v = FindOrLog(configName);
    return v == nullptr ? std::string() : v->stringValue;
}

// Goes through Find, so a miss here neither logs nor marks the name, and a later call without a
// default still logs it.
bool ConfigComponent::GetBool(std::string_view configName, bool defaultValue) const {
    const ConfigValue* v = Find(configName);
    return v == nullptr ? defaultValue : v->boolValue;
}

int ConfigComponent::GetInt(std::string_view configName, int defaultValue) const {
    const ConfigValue* v = Find(configName);
    return v == nullptr ? defaultValue : v->intValue;
}

float ConfigComponent::GetFloat(std::string_view configName, float defaultValue) const {
    const ConfigValue* v = Find(configName);
    return v == nullptr ? defaultValue : v->floatValue;
}

std::string ConfigComponent::GetString(std::string_view configName,
                                       std::string_view defaultValue) const {
    const ConfigValue* v = Find(configName);
    return v == nullptr ? std::string(defaultValue) : v->stringValue;
}

}  // namespace Framework
