#pragma once
// The configuration store: named settings, each kept in four forms (bool,
// int, float, text) parsed once when it is added. The configuration asset is
// read asynchronously through the resource loader and turned into settings by
// the config parser hook (the game installs its own); the outcome arrives on
// the event bus as LoadConfigSuccessEventArgs or LoadConfigFailureEventArgs.
//
// Asking for a name that is not in the store is an error: it is logged as
// "Config name '{0}' is not exist." and answers the empty value of its kind,
// so a broken configuration file never stops the game. Each missing name is
// logged once until the store is emptied: readers such as followers ask every
// step, and one line says as much as a hundred.

#include "engine/core/Object.h"
#include "framework/core/FrameworkComponent.h"
#include "framework/core/UserData.h"
#include "framework/event/GameEvent.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace Framework {

class EventComponent;
class ResourceComponent;

class LoadConfigSuccessEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.LoadConfigSuccessEventArgs")
public:
    LoadConfigSuccessEventArgs(std::string configAssetName, float duration,
                               Framework::UserData userData)
        : configAssetName_(std::move(configAssetName)),
          duration_(duration),
          userData_(std::move(userData)) {}
    const std::string& ConfigAssetName() const { return configAssetName_; }
    float Duration() const { return duration_; }
    const Framework::UserData& GetUserData() const { return userData_; }

private:
    std::string configAssetName_;
    float duration_;
    Framework::UserData userData_;
};

class LoadConfigFailureEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.LoadConfigFailureEventArgs")
public:
    LoadConfigFailureEventArgs(std::string configAssetName, std::string errorMessage,
                               Framework::UserData userData)
        : configAssetName_(std::move(configAssetName)),
          errorMessage_(std::move(errorMessage)),
          userData_(std::move(userData)) {}
    const std::string& ConfigAssetName() const { return configAssetName_; }
    const std::string& ErrorMessage() const { return errorMessage_; }
    const Framework::UserData& GetUserData() const { return userData_; }

private:
    std::string configAssetName_;
    std::string errorMessage_;
    Framework::UserData userData_;
};

class ConfigComponent;

// Turns the text of a configuration asset into settings; answers false when
// the read fails.
using ConfigParser = std::function<bool(ConfigComponent& config, std::string_view configString,
                                        const UserData& userData)>;

class ConfigComponent final : public FrameworkComponent {
public:
    ConfigComponent();
    ~ConfigComponent() override;

    // Reads the asset through the resource loader and the config parser.
    void ReadData(std::string configAssetName, int priority = 0, UserData userData = {});
    // Hands text to the config parser at once.
    bool ParseData(std::string_view configString, const UserData& userData = {});
    void SetConfigParser(ConfigParser parser) { parser_ = std::move(parser); }
    bool HasConfigParser() const { return static_cast<bool>(parser_); }

    bool HasConfig(std::string_view configName) const;
    // Adds a setting from its text; the other three forms are parsed from it.
    // Refuses (false) an empty name or a name that is already present.
    bool AddConfig(std::string_view configName, std::string_view value);
    bool AddConfig(std::string_view configName, bool boolValue, int intValue, float floatValue,
                   std::string_view stringValue);
    bool RemoveConfig(std::string_view configName);
    // Also forgets which missing names were already logged.
    void RemoveAllConfigs();
    std::size_t Count() const { return configs_.size(); }

    // A missing name is logged as an error and answers false, 0, 0 or "".
    bool GetBool(std::string_view configName) const;
    int GetInt(std::string_view configName) const;
    float GetFloat(std::string_view configName) const;
    std::string GetString(std::string_view configName) const;
    // A missing name answers the default, silently.
    bool GetBool(std::string_view configName, bool defaultValue) const;
    int GetInt(std::string_view configName, int defaultValue) const;
    float GetFloat(std::string_view configName, float defaultValue) const;
    std::string GetString(std::string_view configName, std::string_view defaultValue) const;

    // The services reads go through; when not set, the ones in the framework's
    // component registry.
    void SetResourceComponent(ResourceComponent* resource);
    void SetEventComponent(EventComponent* events);

private:
    struct ConfigValue {
        bool boolValue = false;
        int intValue = 0;
        float floatValue = 0;
        std::string stringValue;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    const ConfigValue* Find(std::string_view configName) const;
    const ConfigValue* FindOrLog(std::string_view configName) const;
    void Fire(const std::string& assetName, bool success, float duration, std::string errorMessage,
              const UserData& userData);

    std::unordered_map<std::string, ConfigValue, NameHash, std::equal_to<>> configs_;
    // Missing names already logged; the getters are const, and the store is
    // used on the main thread only.
    mutable std::unordered_set<std::string, NameHash, std::equal_to<>> loggedMissingNames_;
    ConfigParser parser_;
    Engine::Ref<ResourceComponent> resource_;
    Engine::Ref<EventComponent> events_;
};

}  // namespace Framework
