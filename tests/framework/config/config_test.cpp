/*
 * Exercises the config store through its public calls: adding values, reading them back as bool,
 * int, float and string, removing them and loading them from an asset. The fixture puts an event
 * bus, a resource loader rooted in a temporary directory and the store on one game object, and its
 * two subscriptions turn load events into entries of `outcomes`. A load test writes a file, calls
 * ReadData, runs a few frames and then compares `outcomes`, because the result arrives as an event
 * and not from the call. The captured log shows which reads count as errors.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/config/ConfigComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Framework::ConfigComponent;

class ConfigTest : public ::Test::WorldFixture {
protected:
    ConfigTest() {
        Engine::GameObject& root = Engine::GameObject::Create("Framework");
        events = &root.AddComponent<Framework::EventComponent>();
        resource = &root.AddComponent<Framework::ResourceComponent>();
        // The root must be set before a test reads, so that names such as "Assets/Configs/C.txt"
        // resolve inside the temporary directory the test writes to.
        resource->SetContentRoot(content.Path().string());
        config = &root.AddComponent<ConfigComponent>();
        subscriptions.push_back(events->Subscribe(
            Framework::LoadConfigSuccessEventArgs::EventId,
            [this](Framework::EventSender, const Framework::GameEventArgs& e) {
                // The downcast holds because this handler is subscribed to this one event id.
                const auto& s = static_cast<const Framework::LoadConfigSuccessEventArgs&>(e);
                outcomes.push_back("ok " + s.ConfigAssetName());
                lastUserData = s.GetUserData();
            }));
        subscriptions.push_back(events->Subscribe(
            Framework::LoadConfigFailureEventArgs::EventId,
            [this](Framework::EventSender, const Framework::GameEventArgs& e) {
                const auto& f = static_cast<const Framework::LoadConfigFailureEventArgs&>(e);
                outcomes.push_back("fail " + f.ConfigAssetName());
                lastUserData = f.GetUserData();
            }));
    }

    ::Test::TempDir content;
    Framework::EventComponent* events = nullptr;
    Framework::ResourceComponent* resource = nullptr;
    ConfigComponent* config = nullptr;
    std::vector<std::string> outcomes;
    // User data of the latest load event, whether it succeeded or failed.
    Framework::UserData lastUserData;
    // Declared last and so destroyed first, while the members the handlers write to still exist.
    std::vector<Framework::EventSubscription> subscriptions;
};

TEST_F(ConfigTest, EachValueIsKeptInItsFourForms) {
    struct Case {
        const char* text;
        bool b;
        int i;
        float f;
    };
    // A form the text can't be parsed as holds its zero value. "0.5" is no whole int, so it gives
    // int 0 beside float 0.5, and "TRUE" is a bool in any case but no number.
    const std::vector<Case> cases = {
        {"12", false, 12, 12.f},  {"0.5", false, 0, 0.5f}, {"TRUE", true, 0, 0.f},
        {"false", false, 0, 0.f}, {"-3", false, -3, -3.f}, {"", false, 0, 0.f},
        {"abc", false, 0, 0.f},
    };
    for (const Case& c : cases) {
        // The key is the same in each round, so without this the second AddConfig would be refused
        // as a duplicate.
        config->RemoveAllConfigs();
        ASSERT_TRUE(config->AddConfig("Key", c.text));
        EXPECT_EQ(config->GetBool("Key"), c.b) << c.text;
        EXPECT_EQ(config->GetInt("Key"), c.i) << c.text;
        EXPECT_FLOAT_EQ(config->GetFloat("Key"), c.f) << c.text;
        EXPECT_EQ(config->GetString("Key"), c.text);
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ConfigTest, DuplicateOrEmptyNamesAreRefused) {
    EXPECT_TRUE(config->AddConfig("A", "1"));
    EXPECT_FALSE(config->AddConfig("A", "2"));
    EXPECT_FALSE(config->AddConfig("", "2"));
    // The refused second add must leave the first value in place.
    EXPECT_EQ(config->GetInt("A"), 1);
    EXPECT_EQ(config->Count(), 1u);
    EXPECT_TRUE(config->RemoveConfig("A"));
    EXPECT_FALSE(config->HasConfig("A"));
}

TEST_F(ConfigTest, MissingNameIsAnErrorAndAnswersTheEmptyValue) {
    EXPECT_EQ(config->GetFloat("Player.SubSpeed"), 0.f);
    EXPECT_EQ(config->GetString("Skin.CurType"), "");
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Error, "Config name 'Player.SubSpeed' is not exist."));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Config name 'Skin.CurType' is not exist."));
    log.Clear();
    // A getter given a default answers it without logging. "Missing" has not been read before, so
    // the silence doesn't come from the rule of one line per name.
    EXPECT_EQ(config->GetInt("Missing", 7), 7);
    EXPECT_EQ(config->GetString("Missing", "x"), "x");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ConfigTest, MissingNameIsLoggedOncePerNameWhateverTheGetter) {
    // Followers read their distances every step: a hundred reads, one line per name.
    for (int read = 0; read < 100; ++read) {
        EXPECT_EQ(config->GetFloat("Npc.FireDis"), 0.f);
        EXPECT_EQ(config->GetInt("Npc.FireDis"), 0);
    }
    EXPECT_FALSE(config->GetBool("HUD.SubVisiable"));
    EXPECT_EQ(config->GetString("HUD.SubVisiable"), "");
    // Two hundred reads through two getters share one line: the record is kept by name, not by
    // getter.
    EXPECT_EQ(log.Count("Config name 'Npc.FireDis' is not exist."), 1u);
    EXPECT_EQ(log.Count("Config name 'HUD.SubVisiable' is not exist."), 1u);
    EXPECT_EQ(log.Lines().size(), 2u);

    // A name that exists is never logged, and a value added later is read.
    ASSERT_TRUE(config->AddConfig("Npc.FireDis", "14"));
    EXPECT_FLOAT_EQ(config->GetFloat("Npc.FireDis"), 14.f);
    EXPECT_EQ(log.Lines().size(), 2u);

    // Emptying the store (a reload) reports a name that is missing again.
    config->RemoveAllConfigs();
    // Drops the line logged before the store was emptied, so the count of 1 below can only come
    // from the new reads.
    log.Clear();
    EXPECT_EQ(config->GetFloat("Npc.FireDis"), 0.f);
    EXPECT_EQ(config->GetFloat("Npc.FireDis"), 0.f);
    EXPECT_EQ(log.Count("Config name 'Npc.FireDis' is not exist."), 1u);
}

TEST_F(ConfigTest, ReadGoesThroughTheParserHookAndReportsOnTheEventBus) {
    ::Test::WriteFile(content.Path() / "Assets/Configs/C.txt", "A=1");
    std::string seen;
    config->SetConfigParser(
        [&](ConfigComponent& c, std::string_view text, const Framework::UserData&) {
            seen = std::string(text);
            // The hook's answer decides the event: true here gives "ok", and the false of a
            // duplicate add gives "fail" in the second read.
            return c.AddConfig("A", "1");
        });
    int requester = 0;
    // The address of a local serves as an identity to compare when the event comes back.
    config->ReadData("Assets/Configs/C.txt", 0, Framework::UserData(&requester));
    RunFrames(3);
    EXPECT_EQ(seen, "A=1");
    EXPECT_EQ(outcomes, (std::vector<std::string>{"ok Assets/Configs/C.txt"}));
    EXPECT_TRUE(Framework::IsUserData(lastUserData, &requester));
    EXPECT_EQ(config->GetInt("A"), 1);

    // The same asset again: the parser refuses the duplicate, the read fails.
    config->ReadData("Assets/Configs/C.txt", 0, Framework::UserData(&requester));
    config->ReadData("Assets/Configs/Missing.txt");
    RunFrames(3);
    EXPECT_EQ(outcomes,
              (std::vector<std::string>{"ok Assets/Configs/C.txt", "fail Assets/Configs/C.txt",
                                        "fail Assets/Configs/Missing.txt"}));
}

// The file exists, so the failure comes from the lack of a hook: the store has no default parser
// to fall back on.
TEST_F(ConfigTest, ReadWithoutAParserFails) {
    ::Test::WriteFile(content.Path() / "Assets/Configs/C.txt", "x");
    config->ReadData("Assets/Configs/C.txt");
    RunFrames(3);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"fail Assets/Configs/C.txt"}));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "There is no config parser"));
}

}  // namespace
