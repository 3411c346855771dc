#pragma once
// The byte-encoded form of the game's tables, made from their text form: the
// pack tool and the benchmarks turn "X.txt" into "X.bytes" with it.

#include <string>
#include <string_view>

namespace ZIDI::DataTableBytes {

// Parses `text` as the text table `dataTableName` ("Level", "Npc_Night") and
// answers its byte form in `bytes`. False, with the reason in `error`, when the
// name has no row type or the text does not parse (the parse logs its warning).
bool ConvertTextToBytes(std::string_view dataTableName, std::string_view text, std::string& bytes,
                        std::string* error = nullptr);

}  // namespace ZIDI::DataTableBytes
