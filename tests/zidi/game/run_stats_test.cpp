/*
 * Checks how level statistics are gathered, first through direct calls and then through moments
 * told on an event bus. The memory tests drive a RunStats of their own with a substitute probe and
 * read the result back from its JSON summary. The moment tests put a bus in the world, let a
 * RunStats and a TraceWriter listen on it, and compare what each of them made of the same moments.
 * A level has to be begun before its moments are told, since the counts are read from the current
 * level.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/event/EventComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/game/RunMoments.h"
#include "zidi/game/RunStats.h"
#include "zidi/game/TraceWriter.h"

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
        // The probe refers to this local by reference, so it has to be taken out again before the
        // method returns. Since at() throws past the end, asking for more readings than there are
        // levels would fail the test.
        std::size_t next = 0;
        stats_.SetMemoryProbe([&] { return readings.at(next++); });
        for (std::size_t i = 0; i < readings.size(); ++i) {
            stats_.BeginLevel(static_cast<int>(i), static_cast<int>(i) + 1, "Level1", "2", 0);
            stats_.FinishLevel("Success", "EndLine", 0, 10);
        }
        stats_.SetMemoryProbe(nullptr);
    }

    // The 1.0 is the same in each summary these tests ask for, so the memory choice is the only
    // difference between them.
    nlohmann::json Levels(SummaryMemory memory) const {
        return nlohmann::json::parse(stats_.SummaryJson(1.0, memory)).at("levels");
    }

    RunStats stats_;
};

TEST_F(RunStatsMemoryTest, EachLevelCarriesItsReadingOnlyWhenAsked) {
    // The gap sits in the middle to show that a missing reading neither shifts nor borrows its
    // neighbour's: level 0 has 1000, level 1 nothing, level 2 1200.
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
    // The substitute would have answered 7, so any other result, even none, shows that Reset
    // dropped it. Only on Linux is a real reading demanded as well.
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

// The level's moments go out on the run's bus at once: the statistics and the
// trace have them in the same step, with no dispatch between.
class RunMomentsTest : public ::Test::WorldFixture {
protected:
    // Member initializers run before this body, so the bus is already in the world when the
    // components are initialized and the two listeners join it.
    RunMomentsTest() {
        ZIDI::GameEntry::InitBuiltinComponents();
        stats.Listen(events);
        trace.Listen(events);
    }

    // The world owns the component and this is only a reference, so it must not be used after a
    // test destroys the bus.
    Framework::EventComponent& events =
        Engine::GameObject::Create("Bus").AddComponent<Framework::EventComponent>();
    RunStats stats;
    ZIDI::TraceWriter trace;
};

TEST_F(RunMomentsTest, StatisticsAndTraceHearEachMomentAsItIsTold) {
    stats.BeginLevel(0, 1, "Level1", "2", 0);
    namespace Moments = ZIDI::RunMoments;
    Moments::NpcHit(this);
    Moments::Vehicle(this, "Car");
    // The two numbers go different ways: the trace writes the first as Bonus:4.5, while the
    // statistics keep the second, 7, as the level's highest bonus.
    Moments::SpeedBonus(this, 4.5f, 7.f);
    Moments::Follower(this);
    Moments::Leap(this, "Leap:1.4");
    Moments::Shot(this);
    Moments::Note(this, "Start");

    const ZIDI::LevelReport& level = stats.Current();
    EXPECT_EQ(level.npcsHit, 1);
    EXPECT_EQ(level.vehicles, std::vector<std::string>{"Car"});
    EXPECT_EQ(level.maxSpeedBonus, 7.f);
    EXPECT_EQ(level.followers, 1);
    EXPECT_EQ(level.leaps, 1);
    EXPECT_EQ(level.shots, 1);
    // A follower joining is counted, not traced.
    EXPECT_EQ(trace.TakeEvents(), (std::vector<std::string>{"NpcHit", "Board:Car", "Bonus:4.5",
                                                            "Leap:1.4", "Shot", "Start"}));
    // An empty queue shows that the moments were delivered directly and none is waiting for a
    // later dispatch.
    EXPECT_EQ(events.Pool().QueuedCount(), 0u);
}

TEST_F(RunMomentsTest, ListeningTwiceOnOneBusCountsOnce) {
    // The fixture's constructor has already made this RunStats listen on the same bus, so this is
    // the second time.
    stats.Listen(events);
    stats.BeginLevel(0, 1, "Level1", "2", 0);
    ZIDI::RunMoments::Shot(this);
    EXPECT_EQ(stats.Current().shots, 1);
}

TEST_F(RunMomentsTest, MomentsNoLineTakesStayBoundedAndKeepTheLatest) {
    // With a limit of N, the notes run from 0 to 3N-1 and the last N survive, so the first one
    // kept is number 2N.
    const std::size_t told = ZIDI::TraceWriter::kMaxPendingEvents * 3;
    for (std::size_t i = 0; i < told; ++i)
        ZIDI::RunMoments::Note(this, "NpcHit:" + std::to_string(i));

    const std::vector<std::string> heard = trace.TakeEvents();
    ASSERT_EQ(heard.size(), ZIDI::TraceWriter::kMaxPendingEvents);
    EXPECT_EQ(heard.front(), "NpcHit:" + std::to_string(told - heard.size()));
    EXPECT_EQ(heard.back(), "NpcHit:" + std::to_string(told - 1));
    EXPECT_TRUE(trace.TakeEvents().empty());
}

TEST_F(RunMomentsTest, WithoutABusAMomentGoesUntold) {
    stats.BeginLevel(0, 1, "Level1", "2", 0);
    world().Destroy(events);
    // The frame lets the destruction take effect before the moment is told.
    RunFrames(1);
    ZIDI::RunMoments::NpcHit(this);
    EXPECT_EQ(stats.Current().npcsHit, 0);
}

}  // namespace
