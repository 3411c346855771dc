#pragma once
// What both table targets ask of a table that read: its byte form, as the
// pack tool writes it, reads back to the same rows and the same bytes.

#include "FuzzSupport.h"

#include "framework/data_table/BinaryReader.h"
#include "framework/data_table/DataTable.h"
#include "framework/data_table/DataTableReader.h"
#include "zidi/data/DataRowTypes.h"

#include <string_view>

namespace Fuzz {

inline void RequireStableByteForm(const ZIDI::DataRowTypes::Entry& rowType,
                                  const Framework::DataTableBase& table) {
    Framework::BinaryWriter bytes;
    rowType.writeRows(table, bytes);
    const auto copy = rowType.createDetached();
    if (!Framework::DataTableReader::ParseBytes(*copy, Framework::AsBytes(bytes.Bytes()), {}))
        Fail("the byte form written from a table that read does not read");
    Framework::BinaryWriter again;
    rowType.writeRows(*copy, again);
    if (copy->Count() != table.Count() || again.Bytes() != bytes.Bytes())
        Fail("a table changes on its way through the byte form");
}

}  // namespace Fuzz
