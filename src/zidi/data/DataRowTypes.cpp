/*
 * Maps a class name given as text to functions that work on the matching row type. Each template
 * below is instantiated once per row type and its address is stored in a constant table, so
 * callers handle every table through the same function signatures. Find and All hand out views of
 * that table, which lives as long as the program. A new row type needs a ClassNameOf
 * specialization and an entry in kEntries.
 */
#include "zidi/data/DataRowTypes.h"

#include "framework/data_table/BinaryReader.h"
#include "framework/data_table/DataTableComponent.h"
#include "zidi/data/DREntity.h"
#include "zidi/data/DRLevel.h"
#include "zidi/data/DRMusic.h"
#include "zidi/data/DRNpc.h"
#include "zidi/data/DRPlayer.h"
#include "zidi/data/DRSceneTheme.h"
#include "zidi/data/DRSound.h"
#include "zidi/data/DRUIForm.h"
#include "zidi/data/DRUISound.h"

#include <array>
#include <string>

namespace ZIDI::DataRowTypes {
namespace {

// The general form has no body on purpose of use: a row type without a specialization can not form
// a constant entry, so the build stops instead of giving it a wrong name.
template <class T>
constexpr std::string_view ClassNameOf();
template <>
constexpr std::string_view ClassNameOf<DREntity>() {
    return "ZIDI.DREntity";
}
template <>
constexpr std::string_view ClassNameOf<DRLevel>() {
    return "ZIDI.DRLevel";
}
template <>
constexpr std::string_view ClassNameOf<DRMusic>() {
    return "ZIDI.DRMusic";
}
template <>
constexpr std::string_view ClassNameOf<DRNpc>() {
    return "ZIDI.DRNpc";
}
template <>
constexpr std::string_view ClassNameOf<DRPlayer>() {
    return "ZIDI.DRPlayer";
}
template <>
constexpr std::string_view ClassNameOf<DRSceneTheme>() {
    return "ZIDI.DRSceneTheme";
}
template <>
constexpr std::string_view ClassNameOf<DRSound>() {
    return "ZIDI.DRSound";
}
template <>
constexpr std::string_view ClassNameOf<DRUIForm>() {
    return "ZIDI.DRUIForm";
}
template <>
constexpr std::string_view ClassNameOf<DRUISound>() {
    return "ZIDI.DRUISound";
}

template <class T>
Framework::DataTableBase* CreateInStore(Framework::DataTableComponent& store,
                                        std::string_view tableName) {
    return store.CreateDataTable<T>(tableName, std::string(ClassNameOf<T>()));
}

template <class T>
std::unique_ptr<Framework::DataTableBase> CreateDetached() {
    return std::make_unique<Framework::DataTable<T>>(std::string(), std::string(ClassNameOf<T>()));
}

template <class T>
void WriteRows(const Framework::DataTableBase& table, Framework::BinaryWriter& writer) {
    // The cast below is valid only for a table whose rows are T, so a table of another row type is
    // left alone and writes nothing.
    if (table.RowType() != typeid(T))
        return;
    // The length goes in front of the row but is known only once the row is written, so each row
    // is built in this scratch writer first. For a row of 200 bytes the prefix takes two bytes, C8
    // 01, and the row follows.
    Framework::BinaryWriter row;
    for (const T& r : static_cast<const Framework::DataTable<T>&>(table).Rows()) {
        row.Clear();
        r.WriteDataRow(row);
        writer.Write7BitEncodedInt32(static_cast<std::int32_t>(row.Bytes().size()));
        writer.WriteBytes(row.Bytes());
    }
}

template <class T>
constexpr Entry MakeEntry() {
    return Entry{ClassNameOf<T>(), &CreateInStore<T>, &CreateDetached<T>, &WriteRows<T>};
}

constexpr std::array kEntries = {
    MakeEntry<DREntity>(), MakeEntry<DRLevel>(),  MakeEntry<DRMusic>(),
    MakeEntry<DRNpc>(),    MakeEntry<DRPlayer>(), MakeEntry<DRSceneTheme>(),
    MakeEntry<DRSound>(),  MakeEntry<DRUIForm>(), MakeEntry<DRUISound>(),
};

}  // namespace

// The match is exact and includes the prefix: "ZIDI.DRLevel" is found, while "DRLevel" gives null.
const Entry* Find(std::string_view className) {
    for (const Entry& entry : kEntries) {
        if (entry.className == className)
            return &entry;
    }
    return nullptr;
}

std::span<const Entry> All() {
    return kEntries;
}

}  // namespace ZIDI::DataRowTypes
