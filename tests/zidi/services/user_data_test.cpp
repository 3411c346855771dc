#include "ServicesFixture.h"

#include "zidi/core/Constant.h"
#include "zidi/core/GameJsonHelper.h"
#include "zidi/services/GameDateComponent.h"
#include "zidi/services/UserComponent.h"
#include "zidi/services/UserDataChangedEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZIDI::UserComponent;
using ZIDI::UserData;

class UserComponentTest : public ServicesTest::ServicesFixture {
protected:
    UserComponentTest() {
        events.Subscribe(ZIDI::UserDataChangedEvent::EventId, [this](Framework::EventSender sender,
                                                                     const auto& e) {
            const auto& changed = static_cast<const ZIDI::UserDataChangedEvent&>(e);
            delivered.push_back(*changed.Data);
            EXPECT_EQ(sender, &user());
        });
    }
    UserComponent& user() {
        if (user_ == nullptr) {
            user_ = &host.AddComponent<UserComponent>();
            InitGameEntry();
        }
        return *user_;
    }
    std::string Stored() const { return settings.GetString(ZIDI::Constant::Setting::UserData); }
    void Store(std::string_view text) {
        settings.SetString(ZIDI::Constant::Setting::UserData, text);
    }

    std::vector<UserData> delivered;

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

    user().Save(false);
    RunFrames(1);
    EXPECT_EQ(delivered.size(), 1u);

    user().Clean();
    EXPECT_EQ(user().Data(), UserData{});
    EXPECT_EQ(user().GetUser(), (UserData{1, 2, 0, 1})) << "Clean leaves the stored record alone";
}

TEST_F(UserComponentTest, AdvancingWrapsTheRowAndCyclesTheThemes) {
    struct Case {
        UserData from;
        int wins;
        int rows;
        UserData to;
    };
    const Case cases[] = {
        {{9, 10, 0, 0}, 1, 10, {0, 11, 0, 1}}, {{0, 1, 0, 0}, 5, 10, {5, 6, 1, 0}},
        {{0, 1, 0, 0}, 20, 10, {0, 21, 0, 0}}, {{3, 4, 3, 4}, 1, 10, {4, 5, 0, 0}},
        {{3, 4, 0, 0}, 2, 0, {5, 6, 0, 2}},  // no rows: the id just counts up
    };
    for (const Case& c : cases) {
        user().Data() = c.from;
        for (int i = 0; i < c.wins; ++i)
            user().AddLogicLevelId(c.rows);
        EXPECT_EQ(user().Data(), c.to) << c.from.LogicLevelId << " x" << c.wins;
    }

    UserComponent::SetLevelRowCountSource([] { return 4; });
    user().Data() = {3, 4, 0, 0};
    EXPECT_EQ(user().AddLogicLevelId(), 0);
    UserComponent::SetLevelRowCountSource({});
}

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
    EXPECT_EQ(user().GetUser(), UserData{});
    EXPECT_EQ(settings.GetString("Setting.UserData.Broken.1"), "[1]");
    EXPECT_FALSE(settings.HasSetting("Setting.UserData.Broken.2"));
    EXPECT_EQ(settings.GetString(UserComponent::kBrokenRecordKey), "{\"LogicLevelId\":4,");
}

TEST_F(UserComponentTest, ValuesOutsideTheirRangesAreRepaired) {
    Store(R"({"LogicLevelId":-3,"UILevelId":0,"SceneTheme":9,"GameCount":5})");
    RunFrames(1);
    EXPECT_EQ(user().Data(), UserData{});
    EXPECT_EQ(log.Count("outside"), 4u);
    Store(R"({"LogicLevelId":"7","UILevelId":8})");
    EXPECT_EQ(user().GetUser(), (UserData{0, 8, 0, 0}))
        << "a member of the wrong kind keeps its default";
}

TEST_F(UserComponentTest, EventCarriesTheRecordItselfUntilItIsReplaced) {
    RunFrames(1);
    user().Cached();
    user().Data().UILevelId = 7;  // changed before delivery: the handler sees it
    RunFrames(1);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].UILevelId, 7);
    EXPECT_TRUE(Stored().empty()) << "Cached does not write";

    user().SendChangedEvent();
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

    std::filesystem::create_directory(file + ".tmp");  // the next write has nowhere to go
    user().AddLogicLevelId(10);
    user().Save();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Can not save settings to '" + file + "'"));
    RunFrames(1);
    ASSERT_FALSE(delivered.empty()) << "play goes on: the success screen still hears of it";
    EXPECT_EQ(delivered.back(), (UserData{3, 4, 0, 3}));
    EXPECT_EQ(storedRecord(), (UserData{2, 3, 0, 2})) << "the previous file is intact";
    EXPECT_TRUE(settings.HasUnsavedChanges());

    // The store writes what is unsaved when the game ends.
    std::filesystem::remove(file + ".tmp");
    world().Destroy(host);
    RunFrames(1);
    EXPECT_EQ(storedRecord(), (UserData{3, 4, 0, 3}));
}

class GameDateComponentTest : public ServicesTest::ServicesFixture {
protected:
    GameDateComponentTest() { InitGameEntry(); }
    ZIDI::GameDateComponent& date = host.AddComponent<ZIDI::GameDateComponent>();
    using Clock = std::chrono::system_clock;
};

TEST_F(GameDateComponentTest, LoginTimesRoundTripThroughTheStore) {
    EXPECT_EQ(date.GetLastLginDate(), Clock::time_point{}) << "no stored login: the epoch";
    const auto moment = Clock::time_point{} + std::chrono::milliseconds(1'700'000'000'600);
    date.SetLocalLoginDate(moment);
    EXPECT_EQ(settings.GetInt(ZIDI::GameDateComponent::SettingKey_LoginTime), 1'700'000'001);
    EXPECT_EQ(date.GetLastLginDate(), Clock::time_point{} + std::chrono::seconds(1'700'000'001));
    EXPECT_EQ(ZIDI::GameDateComponent::ConvertToDateTime(60),
              Clock::time_point{} + std::chrono::seconds(60));
}

TEST_F(GameDateComponentTest, SameDayComparesWithThePreviousLogin) {
    const auto now = Clock::now();
    date.LocalLogin(now);
    EXPECT_FALSE(date.IsSameDay(now)) << "the first login's previous one is the epoch";
    date.LocalLogin(now + std::chrono::seconds(1));
    EXPECT_TRUE(date.IsSameDay(now + std::chrono::seconds(1)));
    EXPECT_FALSE(date.IsSameDay(now + std::chrono::hours(48)));
}

TEST_F(GameDateComponentTest, MomentsPast2038AreClampedWithAWarning) {
    date.SetLocalLoginDate(Clock::time_point{} + std::chrono::hours(24 * 365 * 80));
    EXPECT_EQ(settings.GetInt(ZIDI::GameDateComponent::SettingKey_LoginTime), 2147483647);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "nearest storable date"));
}

}  // namespace
