/*
 * Checks the two bounds of a data table, the bytes in a row and the number of rows. Helper
 * functions build rows of an exact size in text and byte form, and the tests read one row at the
 * bound and one just past it. Past a bound the read fails with a warning, and the rows already
 * added stay in the table.
 */
#include "support/TestWorld.h"

#include "framework/data_table/BinaryReader.h"
#include "framework/data_table/DataTable.h"
#include "framework/data_table/DataTableReader.h"
#include "framework/data_table/TextValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Framework::DataTable;
using Framework::DataTableBase;

// "<empty>\t<id>\t<text>" in text; id and text in bytes.
class TextRow final : public Framework::DataRowBase {
public:
    int Id() const override { return id; }
    bool ParseDataRow(std::string_view line, const Framework::UserData&) override {
        const std::size_t a = line.find('\t');
        const std::size_t b = line.find('\t', a + 1);
        // One check covers both tabs: when the first is missing, a + 1 wraps to 0 and the second
        // search finds nothing either.
        if (b == std::string_view::npos)
            throw Framework::DataFormatError("few columns");
        text = std::string(line.substr(b + 1));
        // The id lies between the tabs: in "\t7\tabc" a is 0 and b is 2, so one character from
        // position 1 is parsed.
        return Framework::TextValue::TryParseInt(line.substr(a + 1, b - a - 1), id);
    }
    bool ParseDataRow(std::span<const std::uint8_t> bytes, const Framework::UserData&) override {
        Framework::BinaryReader reader(bytes);
        id = reader.Read7BitEncodedInt32();
        text = reader.ReadString();
        return true;
    }
    int id = 0;
    std::string text;
};

// A row of `rowBytes` bytes and its line break.
std::string TextLine(int id, std::size_t rowBytes) {
    const std::string head = "\t" + std::to_string(id) + "\t";
    // `rowBytes` must be at least the size of the head, or the subtraction wraps. For id 1 and
    // 65536 bytes the head takes 3 and 65533 letters fill the rest.
    return head + std::string(rowBytes - head.size(), 'x') + "\r\n";
}

std::string ByteRow(int id, std::size_t rowBytes) {
    Framework::BinaryWriter row;
    row.Write7BitEncodedInt32(id);
    // With an id of 0 to 127 the head is 1 + 3 = 4 bytes, so a row of 65536 holds 65532 letters.
    // The 3 is right only for strings of 16384 to 2097151 bytes.
    const std::size_t head = row.Bytes().size() + 3;  // a length of 64 KiB takes three bytes
    row.WriteString(std::string(rowBytes - head, 'x'));
    Framework::BinaryWriter out;
    out.Write7BitEncodedInt32(static_cast<std::int32_t>(row.Bytes().size()));
    out.WriteBytes(row.Bytes());
    return out.TakeBytes();
}

class DataTableLimitsTest : public ::Test::WorldFixture {};

// A row up to the bound reads in both forms; one byte more fails the read with
// the warning of any broken row, and the rows before it stay.
TEST_F(DataTableLimitsTest, RowsLongerThanTheBoundFailTheRead) {
    constexpr std::size_t kMost = DataTableBase::kMaxRowBytes;
    DataTable<TextRow> text;
    EXPECT_TRUE(Framework::DataTableReader::ParseText(text, TextLine(1, kMost), {}))
        << "the line break is not part of the row";
    EXPECT_FALSE(Framework::DataTableReader::ParseText(
        text, TextLine(2, kMost) + TextLine(3, kMost + 1), {}));
    // Row 1 from the first read and row 2 from the failed one; row 3 is a byte too long.
    EXPECT_EQ(text.Count(), 2u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                             "Can not parse data table string with exception 'Data row of 65537 "
                             "bytes in data table"));

    DataTable<TextRow> bytes;
    EXPECT_TRUE(
        Framework::DataTableReader::ParseBytes(bytes, Framework::AsBytes(ByteRow(1, kMost)), {}));
    // The 4 bytes are the id and the string's length. The frame length in front of the row does
    // not count towards the bound.
    EXPECT_EQ(bytes.GetDataRow(1)->text.size(), kMost - 4);
    EXPECT_FALSE(Framework::DataTableReader::ParseBytes(
        bytes, Framework::AsBytes(ByteRow(2, kMost) + ByteRow(3, kMost + 1)), {}));
    EXPECT_EQ(bytes.Count(), 2u);
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Warning, "longer than the 65536 bytes a row may have"));
}

TEST_F(DataTableLimitsTest, ATableHoldsNoMoreRowsThanTheBound) {
    std::string text;
    // The loop includes kMaxRows itself, so the text has exactly one row too many.
    for (std::size_t id = 0; id <= DataTableBase::kMaxRows; ++id)
        text += "\t" + std::to_string(id) + "\t\n";
    DataTable<TextRow> table("Crowd");
    EXPECT_FALSE(Framework::DataTableReader::ParseText(table, text, {}));
    EXPECT_EQ(table.Count(), DataTableBase::kMaxRows);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "can not hold more than 1000000 rows"));
}

}  // namespace
