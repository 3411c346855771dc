/*
 * Turns short names into full asset paths by filling one fixed pattern per kind of asset. Nothing
 * here checks that the asset exists. Only the dictionary path depends on state: its language
 * folder comes from a callback kept in the run context, or else from the localization store.
 */
#include "zidi/core/AssetUtility.h"

#include "engine/core/RunContext.h"
#include "framework/core/Text.h"
#include "framework/localization/Language.h"
#include "framework/localization/LocalizationComponent.h"
#include "zidi/core/GameEntry.h"

#include <utility>

namespace ZIDI::AssetUtility {
namespace {

constexpr std::string_view kDefaultLanguageName = "English";

// Wired by the run's start-up.
struct LanguageWiring {
    // Empty by default, which means the localization store is asked.
    LanguageNameSource source;
};

// Returns a reference so that the setter and the reader share the one slot of the current run.
LanguageNameSource& LanguageSource() {
    return Engine::RunContext::Get().GetOrCreate<LanguageWiring>().source;
}

std::string CurrentLanguageName() {
    // An installed source wins outright; its answer is used even when the store has another
    // language.
    if (const LanguageNameSource& source = LanguageSource())
        return source();
    const Framework::LocalizationComponent* localization = GameEntry::Localization();
    return std::string(localization != nullptr
                           ? Framework::LanguageName(localization->GetLanguage())
                           : kDefaultLanguageName);
}

// The result has no dot, so the patterns using it write "{0}.{1}". The k...Extension constants
// bring their own dot and are joined as "{0}{1}"; mixing the two gives a doubled or missing dot.
std::string_view DataExtension(bool fromBytes, std::string_view textExtension) {
    return fromBytes ? std::string_view("bytes") : textExtension;
}

}  // namespace

// "Main" gives "Assets/GameMain/Configs/Main.txt", or "Main.bytes" in the same folder when
// fromBytes is set.
std::string GetConfigAsset(std::string_view assetName, bool fromBytes) {
    return Framework::Text::Format("Assets/GameMain/Configs/{0}.{1}", assetName,
                                   DataExtension(fromBytes, "txt"));
}

std::string GetDataTableAsset(std::string_view assetName, bool fromBytes) {
    return Framework::Text::Format("Assets/GameMain/DataTables/{0}.{1}", assetName,
                                   DataExtension(fromBytes, "txt"));
}

std::string GetDictionaryAsset(std::string_view assetName, bool fromBytes) {
    // The temporary name lives until the call returns, which is long enough for the string_view
    // parameter.
    return GetDictionaryAsset(CurrentLanguageName(), assetName, fromBytes);
}

// "English" and "Default" give "Assets/GameMain/Localization/English/Dictionaries/Default.xml".
// The text form is xml here, not txt as for configs and tables.
std::string GetDictionaryAsset(std::string_view languageName, std::string_view assetName,
                               bool fromBytes) {
    return Framework::Text::Format("Assets/GameMain/Localization/{0}/Dictionaries/{1}.{2}",
                                   languageName, assetName, DataExtension(fromBytes, "xml"));
}

std::string GetFontAsset(std::string_view assetName) {
    return Framework::Text::Format("Assets/GameMain/Fonts/{0}.ttf", assetName);
}

std::string GetTextFontAsset(std::string_view assetName) {
    return Framework::Text::Format("Assets/GameMain/Fonts/{0}{1}", assetName, kFontAssetExtension);
}

std::string GetSceneAsset(std::string_view assetName) {
    return Framework::Text::Format("Assets/GameMain/Scenes/Level/{0}{1}", assetName,
                                   kSceneExtension);
}

// Forwards instead of repeating the pattern, so the two names can not drift apart.
std::string GetLevelSceneAsset(std::string_view assetName) {
    return GetSceneAsset(assetName);
}

std::string GetMusicAsset(std::string_view assetName) {
    return Framework::Text::Format("Assets/GameMain/Music/{0}.mp3", assetName);
}

std::string GetSoundAsset(std::string_view assetName) {
    return Framework::Text::Format("Assets/GameMain/Sounds/{0}.wav", assetName);
}

std::string GetEntityAsset(std::string_view assetName) {
    return Framework::Text::Format("Assets/GameMain/Entities/{0}{1}", assetName,
                                   kEntityTemplateExtension);
}

// Forms use the same .template format as entities and differ only in folder.
std::string GetUIFormAsset(std::string_view assetName) {
    return Framework::Text::Format("Assets/GameMain/UI/UIForms/{0}{1}", assetName,
                                   kEntityTemplateExtension);
}

std::string GetUISoundAsset(std::string_view assetName) {
    return Framework::Text::Format("Assets/GameMain/UI/UISounds/{0}.wav", assetName);
}

std::string GetUISpriteAsset(std::string_view assetName) {
    return Framework::Text::Format("Assets/GameMain/UI/UISprites/{0}.png", assetName);
}

// Replaces the previous source for the current run; paths already built keep their old language.
void SetLanguageNameSource(LanguageNameSource source) {
    LanguageSource() = std::move(source);
}

}  // namespace ZIDI::AssetUtility
