// Arbitrary bytes read as every one of the game's tables, as the store reads a
// ".bytes" table asset. Whatever reads is written and read again: the second
// reading must give back the same bytes.

#include "TableRoundTrip.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    Fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    for (const ZIDI::DataRowTypes::Entry& rowType : ZIDI::DataRowTypes::All()) {
        const auto table = rowType.createDetached();
        if (!Framework::DataTableReader::ParseBytes(*table, input, {}))
            continue;
        // The input may spell a value in more than one way (a long 7-bit int,
        // a bool byte of 2); what the game writes has one spelling.
        Fuzz::RequireStableByteForm(rowType, *table);
    }
    return 0;
}
