/*
 * Tests the player's record and the login dates, both kept in the settings store. The record
 * exists twice: as a value under one settings key, and as an object in memory that Data hands out
 * by reference. Wins change only the object; Save writes it to the store and queues an event that
 * is delivered on a later frame, while GetUser reads the store again. The record fixture creates
 * its component on first use, so a test can put a record in the store beforehand. The date tests
 * supply their own clock and depend on how a moment is rounded to the stored whole second.
 */
#include "ServicesFixture.h"

#include "zidi/core/Constant.h"
#include "zidi/core/GameJsonHelper.h"
#include "zidi/services/GameDateComponent.h"
#include "zidi/services/UserComponent.h"
#include "zidi/services/UserDataChangedEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZIDI::UserComponent;
using ZIDI::UserData;

class UserComponentTest : public ServicesTest::ServicesFixture {
protected:
    // The handler copies the record at the moment of delivery. A test that changes the record
    // between sending and the next frame therefore finds the changed values in delivered.
    UserComponentTest() {
        subscriptions.push_back(events.Subscribe(
            ZIDI::UserDataChangedEvent::EventId,
            [this](Framework::EventSender sender, const auto& e) {
                const auto& changed = static_cast<const ZIDI::UserDataChangedEvent&>(e);
                delivered.push_back(*changed.Data);
                EXPECT_EQ(sender, &user());
            }));
    }
    // Creates the component on the first call and returns the same one afterwards. Calling this
    // before Store would let the component exist before the text it is meant to read.
    UserComponent& user() {
        if (user_ == nullptr) {
            user_ = &host.AddComponent<UserComponent>();
            InitGameEntry();
        }
        return *user_;
    }
    std::string Stored() const { return settings.GetString(ZIDI::Constant::Setting::UserData); }
    // Stores the text as a string setting. A record stored as a JSON object, number or null needs
    // SetJson instead.
    void Store(std::string_view text) {
        settings.SetString(ZIDI::Constant::Setting::UserData, text);
    }

    std::vector<UserData> delivered;
    // Declared after delivered, so it is destroyed first, while the list the handler writes to
    // still exists.
    std::vector<Framework::EventSubscription> subscriptions;

private:
    UserComponent* user_ = nullptr;
};

TEST_F(UserComponentTest, FirstStartWinAndSaveStoresTheAdvancedRecord) {
    RunFrames(1);
    EXPECT_EQ(user().Data(), (UserData{0, 1, 0, 0}));
    EXPECT_EQ(user().AddLogicLevelId(10), 1);
    EXPECT_TRUE(Stored().empty()) << "advancing alone changes only memory";
    user().Save();
    EXPECT_EQ(Stored(), R"({"LogicLevelId":1,"UILevelId":2,"SceneTheme":0,"GameCount":1})");
    EXPECT_TRUE(delivered.empty()) << "the event is queued";
    RunFrames(1);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], (UserData{1, 2, 0, 1}));

    // With false, Save queues no event, so the count stays at one after another frame.
    user().Save(false);
    RunFrames(1);
    EXPECT_EQ(delivered.size(), 1u);

    user().Clean();
    EXPECT_EQ(user().Data(), UserData{});
    EXPECT_EQ(user().GetUser(), (UserData{1, 2, 0, 1})) << "Clean leaves the stored record alone";
}

// A win adds one to the row, which wraps at the row count, and one to the level id, which does not
// wrap. GameCount runs from 0 to 4; the fifth win sets it back to 0 and moves to the next of four
// themes. From {0, 1, 0, 0}, five wins count 1, 2, 3, 4, 0 and end on theme 1; twenty wins pass
// through all four themes and end on theme 0 again.
TEST_F(UserComponentTest, AdvancingWrapsTheRowAndCyclesTheThemes) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        UserData from;
        int wins = 0;
        int rows = 0;
        UserData to;
    };
    // The last case shows that the wrap may not overflow: 2147483647 + 1 is 2147483648, whose
    // remainder by 10 is 8. With no rows there is nothing to wrap to, so the row stays at the
    // maximum, as the level id does.
    const Case cases[] = {
        {{9, 10, 0, 0}, 1, 10, {0, 11, 0, 1}},
        {{0, 1, 0, 0}, 5, 10, {5, 6, 1, 0}},
        {{0, 1, 0, 0}, 20, 10, {0, 21, 0, 0}},
        {{3, 4, 3, 4}, 1, 10, {4, 5, 0, 0}},
        {{3, 4, 0, 0}, 2, 0, {5, 6, 0, 2}},  // no rows: the id just counts up
        // The top of the int range: no count turns negative.
        {{2, kMax, 0, 0}, 2, 10, {4, kMax, 0, 2}},
        {{kMax, 5, 0, 0}, 1, 0, {kMax, 6, 0, 1}},
        {{kMax, 5, 0, 0}, 1, 10, {8, 6, 0, 1}},
    };
    for (const Case& c : cases) {
        // Assigning through the reference replaces what the previous case left, so each case
        // starts from its own record.
        user().Data() = c.from;
        for (int i = 0; i < c.wins; ++i)
            user().AddLogicLevelId(c.rows);
        EXPECT_EQ(user().Data(), c.to) << c.from.LogicLevelId << " x" << c.wins;
    }

    // Without an argument the advance takes its row count from this source: with four rows, row 3
    // is followed by row 0.
    UserComponent::SetLevelRowCountSource([] { return 4; });
    user().Data() = {3, 4, 0, 0};
    // The next row is told without moving to it (the next level's scene is
    // prepared while this one plays).
    EXPECT_EQ(user().NextLogicLevelId(), 0);
    EXPECT_EQ(user().Data(), (UserData{3, 4, 0, 0}));
    EXPECT_EQ(user().AddLogicLevelId(), 0);
    // The source is set on the class and not on one component, so a leftover count of four could
    // wrap rows in later tests.
    UserComponent::SetLevelRowCountSource({});
}

// The rule goes by the row, not the level id: with ten rows, level 11 is row 0 again and shows
// theme 3 although the record says 2. Row 4 shows the record's own theme.
TEST_F(UserComponentTest, FirstRowAlwaysShowsTheme3) {
    user().Data() = {0, 11, 2, 0};
    EXPECT_EQ(user().GetSceneTheme(), 3);
    user().Data() = {4, 15, 2, 0};
    EXPECT_EQ(user().GetSceneTheme(), 2);
}

TEST_F(UserComponentTest, StoredRecordLoadsWithDefaultsForMissingMembers) {
    Store(R"({"LogicLevelId":4,"UILevelId":15,"GameCount":2})");
    RunFrames(1);
    EXPECT_EQ(user().Data(), (UserData{4, 15, 0, 2}));
}

// A text that does not parse, or parses to something other than a record, gives the default
// record. The text is copied to a separate key, and later ones get numbered keys, so an earlier
// copy is never lost.
TEST_F(UserComponentTest, BrokenRecordIsKeptAsideAndANewOneIsUsed) {
    Store("{\"LogicLevelId\":4,");
    RunFrames(1);
    EXPECT_EQ(user().Data(), UserData{});
    EXPECT_EQ(settings.GetString(UserComponent::kBrokenRecordKey), "{\"LogicLevelId\":4,");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "kept under 'Setting.UserData.Broken'"));
    EXPECT_EQ(Stored(), "{\"LogicLevelId\":4,") << "nothing is overwritten until the game saves";

    // A later broken text never replaces the one kept earlier; the same text is kept once.
    Store("[1]");
    EXPECT_EQ(user().GetUser(), UserData{});
    // The second read meets the same text again and must not make another copy, which is why no
    // key ending in 2 exists.
    EXPECT_EQ(user().GetUser(), UserData{});
    EXPECT_EQ(settings.GetString("Setting.UserData.Broken.1"), "[1]");
    EXPECT_FALSE(settings.HasSetting("Setting.UserData.Broken.2"));
    EXPECT_EQ(settings.GetString(UserComponent::kBrokenRecordKey), "{\"LogicLevelId\":4,");
}

// A value outside its range goes back to the member's default instead of the nearest limit:
// SceneTheme 9 becomes 0, not 3. GameCount 5 is just past the top, since the count only reaches 4.
TEST_F(UserComponentTest, ValuesOutsideTheirRangesAreRepaired) {
    Store(R"({"LogicLevelId":-3,"UILevelId":0,"SceneTheme":9,"GameCount":5})");
    RunFrames(1);
    EXPECT_EQ(user().Data(), UserData{});
    EXPECT_EQ(log.Count("outside"), 4u);
    Store(R"({"LogicLevelId":"x7","UILevelId":8})");
    EXPECT_EQ(user().GetUser(), (UserData{0, 8, 0, 0}))
        << "a member of the wrong kind keeps its default";
}

// Whatever form the stored record takes, the player plays the level it holds,
// and what can not be read is kept aside as it was stored.
TEST_F(UserComponentTest, AStoredRecordIsReadAsWhatItPlainlyHolds) {
    // Whole numbers are accepted as 5, "5" or 6.0. "five" and 4.5 can not be read as one, so that
    // member takes its default, the others are still read, and the whole record is kept aside.
    // "-2" can be read and is merely out of range, so it is repaired without a copy.
    const struct {
        const char* stored = nullptr;  // the JSON value under the key, as the file holds it
        UserData expected;
        bool keptAside = false;
    } cases[] = {
        {R"({"LogicLevelId":4,"UILevelId":15,"SceneTheme":2,"GameCount":3})", {4, 15, 2, 3}, false},
        {R"("{\"LogicLevelId\":\"5\",\"UILevelId\":\"6\",\"SceneTheme\":\"1\"}")",
         {5, 6, 1, 0},
         false},
        {R"({"LogicLevelId":"5","UILevelId":6.0,"GameCount":"-2"})", {5, 6, 0, 0}, false},
        {R"({"LogicLevelId":"five","UILevelId":6})", {0, 6, 0, 0}, true},
        {R"("{\"LogicLevelId\":4.5,\"UILevelId\":9}")", {0, 9, 0, 0}, true},
        {"7", {}, true},
        {"null", {}, true},
        {R"([{"LogicLevelId":4}])", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Clears the copy made by an earlier case, which would otherwise make the check for a
        // missing key fail.
        settings.RemoveAllSettings();
        ASSERT_TRUE(settings.SetJson(ZIDI::Constant::Setting::UserData, c.stored));
        EXPECT_EQ(user().GetUser(), c.expected);
        if (c.keptAside) {
            EXPECT_EQ(settings.GetJson(UserComponent::kBrokenRecordKey),
                      settings.GetJson(ZIDI::Constant::Setting::UserData))
                << "kept whole, in the form it was stored";
        } else {
            EXPECT_FALSE(settings.HasSetting(UserComponent::kBrokenRecordKey));
        }
    }
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "'GameCount' holds -2"))
        << "a number read from text is range-checked like any other";
}

// The wrap can not be done when the record is read, because the row count may still be 0. It
// happens at the first access that finds a count: 1000 is 33 times 30 plus 10, so the row becomes
// 10.
TEST_F(UserComponentTest, ARowPastTheLevelTableWrapsWithAWarningOnceTheTableIsKnown) {
    int rows = 0;  // the level table is not loaded yet when the record is read
    UserComponent::SetLevelRowCountSource([&rows] { return rows; });
    const std::string stored =
        R"({"LogicLevelId":1000,"UILevelId":41,"SceneTheme":1,"GameCount":2})";
    Store(stored);
    RunFrames(1);
    EXPECT_EQ(user().GetCurLogicLevelId(), 1000) << "an unknown row count leaves it";

    rows = 30;
    EXPECT_EQ(user().GetCurLogicLevelId(), 10) << "wraps as the advance past the last row does";
    EXPECT_EQ(user().Data(), (UserData{10, 41, 1, 2})) << "the other fields are kept";
    // The record was read twice since the table became known, but the first access stored the
    // repaired row in memory, so the warning comes once.
    EXPECT_EQ(log.Count("past the last row of the level table"), 1u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                             "'LogicLevelId' holds 1000, past the last row of the level table (30 "
                             "rows); it wraps to 10."));
    EXPECT_EQ(Stored(), stored) << "the repair is stored with the next save, not before";
    EXPECT_EQ(user().AddLogicLevelId(), 11);
    user().Save();
    EXPECT_EQ(Stored(), R"({"LogicLevelId":11,"UILevelId":42,"SceneTheme":1,"GameCount":3})");

    rows = 10;  // a record read while the table is known is repaired at once
    Store(stored);
    EXPECT_EQ(user().GetUser(), (UserData{0, 41, 1, 2}));
    // The source holds a reference to the local rows, so it has to be removed before the test
    // returns.
    UserComponent::SetLevelRowCountSource({});
}

// A run started at a level plays it as a new record reaches it, and writes
// over the stored record only when a level is won.
TEST_F(UserComponentTest, AStartLevelPlaysAsANewRecordReachesItAndIsStoredOnlyByAWin) {
    // Starting at level n gives what n - 1 wins would give a new record: row (n - 1) mod rows,
    // theme (n - 1) / 5 mod 4, count (n - 1) mod 5. Level 62 stands for 61 wins: row 61 mod 30 =
    // 1, theme 12 mod 4 = 0, count 1.
    int rows = 0;  // the level table comes in after the start level is set
    UserComponent::SetLevelRowCountSource([&rows] { return rows; });
    const std::string stored = R"({"LogicLevelId":2,"UILevelId":3,"SceneTheme":0,"GameCount":2})";
    const struct {
        int startLevel = 0;
        int rows = 0;
        UserData expected;
    } cases[] = {
        {1, 30, {0, 1, 0, 0}},   {7, 30, {6, 7, 1, 1}}, {30, 30, {29, 30, 1, 4}},
        {31, 30, {0, 31, 2, 0}},  // past the last row: wraps without a warning
        {62, 30, {1, 62, 0, 1}},  // themes cycle every twenty levels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startLevel);
        Store(stored);
        // Hides the table while the start level is set, so the wrap has to happen later, when Data
        // is read with the real count.
        rows = 0;
        user().Clean();
        user().StartAtLevel(c.startLevel);
        rows = c.rows;
        EXPECT_EQ(user().Data(), c.expected);
        EXPECT_EQ(Stored(), stored);
    }
    EXPECT_EQ(log.Count("past the last row"), 0u);

    // The row count is still 30 from the last case. Level 10 starts as {9, 10, 1, 4}, and the win
    // makes it {10, 11, 2, 0}, the record expected in the store.
    user().StartAtLevel(10);
    user().AddLogicLevelId();
    user().Save();
    EXPECT_EQ(Stored(), R"({"LogicLevelId":10,"UILevelId":11,"SceneTheme":2,"GameCount":0})");
    UserComponent::SetLevelRowCountSource({});
}

// The start level decides what is played, but the stored text is still examined. Otherwise the
// first win would write over a broken record that had never been copied.
TEST_F(UserComponentTest, AStartLevelSetBeforeTheRecordIsReadStillKeepsABrokenOneAside) {
    Store("{\"LogicLevelId\":4,");
    user().StartAtLevel(5);
    RunFrames(1);
    EXPECT_EQ(user().Data(), (UserData{4, 5, 0, 4}));
    EXPECT_EQ(settings.GetString(UserComponent::kBrokenRecordKey), "{\"LogicLevelId\":4,");
}

// The event refers to the live record and holds no copy, so a change made before delivery reaches
// the handler.
TEST_F(UserComponentTest, EventCarriesTheRecordItselfUntilItIsReplaced) {
    RunFrames(1);
    user().Cached();
    user().Data().UILevelId = 7;  // changed before delivery: the handler sees it
    RunFrames(1);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].UILevelId, 7);
    EXPECT_TRUE(Stored().empty()) << "Cached does not write";

    user().SendChangedEvent();
    // Clean puts a new object in place instead of resetting the old one. The queued event still
    // refers to the old object and its 7, and the 3 goes into the new one.
    user().Clean();
    user().Data().UILevelId = 3;
    RunFrames(1);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].UILevelId, 7) << "the event keeps the record it was made with";
}

TEST_F(UserComponentTest, RecordSurvivesARestartOfTheSettingsStore) {
    user().Data() = {2, 3, 1, 4};
    user().Save();
    ASSERT_TRUE(settings.Save());
    // A second store that reads the file shows what reached the disk, not what the first store
    // holds in memory.
    Framework::SettingComponent reread;
    reread.SetFilePath(dir.File("settings.json"));
    ASSERT_TRUE(reread.Load());
    const auto back = ZIDI::GameJsonHelper::ToObject<UserData>(
        reread.GetString(ZIDI::Constant::Setting::UserData));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, (UserData{2, 3, 1, 4}));
}

TEST_F(UserComponentTest, ALevelWonWhileTheDiskRefusesKeepsTheProgressUntilASaveLands) {
    const std::string file = dir.File("settings.json");
    // Reads the file through a fresh store on each call. The result is empty when no record can be
    // read, and an empty result does not equal any record in the comparisons below.
    const auto storedRecord = [&file] {
        Framework::SettingComponent reread;
        reread.SetFilePath(file);
        EXPECT_TRUE(reread.Load());
        return ZIDI::GameJsonHelper::ToObject<UserData>(
            reread.GetString(ZIDI::Constant::Setting::UserData));
    };
    user().Data() = {2, 3, 0, 2};
    user().Save();
    ASSERT_EQ(storedRecord(), (UserData{2, 3, 0, 2}));

    {
        // The data folder is gone and a file stands in its place: nothing can be written.
        const std::filesystem::path away = dir.Path().string() + ".away";
        // With a plain file where the folder was, no path below it can be opened or created, so
        // the save fails. The folder is moved and not deleted, so the earlier settings file can be
        // checked afterwards.
        std::filesystem::rename(dir.Path(), away);
        ::Test::WriteFile(dir.Path(), "");
        user().AddLogicLevelId(10);
        user().Save();
        EXPECT_TRUE(
            log.Contains(Engine::LogLevel::Error, "Can not save settings to '" + file + "'"));
        std::filesystem::remove(dir.Path());
        std::filesystem::rename(away, dir.Path());
    }
    RunFrames(1);
    ASSERT_FALSE(delivered.empty()) << "play goes on: the success screen still hears of it";
    // Both saves came before this frame, so more than one event may have arrived; the last one is
    // checked.
    EXPECT_EQ(delivered.back(), (UserData{3, 4, 0, 3}));
    EXPECT_EQ(storedRecord(), (UserData{2, 3, 0, 2})) << "the previous file is intact";
    EXPECT_TRUE(settings.HasUnsavedChanges());

    // The store writes what is unsaved when the game ends.
    world().Destroy(host);
    RunFrames(1);
    EXPECT_EQ(storedRecord(), (UserData{3, 4, 0, 3}));
}

class GameDateComponentTest : public ServicesTest::ServicesFixture {
protected:
    // The member date is initialised before this body runs, although it is declared below, so the
    // component already exists when InitGameEntry is called.
    GameDateComponentTest() { InitGameEntry(); }
    ZIDI::GameDateComponent& date = host.AddComponent<ZIDI::GameDateComponent>();
    using Clock = std::chrono::system_clock;

    // A moment on the device's own calendar, so that the cases hold in any time zone.
    static Clock::time_point LocalMoment(int year, int month, int day, int hour, int minute,
                                         int second, int millis = 0) {
        // The C calendar counts years from 1900 and months from 0. The -1 lets mktime work out
        // whether daylight saving applies on that day; a fixed value could shift the result by an
        // hour.
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        return Clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(millis);
    }
};

TEST_F(GameDateComponentTest, LoginTimesRoundTripThroughTheStore) {
    EXPECT_EQ(date.GetLastLginDate(), Clock::time_point{}) << "no stored login: the epoch";
    // The moment ends in 600 milliseconds and the store keeps whole seconds, so it rounds up from
    // 1700000000 to 1700000001.
    const auto moment = Clock::time_point{} + std::chrono::milliseconds(1'700'000'000'600);
    date.SetLocalLoginDate(moment);
    EXPECT_EQ(settings.GetInt(ZIDI::GameDateComponent::SettingKey_LoginTime), 1'700'000'001);
    EXPECT_EQ(date.GetLastLginDate(), Clock::time_point{} + std::chrono::seconds(1'700'000'001));
    EXPECT_EQ(ZIDI::GameDateComponent::ConvertToDateTime(60),
              Clock::time_point{} + std::chrono::seconds(60));
}

// LocalLogin first caches the stored login as the previous one and then stores the present.
// IsSameDay compares that cached login with the clock at the time of the call, so moving the clock
// 48 hours on changes the answer without another login.
TEST_F(GameDateComponentTest, SameDayComparesWithThePreviousLogin) {
    auto now = LocalMoment(2023, 11, 14, 12, 0, 0);
    date.SetClock([&now] { return now; });
    date.LocalLogin();
    EXPECT_FALSE(date.IsSameDay()) << "the first login's previous one is the epoch";
    now += std::chrono::seconds(1);
    date.LocalLogin();
    EXPECT_EQ(date.CachedLastLoginTime(), LocalMoment(2023, 11, 14, 12, 0, 0));
    EXPECT_TRUE(date.IsSameDay());
    now += std::chrono::hours(48);
    EXPECT_FALSE(date.IsSameDay());
}

TEST_F(GameDateComponentTest, AroundMidnightTheStoredWholeSecondDecidesTheDay) {
    const struct {
        const char* name = nullptr;
        Clock::time_point previous;
        Clock::time_point present;
        bool sameDay = false;
    } cases[] = {
        {"last second of the day, then just past midnight",
         LocalMoment(2023, 11, 14, 23, 59, 59, 200), LocalMoment(2023, 11, 15, 0, 0, 0, 200),
         false},
        {"rounded up onto the next day", LocalMoment(2023, 11, 14, 23, 59, 59, 600),
         LocalMoment(2023, 11, 15, 0, 0, 0, 200), true},
        {"midnight itself belongs to the new day", LocalMoment(2023, 11, 15, 0, 0, 0),
         LocalMoment(2023, 11, 15, 23, 59, 59), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        date.LocalLogin(c.previous);
        date.SetClock([&c] { return c.present; });
        date.LocalLogin();
        EXPECT_EQ(date.IsSameDay(), c.sameDay);
    }
}

TEST_F(GameDateComponentTest, MomentsPast2038AreClampedWithAWarning) {
    // Eighty years of 365 days are 2522880000 seconds, more than the 2147483647 an int setting can
    // hold.
    date.SetLocalLoginDate(Clock::time_point{} + std::chrono::hours(24 * 365 * 80));
    EXPECT_EQ(settings.GetInt(ZIDI::GameDateComponent::SettingKey_LoginTime), 2147483647);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "nearest storable date"));
}

}  // namespace
