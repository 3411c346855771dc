/*
 * Keeps the dictionary strings and the chosen language, and loads dictionary assets into them.
 * ReadData starts a load whose callbacks pass the bytes to ParseData, which leaves the work to the
 * installed parser; Fire then reports the outcome on the event bus. The parser must therefore be
 * set before a load completes. Lookups share Find, and changing the language leaves the stored
 * strings as they are.
 */
#include "framework/localization/LocalizationComponent.h"

#include "engine/scene/Document.h"
#include "framework/core/Log.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"

namespace Framework {

LocalizationComponent::LocalizationComponent() = default;

LocalizationComponent::~LocalizationComponent() = default;

// An absent or unknown name leaves the language unchanged. The match is exact, so "english" only
// gives the warning.
void LocalizationComponent::ReadFields(const Engine::DocumentNode& fields) {
    // A document may fix the language, e.g. {"type": "LocalizationComponent", "language":
    // "English"}.
    const std::string name = fields.GetString("language");
    if (name.empty())
        return;
    if (const auto language = ParseLanguage(name)) {
        language_ = *language;
    } else {
        Log::Warning("Language '{0}' is invalid.", name);
    }
}

// Decided at each call, so a system language set later still takes effect while no language is
// chosen.
Language LocalizationComponent::GetLanguage() const {
    return language_ == Language::Unspecified ? systemLanguage_ : language_;
}

void LocalizationComponent::SetResourceComponent(ResourceComponent* resource) {
    resource_ = resource;
}

void LocalizationComponent::SetEventComponent(EventComponent* events) {
    events_ = events;
}

// The parser gets this component and works on the live dictionary, so strings it adds before
// answering false stay there.
bool LocalizationComponent::ParseData(std::string_view dictionaryString, const UserData& userData) {
    if (!parser_) {
        Log::Warning("There is no dictionary parser to read dictionary data.");
        return false;
    }
    return parser_(*this, dictionaryString, userData);
}

// Failures are told through Fire rather than to the caller; without a resource component that
// happens before this method returns.
void LocalizationComponent::ReadData(std::string dictionaryAssetName, int priority,
                                     UserData userData) {
    ResourceComponent* resource = resource_.Get();
    // The component that was set wins; the service lookup is made per call and its result is not
    // stored.
    if (resource == nullptr)
        resource = Services::Find<ResourceComponent>();
    if (resource == nullptr) {
        Fire(dictionaryAssetName, false, 0,
             "There is no resource component to load the dictionary asset.", userData);
        return;
    }
    // The load may end after this component is gone, so the callbacks hold a Ref and test it
    // instead of capturing `this`.
    const Engine::Ref<LocalizationComponent> self(this);
    LoadAssetCallbacks callbacks;
    callbacks.success = [self](const std::string& assetName, const AssetPtr& asset, float duration,
                               const UserData& data) {
        LocalizationComponent* localization = self.Get();
        if (localization == nullptr)
            return;
        // A load can succeed and still bring no asset; it counts as a failure, as does a parser
        // that answers false.
        if (!asset) {
            Log::Warning("Dictionary asset '{0}' is invalid.", assetName);
            localization->Fire(assetName, false, 0,
                               fmt::format("Dictionary asset '{0}' is invalid.", assetName), data);
            return;
        }
        if (!localization->ParseData(asset->bytes, data)) {
            localization->Fire(assetName, false, 0,
                               fmt::format("Can not parse dictionary asset '{0}'.", assetName),
                               data);
            return;
        }
        localization->Fire(assetName, true, duration, {}, data);
    };
    callbacks.failure = [self](const std::string& assetName, LoadResourceStatus /*status*/,
                               const std::string& errorMessage, const UserData& data) {
        if (LocalizationComponent* localization = self.Get()) {
            localization->Fire(assetName, false, 0, errorMessage, data);
        }
    };
    resource->LoadAsset(std::move(dictionaryAssetName), priority, std::move(callbacks),
                        std::move(userData));
}

// The duration is used only for success and the message only for failure. With no event component,
// the log is the one place where the outcome shows.
void LocalizationComponent::Fire(const std::string& assetName, bool success, float duration,
                                 std::string errorMessage, const UserData& userData) {
    EventComponent* events = events_.Get();
    if (events == nullptr)
        events = Services::Find<EventComponent>();
    if (events == nullptr) {
        Log::Warning("Dictionary '{0}' {1}, and there is no event component to tell.", assetName,
                     success ? "loaded" : "failed to load");
        return;
    }
    if (success) {
        events->Fire<LoadDictionarySuccessEventArgs>(this, assetName, duration, userData);
    } else {
        events->Fire<LoadDictionaryFailureEventArgs>(this, assetName, std::move(errorMessage),
                                                     userData);
    }
}

// KeyHash is transparent, so the search needs no temporary std::string. The pointer stays valid
// while other keys are added, until its own entry is removed.
const std::string* LocalizationComponent::Find(std::string_view key) const {
    const auto it = strings_.find(key);
    return it == strings_.end() ? nullptr : &it->second;
}

bool LocalizationComponent::HasRawString(std::string_view key) const {
    return Find(key) != nullptr;
}

// A missing key and a stored empty string look the same here; HasRawString tells them apart.
std::string LocalizationComponent::GetRawString(std::string_view key) const {
    const std::string* raw = Find(key);
    return raw == nullptr ? std::string() : *raw;
}

// The first value wins: adding a present key again changes nothing, so replacing a string takes
// RemoveRawString first.
bool LocalizationComponent::AddRawString(std::string_view key, std::string_view value) {
    if (key.empty() || HasRawString(key))
        return false;
    strings_.emplace(std::string(key), std::string(value));
    return true;
}

bool LocalizationComponent::RemoveRawString(std::string_view key) {
    const auto it = strings_.find(key);
    if (it == strings_.end())
        return false;
    strings_.erase(it);
    return true;
}

// Answering the key makes a missing text visible on screen and keeps GetString from failing.
std::string LocalizationComponent::MissingKey(std::string_view key) {
    Log::Debug("Dictionary has no key '{0}'.", key);
    return std::string(key);
}

}  // namespace Framework
