#pragma once
// The localization dictionary: raw strings by key for the current language,
// with {0}-style placeholders filled at lookup. Dictionary assets are read
// asynchronously through the resource loader and parsed by the dictionary
// parser hook (the game installs its XML parser); the outcome arrives on the
// event bus as LoadDictionarySuccessEventArgs or LoadDictionaryFailureEventArgs.

#include "engine/core/Object.h"
#include "framework/core/FrameworkComponent.h"
#include "framework/core/Text.h"
#include "framework/core/UserData.h"
#include "framework/event/GameEvent.h"
#include "framework/localization/Language.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Framework {

class EventComponent;
class ResourceComponent;

class LoadDictionarySuccessEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.LoadDictionarySuccessEventArgs")
public:
    LoadDictionarySuccessEventArgs(std::string dictionaryAssetName, float duration,
                                   Framework::UserData userData)
        : dictionaryAssetName_(std::move(dictionaryAssetName)),
          duration_(duration),
          userData_(std::move(userData)) {}
    const std::string& DictionaryAssetName() const { return dictionaryAssetName_; }
    float Duration() const { return duration_; }
    const Framework::UserData& GetUserData() const { return userData_; }

private:
    std::string dictionaryAssetName_;
    float duration_;
    Framework::UserData userData_;
};

class LoadDictionaryFailureEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.LoadDictionaryFailureEventArgs")
public:
    LoadDictionaryFailureEventArgs(std::string dictionaryAssetName, std::string errorMessage,
                                   Framework::UserData userData)
        : dictionaryAssetName_(std::move(dictionaryAssetName)),
          errorMessage_(std::move(errorMessage)),
          userData_(std::move(userData)) {}
    const std::string& DictionaryAssetName() const { return dictionaryAssetName_; }
    const std::string& ErrorMessage() const { return errorMessage_; }
    const Framework::UserData& GetUserData() const { return userData_; }

private:
    std::string dictionaryAssetName_;
    std::string errorMessage_;
    Framework::UserData userData_;
};

class LocalizationComponent;

// Turns the text of a dictionary asset into raw strings; answers false when
// the read fails.
using DictionaryParser =
    std::function<bool(LocalizationComponent& localization, std::string_view dictionaryString,
                       const UserData& userData)>;

class LocalizationComponent final : public FrameworkComponent {
public:
    LocalizationComponent();
    ~LocalizationComponent() override;

    void ReadFields(const Engine::DocumentNode& fields) override;

    // The current language; the system language while none has been set.
    Framework::Language GetLanguage() const;
    void SetLanguage(Framework::Language language) { language_ = language; }
    // The device's language (the application sets it at start).
    Framework::Language GetSystemLanguage() const { return systemLanguage_; }
    void SetSystemLanguage(Framework::Language language) { systemLanguage_ = language; }

    // Reads the asset through the resource loader and the dictionary parser.
    void ReadData(std::string dictionaryAssetName, int priority = 0, UserData userData = {});
    // Hands text to the dictionary parser at once.
    bool ParseData(std::string_view dictionaryString, const UserData& userData = {});
    void SetDictionaryParser(DictionaryParser parser) { parser_ = std::move(parser); }
    bool HasDictionaryParser() const { return static_cast<bool>(parser_); }

    bool HasRawString(std::string_view key) const;
    // The raw string of `key`, or "" when there is none.
    std::string GetRawString(std::string_view key) const;
    // Refuses (false) an empty key or a key that is already present.
    bool AddRawString(std::string_view key, std::string_view value);
    bool RemoveRawString(std::string_view key);
    void RemoveAllRawStrings() { strings_.clear(); }
    std::size_t DictionaryCount() const { return strings_.size(); }

    // The raw string of `key` with its {0}-style placeholders filled by `args`;
    // a key that is missing answers the key itself.
    template <class... Args>
    std::string GetString(std::string_view key, const Args&... args) const {
        const std::string* raw = Find(key);
        if (raw == nullptr)
            return MissingKey(key);
        if constexpr (sizeof...(Args) == 0) {
            return *raw;
        } else {
            return Text::Format(*raw, args...);
        }
    }

    void SetResourceComponent(ResourceComponent* resource);
    void SetEventComponent(EventComponent* events);

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    const std::string* Find(std::string_view key) const;
    static std::string MissingKey(std::string_view key);
    void Fire(const std::string& assetName, bool success, float duration, std::string errorMessage,
              const UserData& userData);

    Framework::Language language_ = Framework::Language::Unspecified;
    Framework::Language systemLanguage_ = Framework::Language::Unspecified;
    std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> strings_;
    DictionaryParser parser_;
    Engine::Ref<ResourceComponent> resource_;
    Engine::Ref<EventComponent> events_;
};

}  // namespace Framework
