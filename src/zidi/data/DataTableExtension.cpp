/*
 * Turns table names into row types and running reads, answers row lookups by id or by a column's
 * value, and parses comma-separated composite values. Loading splits the name, finds the row type,
 * creates the table in the store and only then starts its read. The lookups answer an empty result
 * when the table or the row is missing. The float-based parsers share one template that fixes the
 * component count, while Color32 has its own integer path with a range check.
 */
#include "zidi/data/DataTableExtension.h"

#include "framework/core/Log.h"
#include "framework/data_table/BinaryReader.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/data_table/TextValue.h"
#include "zidi/core/Constant.h"
#include "zidi/data/DRLevel.h"
#include "zidi/data/DRNpc.h"
#include "zidi/data/DRPlayer.h"
#include "zidi/data/DRSceneTheme.h"
#include "zidi/data/DataRowTypes.h"

#include <vector>

namespace ZIDI::DataTableExtension {
namespace {

// Splits `value` at ',' and parses the first N components as floats.
template <std::size_t N>
std::array<float, N> ParseFloats(std::string_view value) {
    std::array<float, N> result{};
    std::size_t i = 0;
    // Stops after N components without looking at the rest: for N = 2, "1,2,abc" gives {1, 2} and
    // "abc" is never parsed.
    while (i < N) {
        const std::size_t comma = value.find(',');
        const std::string_view part = value.substr(0, comma);
        if (!Framework::TextValue::TryParseFloat(part, result[i])) {
            throw Framework::DataFormatError(fmt::format("Component '{0}' is not a float.", part));
        }
        ++i;
        // No comma means this was the last component. It is already counted in `i`, so the check
        // below sees how many were really read.
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    // For N = 4, the text "1,2" leaves the loop with i = 2 and is refused as 4 needed, 2 given. An
    // empty text fails earlier, as its one empty part has to parse as a float.
    if (i < N) {
        throw Framework::DataFormatError(
            fmt::format("{0} components are needed, {1} are given.", N, i));
    }
    return result;
}

// Answers views into `text`, so the parts must not outlive the characters behind it. The result
// has at least one part: "" gives one empty part, and "a," gives "a" and "".
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

void LoadDataTable(Framework::DataTableComponent& dataTableComponent,
                   std::string_view dataTableName, std::string_view dataTableAssetName,
                   const Framework::UserData& userData) {
    if (dataTableName.empty()) {
        Framework::Log::Warning("Data table name is invalid.");
        return;
    }
    const std::vector<std::string_view> parts = Split(dataTableName, '_');
    // "Npc_Night" splits in two and passes; "Npc_Night_2" splits in three and is refused, since
    // there is one place for a row type and one for a table name.
    if (parts.size() > 2) {
        Framework::Log::Warning("Data table name is invalid.");
        return;
    }
    const std::string className = std::string(DataRowClassPrefixName) + std::string(parts[0]);
    const DataRowTypes::Entry* rowType = DataRowTypes::Find(className);
    if (rowType == nullptr) {
        Framework::Log::Warning("Can not get data row type with class name '{0}'.", className);
        return;
    }
    // A plain "Level" asks for the table with the empty name, and so does "Level_", whose second
    // part is empty.
    const std::string_view tableName = parts.size() == 2 ? parts[1] : std::string_view();
    Framework::DataTableBase* table = rowType->createInStore(dataTableComponent, tableName);
    if (table == nullptr)
        return;  // the store has logged that the table exists
    table->ReadData(std::string(dataTableAssetName), Constant::AssetPriority::DataTableAsset,
                    userData);
}

std::string GetLevelAssetNameById(const Framework::DataTableComponent& dataTableComponent, int id) {
    const auto* table = dataTableComponent.GetDataTable<DRLevel>();
    // A missing table and a missing row both end up as a null row, so the one check below covers
    // the two cases.
    const DRLevel* row = table == nullptr ? nullptr : table->GetDataRow(id);
    if (row == nullptr) {
        Framework::Log::Warning("Can not get level '{0}' from data table.", id);
        return {};
    }
    return row->AssetName();
}

const DRNpc* GetNpcDataByType(const Framework::DataTableComponent& dataTableComponent, int type) {
    const auto* table = dataTableComponent.GetDataTable<DRNpc>();
    if (table == nullptr)
        return nullptr;
    // The type is an ordinary column and not the row id, hence the search by predicate in place of
    // the id lookup.
    return table->GetDataRow([type](const DRNpc& row) { return row.NpcType() == type; });
}

const DRPlayer* GetPlayerById(const Framework::DataTableComponent& dataTableComponent, int id) {
    const auto* table = dataTableComponent.GetDataTable<DRPlayer>();
    return table == nullptr ? nullptr : table->GetDataRow(id);
}

const DRSceneTheme* GetThemeDataByIndex(const Framework::DataTableComponent& dataTableComponent,
                                        int index) {
    const auto* table = dataTableComponent.GetDataTable<DRSceneTheme>();
    if (table == nullptr)
        return nullptr;
    return table->GetDataRow(
        [index](const DRSceneTheme& row) { return row.ThemeIndex() == index; });
}

Engine::Color32 ParseColor32(std::string_view value) {
    const std::vector<std::string_view> parts = Split(value, ',');
    // Checked before the loop, which indexes parts[0] to parts[3] without a further test.
    if (parts.size() < 4) {
        throw Framework::DataFormatError(
            fmt::format("4 components are needed, {0} are given.", parts.size()));
    }
    std::array<unsigned char, 4> bytes{};
    for (std::size_t i = 0; i < 4; ++i) {
        int component = 0;
        // The range is tested while the value is still an int; the cast below would otherwise wrap
        // 256 to 0 and -1 to 255 unnoticed.
        if (!Framework::TextValue::TryParseInt(parts[i], component) || component < 0 ||
            component > 255) {
            throw Framework::DataFormatError(
                fmt::format("Component '{0}' is not a byte.", parts[i]));
        }
        bytes[i] = static_cast<unsigned char>(component);
    }
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

Engine::Color ParseColor(std::string_view value) {
    const auto c = ParseFloats<4>(value);
    return {c[0], c[1], c[2], c[3]};
}

Engine::Quat ParseQuaternion(std::string_view value) {
    const auto c = ParseFloats<4>(value);
    // The components are handed on in the order they are written; no normalisation is done here,
    // so the text has to hold the values as they are to be used.
    return {c[0], c[1], c[2], c[3]};
}

Engine::Rect ParseRect(std::string_view value) {
    const auto c = ParseFloats<4>(value);
    return {c[0], c[1], c[2], c[3]};
}

Engine::Vec2 ParseVector2(std::string_view value) {
    const auto c = ParseFloats<2>(value);
    return {c[0], c[1]};
}

Engine::Vec3 ParseVector3(std::string_view value) {
    const auto c = ParseFloats<3>(value);
    return {c[0], c[1], c[2]};
}

Engine::Vec4 ParseVector4(std::string_view value) {
    const auto c = ParseFloats<4>(value);
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace ZIDI::DataTableExtension
