#pragma once
// The store's read of a table asset. Text tables: one row a line (CR, LF or
// CR LF), empty lines and lines starting with '#' skipped. Byte-encoded tables:
// rows one after another, each a 7-bit encoded byte length and that many bytes.
// A failing row ends the read as failed with a warning; rows added before it
// stay in the table.

#include "framework/core/UserData.h"
#include "framework/data_table/BinaryReader.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Framework {

class DataTableBase;

namespace DataTableReader {

// Whether an asset of this name holds the byte-encoded form (".bytes").
bool IsBytesAsset(std::string_view assetName);

bool ParseText(DataTableBase& table, std::string_view text, const UserData& userData);
bool ParseBytes(DataTableBase& table, std::span<const std::uint8_t> bytes,
                const UserData& userData);
// Text or bytes by the asset's name.
bool Parse(DataTableBase& table, std::string_view assetName, std::string_view data,
           const UserData& userData);

// Calls `row` with each row line of a text table, in order.
template <class Fn>
void ForEachRowLine(std::string_view text, Fn&& row);

// Calls `row` with the bytes of each row of a byte-encoded table, in order,
// until it answers false; answers whether every row was accepted. A broken
// row length raises DataFormatError.
template <class Fn>
bool ForEachByteRow(std::span<const std::uint8_t> bytes, Fn&& row);

// Raised by ForEachByteRow; out of line so that the loop stays small.
[[noreturn]] void ThrowInvalidRowLength(std::int32_t length);

}  // namespace DataTableReader

// A UTF-8 byte order mark at the start of a text asset is not part of its
// first line.
inline std::string_view SkipByteOrderMark(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return text;
}

template <class Fn>
void DataTableReader::ForEachRowLine(std::string_view text, Fn&& row) {
    text = SkipByteOrderMark(text);
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;
        const std::string_view line(p, static_cast<std::size_t>(lineEnd - p));
        if (lineEnd < end && *lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n')
            ++lineEnd;
        p = lineEnd + 1;
        if (line.empty() || line.front() == '#')
            continue;
        row(line);
    }
}

template <class Fn>
bool DataTableReader::ForEachByteRow(std::span<const std::uint8_t> bytes, Fn&& row) {
    BinaryReader reader(bytes);
    while (reader.Remaining() > 0) {
        const std::int32_t length = reader.Read7BitEncodedInt32();
        if (length < 0)
            ThrowInvalidRowLength(length);
        if (!row(reader.ReadBytes(static_cast<std::size_t>(length))))
            return false;
    }
    return true;
}

}  // namespace Framework
