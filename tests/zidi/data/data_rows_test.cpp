/*
 * Checks how table rows and composite values are read from text and from bytes, and how the two
 * forms relate. Rows are tested alone through ParseDataRow, inside a table through the readers,
 * and after conversion from text to bytes. A row on its own raises DataFormatError on bad input,
 * whereas a table read catches it, logs a warning and returns false. Rows accepted before the bad
 * one stay in the table.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/data_table/BinaryReader.h"
#include "framework/data_table/DataTable.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/data_table/DataTableReader.h"
#include "zidi/data/BinaryReaderExtension.h"
#include "zidi/data/DREntity.h"
#include "zidi/data/DRLevel.h"
#include "zidi/data/DRMusic.h"
#include "zidi/data/DRNpc.h"
#include "zidi/data/DRPlayer.h"
#include "zidi/data/DRSceneTheme.h"
#include "zidi/data/DRSound.h"
#include "zidi/data/DRUIForm.h"
#include "zidi/data/DRUISound.h"
#include "zidi/data/DataTableBytes.h"
#include "zidi/data/DataTableExtension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Framework::DataFormatError;

// For lines that are meant to parse; a refusal fails the test but still returns the row.
template <class Row>
Row ParseText(std::string_view line) {
    Row row;
    EXPECT_TRUE(row.ParseDataRow(line, {}));
    return row;
}

TEST(DataRowTextTest, QuotesAreTrimmedFromBothEndsOnly) {
    // Columns are split at tabs: an empty one, the id, a comment, then the values. Two quotes in
    // front and one behind are all removed from the last column, so trimming does not need
    // matching pairs.
    const auto level = ParseText<ZIDI::DRLevel>("\t7\ta comment\t\"\"12\"");
    EXPECT_EQ(level.Id(), 7);
    EXPECT_EQ(level.AssetName(), "12");
    // The id column is trimmed as well, giving 3, while the blanks inside the quotes belong to the
    // value and stay.
    const auto spaced = ParseText<ZIDI::DRLevel>("\"\"\t\"3\"\t\t\" word \"");
    EXPECT_EQ(spaced.Id(), 3);
    EXPECT_EQ(spaced.AssetName(), " word ");
    // Columns beyond the schema are ignored; an empty string value is a value.
    EXPECT_EQ(ParseText<ZIDI::DRLevel>("\t1\t\t\textra\tmore").AssetName(), "");
}

TEST(DataRowTextTest, SoundRowParsesEveryKind) {
    const auto sound = ParseText<ZIDI::DRSound>("\t10001\thit\tSounds/Hit1\t0\ttrue\t1\t0\t100");
    EXPECT_EQ(sound.Id(), 10001);
    EXPECT_EQ(sound.AssetName(), "Sounds/Hit1");
    EXPECT_EQ(sound.Priority(), 0);
    EXPECT_TRUE(sound.Loop());
    EXPECT_FLOAT_EQ(sound.Volume(), 1.f);
    EXPECT_FLOAT_EQ(sound.SpatialBlend(), 0.f);
    EXPECT_FLOAT_EQ(sound.MaxDistance(), 100.f);
}

TEST(DataRowTextTest, MalformedOrMissingValuesRaise) {
    ZIDI::DRUIForm form;
    // Bool words are accepted in any of these spellings: FALSE and True both parse. The digit 0
    // does not, as the first case below shows.
    EXPECT_TRUE(form.ParseDataRow(std::string_view("\t100\t\tHomeForm\tDefault\tFALSE\tTrue"), {}));
    EXPECT_FALSE(form.AllowMultiInstance());
    EXPECT_TRUE(form.PauseCoveredUIForm());

    struct Case {
        const char* what;
        // Wrapped in a function so that the parse runs, and throws, inside EXPECT_THROW.
        std::function<void()> parse;
    };
    const std::vector<Case> cases = {
        {"bool written 0",
         [] {
             ZIDI::DRUIForm r;
             r.ParseDataRow(std::string_view("\t100\t\tA\tB\t0\tTrue"), {});
         }},
        {"player without MotorSpeed",
         [] {
             ZIDI::DRPlayer r;
             // This line has eight columns, one fewer than a full player row, so the last value is
             // missing.
             r.ParseDataRow(std::string_view("\t1000\t\t1\t1\t0\t50\t75"), {});
         }},
        {"id not a number",
         [] {
             ZIDI::DRLevel r;
             r.ParseDataRow(std::string_view("\tx\t\t1"), {});
         }},
        {"float with comma",
         [] {
             ZIDI::DRNpc r;
             // A decimal comma is refused outright rather than read as 0.
             r.ParseDataRow(std::string_view("\t1\t\t1\t10\t0,5"), {});
         }},
        {"no columns",
         [] {
             ZIDI::DRLevel r;
             // A single blank makes one column, so there is none left for the id.
             r.ParseDataRow(std::string_view(" "), {});
         }},
    };
    for (const Case& c : cases)
        EXPECT_THROW(c.parse(), DataFormatError) << c.what;
}

TEST(DataRowTextTest, TableReadFailsOnABadRowAndKeepsTheRowsBefore) {
    ::Test::LogCapture log;
    Framework::DataTable<ZIDI::DRPlayer> table;
    // The # line is skipped, row 1000 is complete and row 1001 lacks its last column, which leaves
    // a count of 1.
    EXPECT_FALSE(Framework::DataTableReader::ParseText(
        table, "#\tId\n\t1000\t\t1\t1\t0\t50\t75\t65\n\t1001\t\t1\t2\t0\t50\t75\n", {}));
    EXPECT_EQ(table.Count(), 1u);
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Warning, "Can not parse data table string with exception"));
}

// The rows that only name an asset share one type per tag: the typed store
// must still tell their tables apart.
class AssetNameRowTest : public ::Test::WorldFixture {};

TEST_F(AssetNameRowTest, EachTagKeepsATableOfItsOwn) {
    auto& tables =
        Engine::GameObject::Create("Framework").AddComponent<Framework::DataTableComponent>();
    auto* entities = tables.CreateDataTable<ZIDI::DREntity>();
    ASSERT_NE(entities, nullptr);
    // Both tables get a row with id 7 but different names, so mixed-up tables would show in the
    // last two checks.
    ASSERT_TRUE(entities->AddDataRow(std::string_view("\t7\t\tEntity template"), {}));
    // Asking for a table that was not created gives null, even though a table of a sibling row
    // type exists.
    EXPECT_EQ(tables.GetDataTable<ZIDI::DRLevel>(), nullptr);
    EXPECT_EQ(tables.GetDataTable<ZIDI::DRMusic>(), nullptr);

    auto* levels = tables.CreateDataTable<ZIDI::DRLevel>();
    ASSERT_NE(levels, nullptr) << "an unnamed table of another tag is no duplicate";
    ASSERT_TRUE(levels->AddDataRow(std::string_view("\t7\t\t12"), {}));
    EXPECT_EQ(tables.GetDataTable<ZIDI::DREntity>()->GetDataRow(7)->AssetName(), "Entity template");
    EXPECT_EQ(tables.GetDataTable<ZIDI::DRLevel>()->GetDataRow(7)->AssetName(), "12");
}

TEST(DataRowBytesTest, AssetNameRowReadsWhatItWrites) {
    const auto music = ParseText<ZIDI::DRMusic>("\t300\ta comment\tMusic/Theme");
    Framework::BinaryWriter writer;
    music.WriteDataRow(writer);
    ZIDI::DRMusic back;
    const std::string& bytes = writer.Bytes();
    // The span only points into the writer's buffer, so the writer must stay alive during the
    // parse.
    ASSERT_TRUE(back.ParseDataRow(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), {}));
    EXPECT_EQ(back.Id(), 300);
    EXPECT_EQ(back.AssetName(), "Music/Theme");
}

// Fixes the exact bytes, so a change of layout fails here even if writer and reader still agree.
// The length byte 7 counts what follows: one byte each for 3, 1 and 10, then four for 0.5, whose
// little-endian form is 00 00 00 3F. The size 8 is passed to the expected string because its zero
// bytes would otherwise end it early.
TEST(DataRowBytesTest, NpcRowHasItsWireForm) {
    std::string bytes;
    ASSERT_TRUE(
        ZIDI::DataTableBytes::ConvertTextToBytes("Npc", "\t3\tcomment\t1\t10\t0.5\n", bytes));
    // The row's length, then Id, type and money as 7-bit ints and the speed as a float.
    EXPECT_EQ(bytes, std::string("\x07\x03\x01\x0A\x00\x00\x00\x3F", 8));
    Framework::DataTable<ZIDI::DRNpc> table;
    ASSERT_TRUE(Framework::DataTableReader::ParseBytes(table, Framework::AsBytes(bytes), {}));
    const ZIDI::DRNpc* npc = table.GetDataRow(3);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->NpcType(), 1);
    EXPECT_EQ(npc->AddMoney(), 10);
    EXPECT_FLOAT_EQ(npc->AddSpeed(), 0.5f);
}

TEST(DataRowBytesTest, ShortRowBytesRaise) {
    ZIDI::DRSound sound;
    // 91 4E is the id 10001 as a 7-bit int: 0x11 + 0x4E * 128 = 17 + 9984. Then come the length 3,
    // "abc" and the priority 5. The literal is split because a, b and c are hex digits and would
    // otherwise be read as part of the \x03 escape.
    const std::string bytes(
        "\x91\x4E\x03"
        "abc"
        "\x05",
        7);  // stops before Loop
    EXPECT_THROW(sound.ParseDataRow(Framework::AsBytes(bytes), {}), DataFormatError);
}

TEST(DataRowBytesTest, ConvertRefusesUnknownTablesAndBrokenText) {
    ::Test::LogCapture log;
    std::string bytes;
    std::string error;
    // The row class name is built from the table name, here "ZIDI.DR" plus "Weather", and no such
    // type is registered.
    EXPECT_FALSE(ZIDI::DataTableBytes::ConvertTextToBytes("Weather", "\t1\t\tx\n", bytes, &error));
    EXPECT_EQ(error, "Can not get data row type with class name 'ZIDI.DRWeather'.");
    // The word "loud" does not parse in its column, so the conversion fails as a whole; the error
    // names the table, not the row.
    EXPECT_FALSE(ZIDI::DataTableBytes::ConvertTextToBytes("UISound", "\t1\t\tclick\tloud\t1\n",
                                                          bytes, &error));
    EXPECT_EQ(error, "Can not parse data table 'UISound'.");
}

TEST(CompositeValueTest, TextFormsParseAndRejectTooFewComponents) {
    using namespace ZIDI::DataTableExtension;
    EXPECT_EQ(ParseColor32("255,128,0,64"), (Engine::Color32{255, 128, 0, 64}));
    EXPECT_EQ(ParseColor("1,0.5,0,1"), Engine::Color(1, 0.5f, 0, 1));
    EXPECT_EQ(ParseQuaternion("0,0,0,1"), Engine::Quat(0, 0, 0, 1));
    EXPECT_EQ(ParseRect("1,2,30,40"), (Engine::Rect{1, 2, 30, 40}));
    EXPECT_EQ(ParseVector2("1.5,-2"), Engine::Vec2(1.5f, -2));
    // Surplus components are ignored, so 99 is dropped, while too few raise an error as the checks
    // below show.
    EXPECT_EQ(ParseVector3("1,2,3,99"), Engine::Vec3(1, 2, 3));
    EXPECT_EQ(ParseVector4("1,2,3,4"), Engine::Vec4(1, 2, 3, 4));
    EXPECT_THROW(ParseVector3("1,2"), DataFormatError);
    EXPECT_THROW(ParseVector2("1,x"), DataFormatError);
    // Each part has to fit a byte, so 256 is refused rather than wrapped to 0.
    EXPECT_THROW(ParseColor32("256,0,0,0"), DataFormatError);
    EXPECT_THROW(ParseColor32("1,2,3"), DataFormatError);
}

TEST(CompositeValueTest, ByteFormsReadInOrder) {
    Framework::BinaryWriter w;
    // Written without a length in front, one byte for each colour channel.
    w.WriteBytes(std::string("\x01\x02\x03\x04", 4));
    for (const float f : {1.f, 2.f, 3.f, 4.f})
        w.WriteSingle(f);
    // The date is stored and read back as the plain 64-bit number, without conversion.
    w.WriteInt64(630822816000000000);
    for (const float f : {5.f, 6.f, 7.f})
        w.WriteSingle(f);
    // The reads must follow the order of the writes, as nothing in the data marks a value's type:
    // 4 bytes of colour, 16 of rect, 8 of date and 12 of vector use up all 40. The final
    // ReadVector2 therefore finds nothing left and raises.
    Framework::BinaryReader r(Framework::AsBytes(w.Bytes()));
    EXPECT_EQ(ZIDI::BinaryReaderExtension::ReadColor32(r), (Engine::Color32{1, 2, 3, 4}));
    EXPECT_EQ(ZIDI::BinaryReaderExtension::ReadRect(r), (Engine::Rect{1, 2, 3, 4}));
    EXPECT_EQ(ZIDI::BinaryReaderExtension::ReadDateTime(r), 630822816000000000);
    EXPECT_EQ(ZIDI::BinaryReaderExtension::ReadVector3(r), Engine::Vec3(5, 6, 7));
    EXPECT_THROW(ZIDI::BinaryReaderExtension::ReadVector2(r), DataFormatError);
}

}  // namespace
