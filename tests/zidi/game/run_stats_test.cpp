#include "zidi/game/RunStats.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using ZIDI::RunStats;
using ZIDI::SummaryMemory;

class RunStatsMemoryTest : public ::testing::Test {
protected:
    void TearDown() override { stats_.Reset(); }

    // Plays one level per reading; the probe hands out the readings in turn.
    void FinishLevels(const std::vector<std::optional<std::uint64_t>>& readings) {
        std::size_t next = 0;
        stats_.SetMemoryProbe([&] { return readings.at(next++); });
        for (std::size_t i = 0; i < readings.size(); ++i) {
            stats_.BeginLevel(static_cast<int>(i), static_cast<int>(i) + 1, "Level1", "2", 0);
            stats_.FinishLevel("Success", "EndLine", 0, 10);
        }
        stats_.SetMemoryProbe(nullptr);
    }

    nlohmann::json Levels(SummaryMemory memory) const {
        return nlohmann::json::parse(stats_.SummaryJson(1.0, memory)).at("levels");
    }

    RunStats stats_;
};

TEST_F(RunStatsMemoryTest, EachLevelCarriesItsReadingOnlyWhenAsked) {
    FinishLevels({1000, std::nullopt, 1200});

    const nlohmann::json with = Levels(SummaryMemory::Include);
    ASSERT_EQ(with.size(), 3u);
    EXPECT_EQ(with[0].at("rssKb"), 1000);
    EXPECT_FALSE(with[1].contains("rssKb")) << "a level without a reading has no figure";
    EXPECT_EQ(with[2].at("rssKb"), 1200);

    for (const nlohmann::json& level : Levels(SummaryMemory::Omit))
        EXPECT_FALSE(level.contains("rssKb")) << level.dump();
    // The default summary is the one the determinism check compares.
    EXPECT_EQ(stats_.SummaryJson(1.0), stats_.SummaryJson(1.0, SummaryMemory::Omit));
}

TEST_F(RunStatsMemoryTest, AResetPutsTheProcessProbeBack) {
    stats_.SetMemoryProbe([] { return std::optional<std::uint64_t>(7); });
    stats_.Reset();
    stats_.BeginLevel(0, 1, "Level1", "2", 0);
    stats_.FinishLevel("Fail", "Bullet", 0, 5);
    const std::optional<std::uint64_t> reading = stats_.Finished().front().rssKb;
    EXPECT_NE(reading, std::optional<std::uint64_t>(7));
#if defined(__linux__)
    EXPECT_TRUE(reading.has_value());
#endif
}

#if defined(__linux__)
TEST(RunStatsProcessMemoryTest, ReadsThisProcessesResidentKilobytes) {
    const auto kb = RunStats::ProcessResidentKb();
    ASSERT_TRUE(kb.has_value());
    // A test executable with its libraries loaded holds at least a megabyte
    // and, even under the sanitizers, far less than a terabyte.
    EXPECT_GT(*kb, 1024u);
    EXPECT_LT(*kb, std::uint64_t{1} << 30);
}
#endif

}  // namespace

namespace {

TEST(RunStatsEventsTest, EventsNobodyTakesStayBoundedAndKeepTheLatest) {
    ZIDI::RunStats stats;
    const std::size_t noted = ZIDI::RunStats::kMaxPendingEvents * 3;
    for (std::size_t i = 0; i < noted; ++i)
        stats.NoteEvent("NpcHit:" + std::to_string(i));

    const std::vector<std::string> events = stats.TakeEvents();
    ASSERT_EQ(events.size(), ZIDI::RunStats::kMaxPendingEvents);
    EXPECT_EQ(events.front(), "NpcHit:" + std::to_string(noted - events.size()));
    EXPECT_EQ(events.back(), "NpcHit:" + std::to_string(noted - 1));
    EXPECT_TRUE(stats.TakeEvents().empty());
}

}  // namespace
