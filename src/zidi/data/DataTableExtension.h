#pragma once
// The game's layer over the data-table store: the row type of a table name,
// the start of a table's read, the lookups the game uses and the text forms of
// composite values.

#include "engine/core/Math.h"
#include "framework/core/UserData.h"

#include <array>
#include <string>
#include <string_view>

namespace Framework {
class DataTableComponent;
}

namespace ZIDI {

class DRNpc;
class DRPlayer;
class DRSceneTheme;

namespace DataTableExtension {

// The row type of a table named X is the class of this prefix and X ("ZIDI.DRLevel").
inline constexpr std::string_view DataRowClassPrefixName = "ZIDI.DR";
// The column separator of text rows.
inline constexpr std::array<char, 1> DataSplitSeparators = {'\t'};
// Trimmed from both ends of every text column.
inline constexpr std::array<char, 1> DataTrimSeparators = {'"'};

// Creates the table of `dataTableName` ("Level", or "Npc_Night" for the table
// "Night" of row type ZIDI.DRNpc) and starts its read at the data-table
// priority. The outcome arrives as the store's load event carrying `userData`.
// A name that is empty, has more than two parts or names no row type is
// refused with a warning, and then no event follows.
void LoadDataTable(Framework::DataTableComponent& dataTableComponent,
                   std::string_view dataTableName, std::string_view dataTableAssetName,
                   const Framework::UserData& userData);

// The AssetName of level row `id`; "" (with a warning) when there is none.
std::string GetLevelAssetNameById(const Framework::DataTableComponent& dataTableComponent, int id);
// The first NPC row, in read order, of that NpcType; none if no row matches.
const DRNpc* GetNpcDataByType(const Framework::DataTableComponent& dataTableComponent, int type);
const DRPlayer* GetPlayerById(const Framework::DataTableComponent& dataTableComponent, int id);
// The first scene-theme row, in read order, of that ThemeIndex; none if no row matches.
const DRSceneTheme* GetThemeDataByIndex(const Framework::DataTableComponent& dataTableComponent,
                                        int index);

// Composite values written in one column, components separated by ','. Extra
// components are ignored; too few, or one that does not parse, raise
// Framework::DataFormatError (so a row parse that uses them fails its table).
Engine::Color32 ParseColor32(std::string_view value);
Engine::Color ParseColor(std::string_view value);
Engine::Quat ParseQuaternion(std::string_view value);
Engine::Rect ParseRect(std::string_view value);
Engine::Vec2 ParseVector2(std::string_view value);
Engine::Vec3 ParseVector3(std::string_view value);
Engine::Vec4 ParseVector4(std::string_view value);

}  // namespace DataTableExtension
}  // namespace ZIDI
