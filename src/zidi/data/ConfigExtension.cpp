/*
 * Fills the configuration store from the text of the configuration file and reads list values back
 * out of it. ParseData cuts each line into columns and adds the name and value as text; types
 * matter only when a value is read. The array readers build on each other: GetIntArray converts
 * the parts that GetStringArray splits, and passes on its empty result for a missing setting.
 */
#include "zidi/data/ConfigExtension.h"

#include "framework/config/ConfigComponent.h"
#include "framework/core/Log.h"
#include "framework/data_table/DataTableReader.h"
#include "framework/data_table/TextValue.h"

#include <exception>

namespace ZIDI::ConfigExtension {
namespace {

constexpr std::size_t kColumnCount = 4;

// Splits a line at TAB into exactly four columns; false on any other count.
bool SplitColumns(std::string_view line, std::array<std::string_view, kColumnCount>& columns) {
    std::size_t count = 0;
    for (;;) {
        const std::size_t tab = line.find('\t');
        // This test comes before the store, so a fifth column ends the split instead of writing
        // past the array. A TAB after the fourth column counts too, since it opens an empty fifth
        // one.
        if (count == kColumnCount)
            return false;
        // Without a further TAB, substr takes the whole rest as the last column. A line of TAB,
        // Speed, TAB, note, TAB, 5 gives an empty column, "Speed", "note" and "5".
        columns[count++] = line.substr(0, tab);
        if (tab == std::string_view::npos)
            break;
        line.remove_prefix(tab + 1);
    }
    return count == kColumnCount;
}

}  // namespace

bool ParseData(Framework::ConfigComponent& configComponent, std::string_view configString,
               const Framework::UserData& /*userData*/) {
    try {
        bool ok = true;
        Framework::DataTableReader::ForEachRowLine(configString, [&](std::string_view line) {
            // The callback returns nothing that could stop the iteration, so after the first bad
            // line the remaining ones are passed over here and add no settings.
            if (!ok)
                return;
            std::array<std::string_view, kColumnCount> columns;
            if (!SplitColumns(line, columns)) {
                Framework::Log::Warning(
                    "Can not parse config line string '{0}' which column count is invalid.", line);
                ok = false;
                return;
            }
            const std::string_view name = columns[1];
            if (!configComponent.AddConfig(name, columns[3])) {
                Framework::Log::Warning(
                    "Can not add config with config name '{0}' which may be invalid or duplicate.",
                    name);
                ok = false;
            }
        });
        return ok;
    } catch (const std::exception& e) {
        Framework::Log::Warning("Can not parse config string with exception '{0}'.", e.what());
        return false;
    }
}

std::optional<std::vector<std::string>> GetStringArray(
    const Framework::ConfigComponent& configComponent, std::string_view configName) {
    if (!configComponent.HasConfig(configName)) {
        configComponent.GetString(configName);  // logs the missing name
        return std::nullopt;
    }
    const std::string text = configComponent.GetString(configName);
    std::vector<std::string> parts;
    // The views in rest point into text, so text must stay alive and unchanged until the loop is
    // done; the parts themselves are copies.
    std::string_view rest = text;
    for (;;) {
        const std::size_t at = rest.find(ConfigSplitSeparators[0]);
        // Empty parts are kept: "a,,b" gives three parts with an empty middle one, and a value
        // with no comma gives a single part. The result therefore has at least one element.
        parts.emplace_back(rest.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        rest.remove_prefix(at + 1);
    }
}

std::optional<std::vector<int>> GetIntArray(const Framework::ConfigComponent& configComponent,
                                            std::string_view configName) {
    const auto parts = GetStringArray(configComponent, configName);
    if (!parts)
        return std::nullopt;
    std::vector<int> values;
    values.reserve(parts->size());
    for (const std::string& part : *parts) {
        int value = 0;
        if (!Framework::TextValue::TryParseInt(part, value)) {
            // One bad part drops the whole result, so a caller does not get a shortened list whose
            // positions have shifted.
            Framework::Log::Warning("Can not parse config '{0}' part '{1}' as an int.", configName,
                                    part);
            return std::nullopt;
        }
        values.push_back(value);
    }
    return values;
}

}  // namespace ZIDI::ConfigExtension
