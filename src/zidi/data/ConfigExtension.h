#pragma once
// The game's side of the configuration store: the parser of the configuration
// file and the readers of array values.
//
// The file has one setting a line (CR, LF or CR LF); empty lines and lines
// starting with '#' are skipped. Every other line has exactly four TAB-separated
// columns, taken as they are: empty, the name, a comment, the value.

#include "framework/core/UserData.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {
class ConfigComponent;
}

namespace ZIDI::ConfigExtension {

// The separator of array values.
inline constexpr std::array<char, 1> ConfigSplitSeparators = {','};

// The config parser hook: adds every setting of `configString`. A line of
// another column count or a name given twice fails the whole read with a
// warning; settings added before the failure stay.
bool ParseData(Framework::ConfigComponent& configComponent, std::string_view configString,
               const Framework::UserData& userData);

// The text value split at ','; none when the setting is missing.
std::optional<std::vector<std::string>> GetStringArray(
    const Framework::ConfigComponent& configComponent, std::string_view configName);
// The same parts read as decimal ints; none, with a warning, when the setting
// is missing or a part is not an int.
std::optional<std::vector<int>> GetIntArray(const Framework::ConfigComponent& configComponent,
                                            std::string_view configName);

}  // namespace ZIDI::ConfigExtension
