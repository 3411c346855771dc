/*
 * Walks one text row from left to right and converts its columns on demand. Every typed read goes
 * through Next, which cuts off one column, trims its quotes and counts it; that count is what the
 * error messages name. There is no way back, so callers must ask for the columns in table order,
 * starting with ReadId.
 */
#include "zidi/data/DataRowColumns.h"

#include "framework/data_table/BinaryReader.h"
#include "framework/data_table/TextValue.h"
#include "zidi/data/DataTableExtension.h"

#include <fmt/core.h>

#include <cstring>

namespace ZIDI {
namespace {

constexpr char kSplit = DataTableExtension::DataSplitSeparators[0];
constexpr char kTrim = DataTableExtension::DataTrimSeparators[0];

std::string_view TrimQuotes(std::string_view column) {
    while (!column.empty() && column.front() == kTrim)
        column.remove_prefix(1);
    // The emptiness test is needed again here: a column made only of quotes is already used up by
    // the first loop.
    while (!column.empty() && column.back() == kTrim)
        column.remove_suffix(1);
    return column;
}

}  // namespace

std::string_view DataRowColumns::Next() {
    // Counting comes before the check so that the error names the column asked for: after a row of
    // four columns, the fifth call reports column 4.
    ++column_;
    if (done_) {
        throw Framework::DataFormatError(fmt::format("Data row has no column {0}.", column_));
    }
    // An empty rest skips memchr, since its data pointer may be null. It still yields one empty
    // column, as after a TAB at the end of a row.
    const void* tab = rest_.empty() ? nullptr : std::memchr(rest_.data(), kSplit, rest_.size());
    std::string_view column = rest_;
    if (tab == nullptr) {
        done_ = true;
    } else {
        const auto length = static_cast<std::size_t>(static_cast<const char*>(tab) - rest_.data());
        column = rest_.substr(0, length);
        rest_.remove_prefix(length + 1);
    }
    return TrimQuotes(column);
}

int DataRowColumns::ReadId() {
    // The three reads take columns 0, 1 and 2, so the caller's next read is column 3.
    Next();
    const int id = NextInt();
    Next();
    return id;
}

int DataRowColumns::NextInt() {
    const std::string_view text = Next();
    int value = 0;
    if (!Framework::TextValue::TryParseInt(text, value))
        Fail("an int", text);
    return value;
}

float DataRowColumns::NextFloat() {
    const std::string_view text = Next();
    float value = 0;
    if (!Framework::TextValue::TryParseFloat(text, value))
        Fail("a float", text);
    return value;
}

bool DataRowColumns::NextBool() {
    const std::string_view text = Next();
    bool value = false;
    if (!Framework::TextValue::TryParseBool(text, value))
        Fail("a bool", text);
    return value;
}

void DataRowColumns::Fail(std::string_view kind, std::string_view text) const {
    throw Framework::DataFormatError(
        fmt::format("Column {0} '{1}' is not {2}.", column_, text, kind));
}

}  // namespace ZIDI
