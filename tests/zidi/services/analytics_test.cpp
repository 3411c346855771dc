/*
 * Checks that level reports become JSON lines in analytics.jsonl, that a further provider hears a
 * report after its line is written, and that the skin type follows remote-config.json. The SDK's
 * state is shared by the whole process, so the fixture resets it around each test and points it at
 * a temporary folder. A frame has to run after the component is made before its reports count. The
 * publisher SDK has a test of its own, outside the fixture.
 */
#include "support/TestWorld.h"

#include "engine/core/RunContext.h"
#include "engine/scene/GameObject.h"
#include "zidi/services/ZDGameAnalytics.h"
#include "zidi/services/sdk/AnalyticsSdk.h"
#include "zidi/services/sdk/PublisherSdk.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Zandor::ZDGameAnalytics;
namespace Sdk = Zandor::AnalyticsSdk;

class AnalyticsTest : public Test::WorldFixture {
protected:
    AnalyticsTest() {
        Sdk::Reset();
        Sdk::SetDataFolder(dir.Path().string());
    }
    ~AnalyticsTest() override { Sdk::Reset(); }

public:
    // Reads the file anew on each call, so it can be used in the middle of a report. A line that
    // is not complete JSON makes parse throw and fails the test. It is public because the Recorder
    // below, which is not a fixture, calls it.
    std::vector<nlohmann::json> EventLines() const {
        std::vector<nlohmann::json> lines;
        std::istringstream in(::Test::ReadFile(dir.Path() / "analytics.jsonl"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

protected:
    // Makes the component on the first call, so a test can change the SDK's settings beforehand;
    // later calls return the same one.
    ZDGameAnalytics& Analytics() {
        if (analytics_ == nullptr)
            analytics_ = &Engine::GameObject::Create("Analytics").AddComponent<ZDGameAnalytics>();
        return *analytics_;
    }
    void WriteRemoteConfig(std::string_view text) {
        ::Test::WriteFile(dir.Path() / "remote-config.json", text);
    }

    ::Test::TempDir dir;

private:
    ZDGameAnalytics* analytics_ = nullptr;
};

TEST_F(AnalyticsTest, ReportsBeforeTheFirstFrameAreDroppedAndLaterOnesWrittenOneALine) {
    Analytics().LevelStart(ZDGameAnalytics::LevelName(1));
    RunFrames(1);
    EXPECT_TRUE(EventLines().empty());

    Analytics().LevelFail("Level3");
    Analytics().LevelSuccess("World1", "Level4", 25);
    Analytics().LevelStart("World1", "Stage2", "Level5");
    const auto lines = EventLines();
    // Three lines and not four: the early report is lost for good, not held back until the frame
    // has run.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["status"], "Fail");
    EXPECT_EQ(lines[0]["progression"], nlohmann::json::array({"Level3"}));
    // LevelFail was given no score, and the line still carries one, as 0.
    EXPECT_EQ(lines[0]["score"], 0);
    EXPECT_TRUE(lines[0]["time"].is_string());
    EXPECT_EQ(lines[1]["status"], "Complete");
    EXPECT_EQ(lines[1]["progression"], nlohmann::json::array({"World1", "Level4"}));
    EXPECT_EQ(lines[1]["score"], 25);
    EXPECT_EQ(lines[2]["status"], "Start");
    EXPECT_EQ(lines[2]["progression"].size(), 3u);
}

TEST_F(AnalyticsTest, ASecondProviderHearsEveryReportAfterTheFirst) {
    struct Recorder final : Zandor::IGameAnalyticsProvider {
        explicit Recorder(const AnalyticsTest& t) : test(t) {}
        void Initialize(bool consent) override {
            EXPECT_TRUE(consent);
            // The handler is added while the component initialises its providers, so Find must
            // already answer at that point.
            ZDGameAnalytics::Find()->On_LevelFail1.Add([this](const std::string& pro1, int) {
                // Joins the level to the number of lines in the file at this moment: Level2@1
                // means the line was already there, Level2@0 would mean the provider was called
                // first.
                seen.push_back(pro1 + "@" + std::to_string(test.EventLines().size()));
            });
        }
        const AnalyticsTest& test;
        std::vector<std::string> seen;
    };
    auto recorder = std::make_unique<Recorder>(*this);
    Recorder& ref = *recorder;
    // The provider has to be in the list before the first frame, which initialises it. The
    // component owns it from here on, and ref still points to it.
    Analytics().AnalyticsProviders.push_back(std::move(recorder));
    RunFrames(1);
    Analytics().LevelFail("Level2");
    EXPECT_EQ(ref.seen, std::vector<std::string>{"Level2@1"})
        << "called after the SDK line was written";
}

TEST_F(AnalyticsTest, SkinComesFromTheRemoteConfigurationWithAFallback) {
    struct Case {
        const char* file;  // none: no file
        const char* skin;
        const char* logLine;
    };
    // The skin may be given as text or as a number, so 3 and "3" both yield "3". A value such as
    // the array is ignored with a log line and does not spoil the rest. A missing file, broken
    // JSON or a top level that is no object falls back to "2".
    const Case cases[] = {
        {nullptr, "2", "not found"},
        {R"({"Skin":"3"})", "3", "read with 1 values"},
        {R"({"Skin":3,"Other":[1]})", "3", "is ignored"},
        {R"({"Other":"x"})", "2", "read with 1 values"},
        {"{broken", "2", "not a JSON object"},
        {R"(["Skin","3"])", "2", "not a JSON object"},
    };
    for (const Case& c : cases) {
        // Removes what the last case wrote, so the case with no file really has none. Removing a
        // file that does not exist is no error.
        std::filesystem::remove(dir.Path() / "remote-config.json");
        if (c.file != nullptr)
            WriteRemoteConfig(c.file);
        // Cleared so that the expected line can come only from the Initialize below, which reads
        // the file again.
        log.Clear();
        Sdk::Initialize();
        EXPECT_EQ(Analytics().GetABTestSkinType(), c.skin) << (c.file ? c.file : "no file");
        EXPECT_EQ(Analytics().GetABTestSkinType("3"), c.skin) << "the argument takes no part";
        EXPECT_TRUE(log.Contains(c.logLine)) << (c.file ? c.file : "no file");
    }
}

TEST_F(AnalyticsTest, WithoutADataFolderEventsAreOnlyLogged) {
    Sdk::SetDataFolder("");
    // The component must exist before the frame that makes it ready for reports.
    Analytics();
    RunFrames(1);
    Analytics().LevelSuccess("Level9");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "progression events are only logged"));
    EXPECT_TRUE(log.Contains("\"progression\":[\"Level9\"]"));
    EXPECT_EQ(Analytics().GetABTestSkinType(), "2");
}

TEST_F(AnalyticsTest, InstanceFollowsTheComponentsLife) {
    ZDGameAnalytics& analytics = Analytics();
    EXPECT_EQ(ZDGameAnalytics::Find(), &analytics);
    world().Destroy(analytics.GetGameObject());
    RunFrames(1);
    EXPECT_EQ(ZDGameAnalytics::Find(), nullptr);
}

TEST(PublisherSdkTest, SetUpIsALoggedCall) {
    // The installed SDK goes with this run.
    const Engine::RunContext run;
    ::Test::LogCapture log;
    // This test has no fixture and so brings its own run and log capture. Install takes the SDK
    // over, which is why ref is taken before the move.
    auto sdk = std::make_unique<Zandor::LoggedPublisherSdk>();
    Zandor::LoggedPublisherSdk& ref = *sdk;
    Zandor::PublisherSdk::Install(std::move(sdk));
    Zandor::PublisherSdk::Get().Setup();
    EXPECT_EQ(ref.SetupCount(), 1);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Publisher SDK set up."));
}

}  // namespace
