/*
 * Checks the block storage behind data tables and the byte form read into it. The store tests
 * fill, reserve, shrink and clear a store while comparing addresses, indexes and iteration order.
 * The table tests build framed rows with the writer, parse them into a table and check that
 * earlier rows stay where they were, also when a later frame is broken. The last test covers the
 * variable-length ints that the frames are made of.
 */
#include "support/TestWorld.h"

#include "framework/data_table/BinaryReader.h"
#include "framework/data_table/DataRowStore.h"
#include "framework/data_table/DataTable.h"
#include "framework/data_table/DataTableReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Framework::BinaryReader;
using Framework::BinaryWriter;
using Framework::DataRowStore;
using Framework::DataTable;

struct Cell {
    int value = 0;
};

// Walks the store by iterator, so a test can set iteration against access by index; the two must
// agree across block borders.
std::vector<int> Values(const DataRowStore<Cell>& store) {
    std::vector<int> values;
    for (const Cell& cell : store)
        values.push_back(cell.value);
    return values;
}

TEST(DataRowStoreTest, RowsNeverMoveAndKeepReadOrderAcrossBlocks) {
    DataRowStore<Cell> store;
    std::vector<const Cell*> addresses;
    auto add = [&](int value) {
        Cell& cell = store.emplace_back();
        cell.value = value;
        addresses.push_back(&cell);
    };
    for (int i = 0; i < 40; ++i)  // past the first blocks
        add(i);
    // Asks for room for 100 more rows, not 100 in total: 40 rows exist, so the block is full at
    // 140.
    store.reserve(100);
    for (int i = 40; i < 140; ++i)  // fills the reserved block exactly
        add(i);
    add(140);  // and one more block after it

    ASSERT_EQ(store.size(), 141u);
    std::vector<int> expected;
    for (int i = 0; i <= 140; ++i) {
        expected.push_back(i);
        // Each index must still lead to the address handed out when the row was added, since
        // tables give out row pointers.
        EXPECT_EQ(&store[static_cast<std::size_t>(i)], addresses[static_cast<std::size_t>(i)]);
        EXPECT_EQ(addresses[static_cast<std::size_t>(i)]->value, i);
    }
    EXPECT_EQ(Values(store), expected);
}

TEST(DataRowStoreTest, RemovingTheLastRowsLeavesNoGapsAndClearEmpties) {
    DataRowStore<Cell> store;
    store.emplace_back().value = 1;
    store.reserve(50);  // a new block: the first has no room for 50 more
    store.emplace_back().value = 2;
    store.pop_back();  // the new block is empty again
    EXPECT_EQ(Values(store), std::vector<int>{1});
    EXPECT_EQ(store[0].value, 1);
    // The next row must follow row 1 directly in index and iteration, although a block was emptied
    // in between.
    store.emplace_back().value = 3;
    EXPECT_EQ(Values(store), (std::vector<int>{1, 3}));
    EXPECT_EQ(store[1].value, 3);

    store.clear();
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(store.begin(), store.end());
    store.emplace_back().value = 4;
    EXPECT_EQ(Values(store), std::vector<int>{4});
}

// A row of id and name in bytes; a name of "refuse" makes the parse answer false.
class NamedRow final : public Framework::DataRowBase {
public:
    int Id() const override { return id; }
    bool ParseDataRow(std::string_view line, const Framework::UserData&) override {
        const std::size_t tab = line.find('\t');
        id = std::stoi(std::string(line.substr(0, tab)));
        name = std::string(line.substr(tab + 1));
        return true;
    }
    // Only this form looks for the refusing name; the text form answers true for whatever it can
    // split and convert.
    bool ParseDataRow(std::span<const std::uint8_t> bytes, const Framework::UserData&) override {
        BinaryReader reader(bytes);
        id = reader.Read7BitEncodedInt32();
        reader.ReadString(name);
        return name != "refuse";
    }
    int id = 0;
    std::string name;
};

// Builds `count` rows with ids rising from `firstId`, each behind its length. TableBytes(50, 1,
// "refuse") gives a length of 8, then the id in one byte, the string length 6 and six letters.
std::string TableBytes(int firstId, int count, std::string_view name) {
    BinaryWriter out;
    for (int id = firstId; id < firstId + count; ++id) {
        // The row is written apart first because its length has to stand in front of it.
        BinaryWriter row;
        row.Write7BitEncodedInt32(id);
        row.WriteString(name);
        out.Write7BitEncodedInt32(static_cast<int>(row.Bytes().size()));
        out.WriteBytes(row.Bytes());
    }
    return out.TakeBytes();
}

TEST(DataTableByteReadTest, ALaterReadKeepsEarlierRowsInPlace) {
    DataTable<NamedRow> table;
    ASSERT_TRUE(Framework::DataTableReader::ParseText(table, "1\tone\n2\ttwo\n", {}));
    // This pointer is taken before the second read, which adds enough rows to need more room; it
    // must stay valid.
    const NamedRow* one = table.GetDataRow(1);
    const std::string bytes =
        TableBytes(3, 300, "many") + TableBytes(1000, 1, "a long name past SSO");
    ASSERT_TRUE(Framework::DataTableReader::ParseBytes(table, Framework::AsBytes(bytes), {}));
    EXPECT_EQ(table.GetDataRow(1), one);
    EXPECT_EQ(one->name, "one");
    // Two text rows, ids 3 to 302 and id 1000: 2 + 300 + 1.
    EXPECT_EQ(table.Count(), 303u);
    EXPECT_EQ(table.GetDataRow(302)->name, "many");
    EXPECT_EQ(table.GetDataRow(1000)->name, "a long name past SSO");
    EXPECT_EQ(table.GetMaxIdDataRow(), table.GetDataRow(1000));
}

TEST(DataTableByteReadTest, BrokenFramesFailTheReadAndKeepTheRowsBeforeThem) {
    struct Case {
        const char* what;
        std::string tail;
        const char* warning;
    };
    // Each tail stands where a frame is expected. The first decodes to -1; the third announces 127
    // bytes where only nine follow, its own 0x01 and the eight of the "later" row.
    const std::vector<Case> cases = {
        {"negative length", "\xFF\xFF\xFF\xFF\x0F", "Data row length -1 is invalid."},
        {"length without end", "\x80\x80\x80\x80\x80", "7 bit encoded int is invalid."},
        {"length past the end", "\x7F\x01", "Unable to read beyond the end of the data"},
        {"refused row", TableBytes(50, 1, "refuse"), "Can not parse data row bytes."},
    };
    for (const Case& c : cases) {
        ::Test::LogCapture log;
        DataTable<NamedRow> table;
        // The good row 90 after the broken frame shows that the read stops there instead of
        // looking for the next row.
        const std::string bytes = TableBytes(0, 20, "ok") + c.tail + TableBytes(90, 1, "later");
        EXPECT_FALSE(Framework::DataTableReader::ParseBytes(table, Framework::AsBytes(bytes), {}))
            << c.what;
        EXPECT_EQ(table.Count(), 20u) << c.what;
        EXPECT_FALSE(table.HasDataRow(90)) << c.what;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Can not parse data row bytes."))
            << c.what;
        EXPECT_TRUE(log.Contains(c.warning)) << c.what;
    }
}

TEST(BinaryFormFastPathTest, SevenBitIntsReadBackAmidOtherBytes) {
    // The values sit on the borders of the encoding: 127, 16383 and 2097151 are the largest that
    // fit one, two and three bytes, and negative ones take five.
    for (const int value : {0, 1, 127, 128, 300, 16383, 16384, 2097151, INT_MAX, -1, INT_MIN}) {
        BinaryWriter writer;
        writer.Write7BitEncodedInt32(value);
        // The first int is read with more bytes behind it and the second runs up to the end of the
        // data, so both situations are covered for each length.
        writer.WriteByte(0x2A);
        writer.Write7BitEncodedInt32(value);  // the last int ends the data
        BinaryReader reader(Framework::AsBytes(writer.Bytes()));
        EXPECT_EQ(reader.Read7BitEncodedInt32(), value);
        EXPECT_EQ(reader.ReadByte(), 0x2A) << value;
        EXPECT_EQ(reader.Read7BitEncodedInt32(), value);
        EXPECT_EQ(reader.Remaining(), 0u) << value;
    }
    std::int32_t value = 0;
    // Both bytes say that another follows, so the data ends inside the int; the Try form answers
    // false instead of throwing.
    BinaryReader cut(Framework::AsBytes("\x80\x80"));
    EXPECT_FALSE(cut.TryRead7BitEncodedInt32(value));
}

}  // namespace
