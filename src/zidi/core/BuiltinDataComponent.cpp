/*
 * Takes two texts from the scene document and parses them later on request. ReadFields only stores
 * the raw text; InitBuildInfo and InitDefaultDictionary do the parsing and must be called after
 * it. Missing or broken text is logged and never stops the start-up.
 */
#include "zidi/core/BuiltinDataComponent.h"

#include "engine/platform/Paths.h"
#include "engine/scene/Document.h"
#include "framework/core/Log.h"
#include "framework/localization/LocalizationComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/GameJsonHelper.h"

namespace ZIDI {
namespace {

// Inline text wins over a named asset, even when it is empty. An asset that can not be read gives
// the same empty result as no field at all.
std::optional<std::string> ReadTextField(const Engine::DocumentNode& fields,
                                         std::string_view inlineKey, std::string_view assetKey) {
    if (fields.Has(inlineKey))
        return fields.GetString(inlineKey);
    if (fields.Has(assetKey)) {
        const std::string name = fields.GetString(assetKey);
        auto text = Engine::Paths::ReadBuiltinAsset(name);
        if (!text)
            Framework::Log::Warning("Can not find built-in asset '{0}'.", name);
        return text;
    }
    return std::nullopt;
}

}  // namespace

void BuiltinDataComponent::ReadFields(const Engine::DocumentNode& fields) {
    m_BuildInfoTextAsset = ReadTextField(fields, "buildInfoText", "buildInfo");
    m_DefaultDictionaryTextAsset =
        ReadTextField(fields, "defaultDictionaryText", "defaultDictionary");
}

void BuiltinDataComponent::InitBuildInfo() {
    if (!m_BuildInfoTextAsset || m_BuildInfoTextAsset->empty()) {
        Framework::Log::Info("Build info can not be found or empty.");
        return;
    }
    // Text that is not JSON is a broken asset, not a reason to stop the game:
    // it is reported like any other parse failure.
    m_BuildInfo = GameJsonHelper::ToObject<ZIDI::BuildInfo>(*m_BuildInfoTextAsset);
    if (!m_BuildInfo)
        Framework::Log::Warning("Parse build info failure.");
}

void BuiltinDataComponent::InitDefaultDictionary() {
    if (!m_DefaultDictionaryTextAsset || m_DefaultDictionaryTextAsset->empty()) {
        Framework::Log::Info("Default dictionary can not be found or empty.");
        return;
    }
    Framework::LocalizationComponent* localization = GameEntry::Localization();
    // Also fails when GameEntry has not started yet, since Localization() is null until then.
    if (!localization || !localization->ParseData(*m_DefaultDictionaryTextAsset)) {
        Framework::Log::Warning("Parse default dictionary failure.");
    }
}

}  // namespace ZIDI
