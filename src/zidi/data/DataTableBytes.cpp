/*
 * Re-encodes a text table as bytes by way of a detached table object: the table name picks a row
 * type, that type makes the table, the text parser fills it, and the same type writes its rows
 * out.
 */
#include "zidi/data/DataTableBytes.h"

#include "framework/data_table/BinaryReader.h"
#include "framework/data_table/DataTable.h"
#include "framework/data_table/DataTableReader.h"
#include "zidi/data/DataRowTypes.h"
#include "zidi/data/DataTableExtension.h"

#include <fmt/core.h>

namespace ZIDI::DataTableBytes {

bool ConvertTextToBytes(std::string_view dataTableName, std::string_view text, std::string& bytes,
                        std::string* error) {
    // Just the part before the first '_' picks the type: "Npc_Night" gives "Npc". Without a '_',
    // find answers npos and substr keeps the whole name.
    const std::string_view rowTypeName = dataTableName.substr(0, dataTableName.find('_'));
    const std::string className =
        std::string(DataTableExtension::DataRowClassPrefixName) + std::string(rowTypeName);
    const DataRowTypes::Entry* rowType = DataRowTypes::Find(className);
    if (rowType == nullptr) {
        if (error != nullptr)
            *error = fmt::format("Can not get data row type with class name '{0}'.", className);
        return false;
    }
    const auto table = rowType->createDetached();
    if (!Framework::DataTableReader::ParseText(*table, text, {})) {
        if (error != nullptr)
            *error = fmt::format("Can not parse data table '{0}'.", dataTableName);
        return false;
    }
    Framework::BinaryWriter writer;
    rowType->writeRows(*table, writer);
    // `bytes` is assigned only after both checks have passed, so a failed call leaves the caller's
    // string untouched.
    bytes = writer.TakeBytes();
    return true;
}

}  // namespace ZIDI::DataTableBytes
