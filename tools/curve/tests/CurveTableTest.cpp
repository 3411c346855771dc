/*
 * Tests the reading of summaries and level tables, the sums and rendering of CurveTable, and the
 * three checks. Tables are built in memory from the Won and Lost helpers, so no game runs and no
 * file is read. The expected texts depend on the fixed figures in those helpers: a change to their
 * leaps, shots or defaults shifts the means that the Markdown test compares.
 */
#include "CurveTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Curve::CurveTable;
using Curve::TryResult;

// A win carries 1 leap and 2 shots, a loss from Lost 0 leaps and 1 shot, so that the means over
// tries differ from the means over wins.
TryResult Won(int money = 100, double seconds = 30) {
    return {"Level1", true, "EndLine", money, seconds, 1, 2};
}

TryResult Lost(std::string cause) {
    return {"Level1", false, std::move(cause), 20, 9, 0, 1};
}

// `lost` of `tries` lost on each of the levels first..last.
void Fill(CurveTable& table, int first, int last, int tries, int lost) {
    // Each try is added as a seed of its own, the lost ones first. 20 tries with 3 lost give a
    // level a loss rate of 15%.
    for (int level = first; level <= last; ++level)
        for (int i = 0; i < tries; ++i)
            table.Add(level, i < lost ? Lost("Bullet") : Won());
}

TEST(CurveTableTest, ReadsTheTriesOfTheLevelUpToItsFirstWin) {
    std::string error;
    const auto tries = Curve::ReadTries(
        R"({"levels":[{"uiLevelId":3,"scene":"Level3","result":"Fail","cause":"Gearwheel",)"
        R"("money":40,"seconds":12.5,"leaps":2,"shots":1},)"
        R"({"uiLevelId":3,"scene":"Level3","result":"Success","cause":"EndLine","money":90},)"
        R"({"uiLevelId":4,"scene":"Level4","result":"Fail","cause":"Leap"},)"
        R"({"uiLevelId":3,"scene":"Level3","result":"Fail","cause":"Bullet"}],"totals":{}})",
        3, error);
    ASSERT_TRUE(tries) << error;
    ASSERT_EQ(tries->size(), 2u) << "the next level and what follows a win are not its tries";
    const Curve::TryResult& lost = tries->front();
    EXPECT_EQ(lost.scene, "Level3");
    EXPECT_FALSE(lost.won);
    EXPECT_EQ(lost.cause, "Gearwheel");
    EXPECT_EQ(lost.money, 40);
    EXPECT_DOUBLE_EQ(lost.seconds, 12.5);
    EXPECT_EQ(lost.leaps, 2);
    EXPECT_EQ(lost.shots, 1);
    EXPECT_TRUE(tries->back().won);

    // These reach different refusals: text that does not parse, an array in place of the object, a
    // list without levels, an entry that is a bare number, and a win on another level.
    for (const char* broken : {"", "[]", R"({"levels":[]})", R"({"levels":[3]})", "{\"levels\"",
                               R"({"levels":[{"uiLevelId":4,"result":"Success"}]})"}) {
        // Cleared so that the message of the previous text cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(Curve::ReadTries(broken, 3, error)) << broken;
        EXPECT_FALSE(error.empty()) << broken;
    }
}

TEST(CurveTableTest, ReadsTheCommentsOfTheLevelTableInPlayOrder) {
    // The text mixes header lines, a row ending in "\r\n" and a blank line; only the two real rows
    // may yield a comment.
    const auto comments = Curve::ReadLevelComments(
        "#\tLevels\n#\tId\t\tAssetName\n#\tint\t\tstring\n\t0\tBank opening\t1\r\n\n\t1\tSpeed "
        "pads\t2\n");
    EXPECT_EQ(comments, (std::vector<std::string>{"Bank opening", "Speed pads"}));
}

TEST(CurveTableTest, CountsTriesLossesByCauseAndTheMeansOfWins) {
    CurveTable table({"Bank opening", "Speed pads"});
    // Two wins and two losses from two seeds; the unfinished run adds the third seed. Money
    // averages (100 + 140) / 2 = 120 and seconds 64 / 2 = 32.0 over the wins. Over the four tries
    // there are 2 leaps, so 0.50, and 2 * 2 + 2 * 1 = 6 shots, so 1.50.
    table.Add(3, Won(100, 30));
    table.Add(3, {Lost("Bullet"), Lost("Leap"), Won(140, 34)});
    table.AddUnfinished(3);
    const auto rows = table.Rows();
    ASSERT_EQ(rows.size(), 1u);
    const Curve::LevelRow& row = rows[0];
    EXPECT_EQ(row.brings, "Bank opening") << "level 3 of a two-row table plays its first row";
    EXPECT_EQ(row.seeds, 3);
    EXPECT_EQ(row.tries, 4);
    EXPECT_EQ(row.unfinished, 1);
    EXPECT_EQ(row.Losses(), 2);
    EXPECT_EQ(row.lossesByCause.at("Leap"), 1);
    const std::string markdown = table.Markdown();
    EXPECT_NE(
        markdown.find("| 3 | Bank opening | 3 | 4 (+1 unfinished) | 2 (50%) | 1 | 0 | 1 | 0 | "
                      "120 | 32.0 | 0.50 | 1.50 |"),
        std::string::npos)
        << markdown;
    // Level 3 is the only one measured, so its 2 losses in 4 tries are the whole band's rate.
    EXPECT_NE(markdown.find("levels 1-10 50%"), std::string::npos) << markdown;
}

TEST(CurveTableTest, AGentleCurveKeepsEachOfItsBounds) {
    // Each case after the first breaks one bound. "flat" loses 2 of 20, exactly the 10% allowed
    // early, and fails only because the last band is no harder. "a wall" loses 11 of 20, or 55%,
    // on each of ten levels, which gives ten lines.
    const struct {
        const char* name;
        int firstTenLost, middleLost, lastTenLost;  // of 20 tries a level
        std::size_t problems;
        const char* says;
    } cases[] = {
        {"gentle", 1, 2, 4, 0, ""},
        {"too hard early", 3, 3, 6, 1, "levels 1-10 lose 15%"},
        {"flat", 2, 2, 2, 1, "no more than levels 1-10"},
        {"a wall", 1, 11, 4, 10, "more than half"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CurveTable table;
        Fill(table, 1, 10, 20, c.firstTenLost);
        Fill(table, 11, 20, 20, c.middleLost);
        Fill(table, 21, 30, 20, c.lastTenLost);
        const auto problems = Curve::CheckGentleCurve(table);
        EXPECT_EQ(problems.size(), c.problems);
        // An empty `says` marks the case that expects no problem, where front() would have nothing
        // to return.
        if (*c.says != 0) {
            ASSERT_FALSE(problems.empty());
            EXPECT_NE(problems.front().find(c.says), std::string::npos) << problems.front();
        }
    }

    CurveTable unfinished;
    Fill(unfinished, 1, 1, 20, 0);
    unfinished.AddUnfinished(1);
    EXPECT_EQ(Curve::CheckEveryRunFinished(unfinished),
              std::vector<std::string>{"level 1: 1 runs did not finish it"})
        << "every run must finish";
    EXPECT_TRUE(Curve::CheckEveryRunFinished(CurveTable{}).empty());
}

TEST(CurveTableTest, AllLostFromALevelNamesEveryLevelWonAndUnfinishedRunsAreNamed) {
    CurveTable table;
    Fill(table, 1, 2, 1, 0);  // won, but before the first level that must be lost
    Fill(table, 3, 6, 1, 1);
    // Level 5 was lost once by Fill, so this win makes it 1 of 2. The unfinished run on level 6
    // must show up in the other check only, since it is not a win.
    table.Add(5, Won());
    table.AddUnfinished(6);
    EXPECT_EQ(Curve::CheckAllLostFrom(table, 3),
              std::vector<std::string>{"level 5 was won 1 of 2 times"});
    EXPECT_EQ(Curve::CheckEveryRunFinished(table),
              std::vector<std::string>{"level 6: 1 runs did not finish it"});
}

}  // namespace
