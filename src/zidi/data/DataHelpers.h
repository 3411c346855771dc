#pragma once
// Installs the game's parsers into the framework's stores: the configuration
// file parser (ConfigExtension) and the XML dictionary parser
// (XmlLocalizationHelper). Data tables need no installing: their rows parse
// themselves.

namespace Framework {
class ConfigComponent;
class LocalizationComponent;
}  // namespace Framework

namespace ZIDI {

void InstallDataHelpers(Framework::ConfigComponent& config,
                        Framework::LocalizationComponent& localization);
// The same on the stores of the framework's component registry; a store that
// is not there is skipped.
void InstallDataHelpers();

}  // namespace ZIDI
