// Arbitrary text read as every one of the game's tables, as the store reads a
// ".txt" table asset. A table that reads must come back unchanged from its
// byte form, which the pack tool writes from it.

#include "TableRoundTrip.h"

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
        Fuzz::RequireStableByteForm(rowType, *table);
    }
    return 0;
}
