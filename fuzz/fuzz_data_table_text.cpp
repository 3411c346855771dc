// Arbitrary text read as every one of the game's tables, as the store reads a
// ".txt" table asset. A table that reads must come back unchanged from its
// byte form, which the pack tool writes from it.

#include "FuzzSupport.h"

#include "framework/data_table/BinaryReader.h"
#include "framework/data_table/DataTable.h"
#include "framework/data_table/DataTableReader.h"
#include "zidi/data/DataRowTypes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    Fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = Fuzz::AsText(data, size);
    for (const ZIDI::DataRowTypes::Entry& rowType : ZIDI::DataRowTypes::All()) {
        const auto table = rowType.createDetached();
        if (!Framework::DataTableReader::ParseText(*table, text, {}))
            continue;
        Framework::BinaryWriter bytes;
        rowType.writeRows(*table, bytes);
        const auto copy = rowType.createDetached();
        if (!Framework::DataTableReader::ParseBytes(*copy, Framework::AsBytes(bytes.Bytes()), {}))
            Fuzz::Fail("the byte form of a text table does not read");
        Framework::BinaryWriter again;
        rowType.writeRows(*copy, again);
        if (copy->Count() != table->Count() || again.Bytes() != bytes.Bytes())
            Fuzz::Fail("a text table changes on its way through the byte form");
    }
    return 0;
}
