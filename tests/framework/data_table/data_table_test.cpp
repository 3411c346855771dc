/*
 * Covers data tables from the wire format up to asset loading. Rows are parsed by a small test row
 * type, either straight through the reader into a table or through a store that loads assets and
 * reports on an event bus. The reader tests pin down line handling, failures and the rows kept
 * after them; separate tests cover the id index, the binary form and the parsing of single values.
 * The store tests call ReadData, run a few frames and then compare the recorded events, since rows
 * and results arrive later than the call.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/data_table/BinaryReader.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/data_table/DataTableReader.h"
#include "framework/data_table/TextValue.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Framework::BinaryReader;
using Framework::BinaryWriter;
using Framework::DataTable;
using Framework::DataTableComponent;

// A row of "<empty>\t<id>\t<name>" in text, or id and name in bytes; a name of
// "refuse" makes the parse answer false.
class TestRow final : public Framework::DataRowBase {
public:
    int Id() const override { return id; }
    bool ParseDataRow(std::string_view line, const Framework::UserData&) override {
        const std::size_t a = line.find('\t');
        const std::size_t b = line.find('\t', a + 1);
        if (a == std::string_view::npos || b == std::string_view::npos)
            throw Framework::DataFormatError("few columns");
        // A bad id throws, while a refused name answers false below. The reader reports the two
        // with different warnings, and the tests rely on both.
        if (!Framework::TextValue::TryParseInt(line.substr(a + 1, b - a - 1), id)) {
            throw Framework::DataFormatError("bad id");
        }
        name = std::string(line.substr(b + 1));
        return name != "refuse";
    }
    bool ParseDataRow(std::span<const std::uint8_t> bytes, const Framework::UserData&) override {
        BinaryReader reader(bytes);
        id = reader.Read7BitEncodedInt32();
        name = reader.ReadString();
        return name != "refuse";
    }
    int id = 0;
    std::string name;
};

// Lists ids in the order the table hands out its rows, which the tests compare with the order of
// reading.
std::vector<int> Ids(const DataTable<TestRow>& table) {
    std::vector<int> ids;
    for (const TestRow* row : table.GetAllDataRows())
        ids.push_back(row->id);
    return ids;
}

// One framed row: its length, then the id and the name with its own length. RowBytes(7, "seven")
// gives 7, 7, 5 and five letters, where the first 7 is the length of 1 + 1 + 5 bytes.
std::string RowBytes(int id, std::string_view name) {
    BinaryWriter row;
    row.Write7BitEncodedInt32(id);
    row.WriteString(name);
    BinaryWriter out;
    out.Write7BitEncodedInt32(static_cast<int>(row.Bytes().size()));
    out.WriteBytes(row.Bytes());
    return out.TakeBytes();
}

// Needs no world or store: the tests hand the table straight to the reader.
class DataTableReadTest : public ::testing::Test {
protected:
    ::Test::LogCapture log;
    DataTable<TestRow> table;
};

TEST_F(DataTableReadTest, TextSkipsCommentsAndEmptyLinesUnderEveryLineEnding) {
    // The byte order mark must be dropped before the '#' is looked for, or the first line would be
    // parsed as a row and fail on the id "Id". The line that starts with a space is a row, since
    // '#' marks a comment only as the first character; it ends in a lone carriage return.
    const std::string text =
        "\xEF\xBB\xBF#\tId\t\tName\r\n"
        "#\tint\t\tstring\n"
        "\t3\tthree\r\n\r\n"
        "\n"
        " #\t1\tspace-hash\r"
        "\t2\ttwo\n\n";
    ASSERT_TRUE(Framework::DataTableReader::ParseText(table, text, {}));
    // Rows keep the order of the text and are not sorted by id, while the lowest and highest id
    // below are found regardless of position.
    EXPECT_EQ(Ids(table), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(table.GetDataRow(1)->name, "space-hash");
    EXPECT_EQ(table.MinId(), 1);
    EXPECT_EQ(table.MaxId(), 3);
    EXPECT_EQ(table.GetMaxIdDataRow()->name, "three");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DataTableReadTest, DuplicateIdFailsTheReadAndKeepsEarlierRows) {
    EXPECT_FALSE(Framework::DataTableReader::ParseText(
        table, "\t5\tfirst\n\t6\tx\n\t5\tsecond\n\t7\tlater\n", {}));
    // The read stops at the second 5: row 6 before it stays, and row 7 after it is not reached.
    EXPECT_EQ(Ids(table), (std::vector<int>{5, 6}));
    EXPECT_EQ(table.GetDataRow(5)->name, "first");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                             "Can not parse data table string with exception '"));
    EXPECT_TRUE(log.Contains("Data row id '5' already exists"));
}

TEST_F(DataTableReadTest, RowThatAnswersFalseIsNamedInTheWarning) {
    EXPECT_FALSE(Framework::DataTableReader::ParseText(table, "\t1\tok\n\t2\trefuse\n", {}));
    EXPECT_EQ(Ids(table), (std::vector<int>{1}));
    // A refused row is quoted whole in the warning, tabs included, so it can be found in the
    // table's text.
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Warning, "Can not parse data row string '\t2\trefuse'."));
}

TEST_F(DataTableReadTest, MalformedNumberFailsWithTheExceptionWarning) {
    EXPECT_FALSE(Framework::DataTableReader::ParseText(table, "\tseven\tx\n", {}));
    EXPECT_EQ(table.Count(), 0u);
    // The text of the exception thrown by the row ends up in the warning.
    EXPECT_TRUE(log.Contains("Can not parse data table string with exception 'bad id'."));
}

TEST_F(DataTableReadTest, BytesReadRowsUntilTheEndAndFailOnShortOrRefusedRows) {
    // The ids take different lengths, two bytes for 300 and five for -4, and the empty name is a
    // single zero length.
    const std::string good = RowBytes(300, "Car") + RowBytes(-4, "");
    ASSERT_TRUE(Framework::DataTableReader::ParseBytes(table, Framework::AsBytes(good), {}));
    EXPECT_EQ(Ids(table), (std::vector<int>{300, -4}));
    EXPECT_EQ(table.GetDataRow(300)->name, "Car");

    DataTable<TestRow> truncated;
    // The second row is 4, 2, 2, 'b', 'b'. Cut to three bytes, it promises four bytes and has two,
    // so the read must fail after row 1.
    const std::string cut = RowBytes(1, "a") + RowBytes(2, "bb").substr(0, 3);
    EXPECT_FALSE(Framework::DataTableReader::ParseBytes(truncated, Framework::AsBytes(cut), {}));
    EXPECT_EQ(Ids(truncated), (std::vector<int>{1}));
    EXPECT_TRUE(log.Contains("Can not parse data row bytes."));

    DataTable<TestRow> refused;
    // The truncated read has already logged the same warning, so it must be cleared for the check
    // below to mean something.
    log.Clear();
    EXPECT_FALSE(Framework::DataTableReader::ParseBytes(
        refused, Framework::AsBytes(RowBytes(9, "refuse")), {}));
    EXPECT_TRUE(log.Contains("Can not parse data row bytes."));
}

// The index maps a row id to the row's position, and answers -1 for an id it does not hold. The
// orders mix runs of consecutive ids with jumps, so a lookup that relies on ids being consecutive
// would be caught.
TEST(DataRowIndexTest, FindsEveryIdWhetherTheIdsRunOrJump) {
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3, 4},                    // a run from 0
        {-3, -2, -1, 0, 1},                 // a run through 0
        {10, 11, 12, 40, 13, 7},            // a run, then jumps
        {1000, 4001, 4002, 6001, 1, 2, 3},  // jumps from the start
    };
    for (const std::vector<int>& ids : orders) {
        Framework::DataRowIndex index;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            ASSERT_TRUE(index.Add(ids[i], static_cast<std::uint32_t>(i)));
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(index.Find(ids[i]), static_cast<std::int64_t>(i)) << ids[i];
            // Adding an id again is refused. The position offered is one no row has, and the count
            // checked below shows that the refused adds left no entry behind.
            EXPECT_FALSE(index.Add(ids[i], static_cast<std::uint32_t>(ids.size()))) << ids[i];
        }
        EXPECT_EQ(index.Find(99999), -1);
        // The id just before the first one is absent from each list, so it catches a lookup that
        // is off by one at the start of a run.
        EXPECT_EQ(index.Find(ids.front() - 1), -1);
        EXPECT_EQ(index.Count(), ids.size());
    }
    Framework::DataRowIndex large;
    // Spreads 5000 ids without a repeat: 100003 is prime and larger than the loop count, so the
    // products leave different remainders. The ids run 0, 7919, 15838 and so on, and wrap at i =
    // 13 to 2944. The largest product, 4999 * 7919, still fits an int.
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(large.Add(i * 7919 % 100003, static_cast<std::uint32_t>(i)));
    for (int i = 0; i < 5000; ++i)
        EXPECT_EQ(large.Find(i * 7919 % 100003), i);
}

TEST(BinaryFormTest, SevenBitIntsAndStringsHaveTheirWireForm) {
    struct Case {
        int value;
        std::string bytes;
    };
    // Each byte carries seven bits, lowest first, with the top bit set while more follow. 300 is 2
    // * 128 + 44, so it gives 0x2C with the top bit set, 0xAC, and then 0x02. -1 is written as its
    // 32 bits: four full groups and a last one of four bits, 0x0F. The zero byte needs an explicit
    // length because a plain literal would end at it.
    const std::vector<Case> cases = {
        {0, std::string("\x00", 1)},  {127, "\x7F"}, {128, "\x80\x01"}, {300, "\xAC\x02"},
        {-1, "\xFF\xFF\xFF\xFF\x0F"},
    };
    for (const Case& c : cases) {
        BinaryWriter writer;
        writer.Write7BitEncodedInt32(c.value);
        EXPECT_EQ(writer.Bytes(), c.bytes) << c.value;
        BinaryReader reader(Framework::AsBytes(c.bytes));
        EXPECT_EQ(reader.Read7BitEncodedInt32(), c.value);
        EXPECT_EQ(reader.Remaining(), 0u);
    }
    BinaryWriter writer;
    writer.WriteString("Car");
    // The string's length comes first, in the same int form, and the characters follow with no
    // terminator.
    EXPECT_EQ(writer.Bytes(), "\x03\x43\x61\x72");
}

TEST(BinaryFormTest, MalformedDataRaisesInsteadOfReadingPastTheEnd) {
    // In the second case four bytes have supplied 28 bits, so the fifth may carry only four more;
    // 0x7F carries seven.
    const std::vector<std::string> broken = {
        "\x80\x80\x80\x80\x80\x01",  // no end within five bytes
        "\xFF\xFF\xFF\xFF\x7F",      // fifth byte beyond 32 bits
        "\x80",                      // ends inside the int
    };
    for (const std::string& bytes : broken) {
        BinaryReader reader(Framework::AsBytes(bytes));
        EXPECT_THROW(reader.Read7BitEncodedInt32(), Framework::DataFormatError);
    }
    // The length says 5 but two characters follow. The literal is split because "\x05ab" would be
    // taken as one long hex escape.
    BinaryReader shortString(
        Framework::AsBytes("\x05"
                           "ab"));
    EXPECT_THROW(shortString.ReadString(), Framework::DataFormatError);
    // A float takes four bytes, more than this literal can supply.
    BinaryReader shortFloat(Framework::AsBytes("\x00\x00"));
    EXPECT_THROW(shortFloat.ReadSingle(), Framework::DataFormatError);
}

// The whole text must be the value. The outputs are checked after successful calls only, so
// nothing here promises what they hold after a refused one.
TEST(TextValueTest, ParsesOnlyWholeValues) {
    int i = 0;
    float f = 0;
    bool b = false;
    EXPECT_TRUE(Framework::TextValue::TryParseInt("+42", i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(Framework::TextValue::TryParseInt(" -7 ", i));
    EXPECT_EQ(i, -7);
    // Spaces around a number are accepted, as " -7 " shows, but not between the sign and the
    // digits. "99999999999" is refused because it does not fit an int, rather than being clamped.
    for (const char* bad : {"", "1.5", "12a", "0x10", "99999999999", "+-1", "- 1"}) {
        EXPECT_FALSE(Framework::TextValue::TryParseInt(bad, i)) << bad;
    }
    EXPECT_TRUE(Framework::TextValue::TryParseFloat("0.5", f));
    EXPECT_FLOAT_EQ(f, 0.5f);
    EXPECT_TRUE(Framework::TextValue::TryParseFloat("-.25", f));
    EXPECT_FLOAT_EQ(f, -0.25f);
    EXPECT_TRUE(Framework::TextValue::TryParseFloat("12", f));
    EXPECT_FLOAT_EQ(f, 12.f);
    // The comma, the suffix and the lone point leave something that is not a number, and the names
    // for infinity and NaN are refused although other float parsers accept them.
    for (const char* bad : {"", "1,5", "inf", "nan", "1.0f", "."}) {
        EXPECT_FALSE(Framework::TextValue::TryParseFloat(bad, f)) << bad;
    }
    EXPECT_TRUE(Framework::TextValue::TryParseBool("FALSE", b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(Framework::TextValue::TryParseBool("tRuE", b));
    EXPECT_TRUE(b);
    // Numbers do not stand for bools; the two words are matched without regard to case.
    for (const char* bad : {"", "0", "1", "yes", "truth"}) {
        EXPECT_FALSE(Framework::TextValue::TryParseBool(bad, b)) << bad;
    }
}

// A store with a resource loader over a temporary content root and an event
// bus that records the load events.
class DataTableStoreTest : public ::Test::WorldFixture {
protected:
    DataTableStoreTest() {
        Engine::GameObject& root = Engine::GameObject::Create("Framework");
        events = &root.AddComponent<Framework::EventComponent>();
        resource = &root.AddComponent<Framework::ResourceComponent>();
        // Asset names are resolved against this root, so it is set before a test can start a read.
        resource->SetContentRoot(content.Path().string());
        store = &root.AddComponent<DataTableComponent>();
        subscriptions.push_back(events->Subscribe(
            Framework::LoadDataTableSuccessEventArgs::EventId,
            [this](Framework::EventSender, const Framework::GameEventArgs& e) {
                const auto& s = static_cast<const Framework::LoadDataTableSuccessEventArgs&>(e);
                successes.push_back(s.DataTableAssetName());
                // Grows together with `successes`, so the same index in both lists belongs to the
                // same event.
                successData.push_back(s.GetUserData());
            }));
        subscriptions.push_back(events->Subscribe(
            Framework::LoadDataTableFailureEventArgs::EventId,
            [this](Framework::EventSender, const Framework::GameEventArgs& e) {
                const auto& f = static_cast<const Framework::LoadDataTableFailureEventArgs&>(e);
                // Name and message go into one string; the tests check the name up to the colon
                // and leave the wording of the message open.
                failures.push_back(f.DataTableAssetName() + ": " + f.ErrorMessage());
            }));
    }

    ::Test::TempDir content;
    Framework::EventComponent* events = nullptr;
    Framework::ResourceComponent* resource = nullptr;
    DataTableComponent* store = nullptr;
    std::vector<std::string> successes;
    std::vector<Framework::UserData> successData;
    std::vector<std::string> failures;
    // Destroyed before the lists above, because members go in reverse order, so the handlers do
    // not outlast the lists while this is still held.
    std::vector<Framework::EventSubscription> subscriptions;
};

TEST_F(DataTableStoreTest, TablesAreKeptByRowTypeAndName) {
    DataTable<TestRow>* unnamed = store->CreateDataTable<TestRow>();
    DataTable<TestRow>* night = store->CreateDataTable<TestRow>("Night");
    ASSERT_NE(unnamed, nullptr);
    ASSERT_NE(night, nullptr);
    EXPECT_NE(unnamed, night);
    // A taken pair of row type and name answers null and leaves the existing table alone, as the
    // lookup after it confirms.
    EXPECT_EQ(store->CreateDataTable<TestRow>("Night"), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Already exist data table"));
    EXPECT_EQ(store->GetDataTable<TestRow>("Night"), night);
    EXPECT_EQ(store->Count(), 2u);
    // Without a name this means the unnamed table, not every table of the row type: "Night"
    // survives, and a second call finds nothing to destroy.
    EXPECT_TRUE(store->DestroyDataTable<TestRow>());
    EXPECT_FALSE(store->HasDataTable<TestRow>());
    EXPECT_TRUE(store->HasDataTable<TestRow>("Night"));
    EXPECT_FALSE(store->DestroyDataTable<TestRow>());
}

TEST_F(DataTableStoreTest, ReadDeliversRowsAndASuccessEventOnALaterFrame) {
    ::Test::WriteFile(content.Path() / "Assets/T.txt", "#\tId\n\t1\tone\n\t2\ttwo\n");
    ::Test::WriteFile(content.Path() / "Assets/T.bytes", RowBytes(7, "seven"));
    DataTable<TestRow>* text = store->CreateDataTable<TestRow>();
    DataTable<TestRow>* bytes = store->CreateDataTable<TestRow>("B");
    int requester = 0;
    // True means that the read was accepted, not that it is done. The table is still empty below
    // until frames have run.
    ASSERT_TRUE(text->ReadData("Assets/T.txt", 100, Framework::UserData(&requester)));
    ASSERT_TRUE(bytes->ReadData("Assets/T.bytes", 100));
    EXPECT_EQ(text->Count(), 0u);
    RunFrames(3);
    // The events come in the order in which the reads were requested.
    EXPECT_EQ(successes, (std::vector<std::string>{"Assets/T.txt", "Assets/T.bytes"}));
    EXPECT_TRUE(Framework::IsUserData(successData[0], &requester));
    EXPECT_EQ(Ids(*text), (std::vector<int>{1, 2}));
    EXPECT_EQ(bytes->GetDataRow(7)->name, "seven");
    EXPECT_TRUE(failures.empty());
}

TEST_F(DataTableStoreTest, MissingBrokenOrDestroyedTablesReportFailure) {
    ::Test::WriteFile(content.Path() / "Assets/Broken.txt", "\t1\tok\n\tx\tbad\n");
    ::Test::WriteFile(content.Path() / "Assets/Gone.txt", "\t1\tok\n");
    store->CreateDataTable<TestRow>()->ReadData("Assets/Missing.txt", 100);
    store->CreateDataTable<TestRow>("Broken")->ReadData("Assets/Broken.txt", 100);
    store->CreateDataTable<TestRow>("Gone")->ReadData("Assets/Gone.txt", 100);
    // The read of this table is already under way. It must end in a failure event rather than
    // write rows into a table that is gone.
    store->DestroyDataTable<TestRow>("Gone");
    // The path climbs out of the content root, so it is reported as a failure like a missing
    // asset.
    store->CreateDataTable<TestRow>("Escape")->ReadData("../outside.txt", 100);
    RunFrames(3);
    ASSERT_EQ(failures.size(), 4u);
    // Failures arrive in the order of the requests, so each index stands for one cause: no file, a
    // broken row, a destroyed table and a path outside the root.
    EXPECT_TRUE(failures[0].starts_with("Assets/Missing.txt: "));
    EXPECT_TRUE(failures[1].starts_with("Assets/Broken.txt: "));
    EXPECT_TRUE(failures[2].starts_with("Assets/Gone.txt: "));
    EXPECT_TRUE(failures[3].starts_with("../outside.txt: "));
    EXPECT_TRUE(successes.empty());
    // The good first line was added before the bad id in the second; a failed load does not empty
    // the table.
    EXPECT_EQ(store->GetDataTable<TestRow>("Broken")->Count(), 1u);
}

TEST_F(DataTableStoreTest, ParserHookReplacesTheDefaultRead) {
    ::Test::WriteFile(content.Path() / "Assets/T.txt", "anything");
    std::string seen;
    // The hook captures `seen` by reference, which works because the frames that call it run
    // inside this test.
    store->SetDataTableParser([&](Framework::DataTableBase& table, std::string_view assetName,
                                  std::string_view data, const Framework::UserData& userData) {
        seen = std::string(assetName) + "=" + std::string(data);
        // The row is made up by the hook. The file's text has no tabs, so the default read would
        // have failed, and row 4 can only come from here. Its answer also becomes the outcome of
        // the read, hence the one success event.
        return table.AddDataRow(std::string_view("\t4\thooked"), userData);
    });
    DataTable<TestRow>* table = store->CreateDataTable<TestRow>();
    table->ReadData("Assets/T.txt", 0);
    RunFrames(3);
    EXPECT_EQ(seen, "Assets/T.txt=anything");
    EXPECT_EQ(table->GetDataRow(4)->name, "hooked");
    EXPECT_EQ(successes.size(), 1u);
}

// A table constructed directly, not by a store, can be filled through the reader but cannot load
// assets: the call answers false at once and logs a warning, with no event or frame involved.
TEST(DetachedDataTableTest, ReadDataWithoutAStoreIsRefused) {
    ::Test::LogCapture log;
    DataTable<TestRow> table;
    EXPECT_FALSE(table.ReadData("Assets/T.txt", 0));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "belongs to no data table store"));
}

}  // namespace
