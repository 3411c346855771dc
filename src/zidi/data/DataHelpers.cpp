/*
 * Connects the framework's configuration and localization stores to the game's text parsers. Only
 * the function pointers are set; nothing is parsed here.
 */
#include "zidi/data/DataHelpers.h"

#include "framework/config/ConfigComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "zidi/data/ConfigExtension.h"
#include "zidi/data/XmlLocalizationHelper.h"

namespace ZIDI {

void InstallDataHelpers(Framework::ConfigComponent& config,
                        Framework::LocalizationComponent& localization) {
    config.SetConfigParser(&ConfigExtension::ParseData);
    localization.SetDictionaryParser(&XmlLocalizationHelper::ParseData);
}

void InstallDataHelpers() {
    // The two lookups are independent, so a missing configuration store does not keep the
    // dictionary parser from being installed.
    if (auto* config = Framework::Services::Find<Framework::ConfigComponent>()) {
        config->SetConfigParser(&ConfigExtension::ParseData);
    }
    if (auto* localization = Framework::Services::Find<Framework::LocalizationComponent>()) {
        localization->SetDictionaryParser(&XmlLocalizationHelper::ParseData);
    }
}

}  // namespace ZIDI
