/*
 * Checks how config text becomes named settings and how a setting is read as a comma-separated
 * array. ParseData fills the component line by line and stops at the first bad one, keeping the
 * lines before it. The array getters read a setting already in the component and return no value
 * on failure.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/config/ConfigComponent.h"
#include "zidi/data/ConfigExtension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace Ext = ZIDI::ConfigExtension;

class ConfigExtensionTest : public ::Test::WorldFixture {
protected:
    ConfigExtensionTest()
        : config(Engine::GameObject::Create("Config").AddComponent<Framework::ConfigComponent>()) {}
    // Belongs to the game object created in the constructor, so it lives only as long as the world
    // does.
    Framework::ConfigComponent& config;
};

TEST_F(ConfigExtensionTest, LinesGiveSettingsInFourForms) {
    // Lines starting with # and blank lines are skipped, and both line endings are accepted. A
    // setting has four tab-separated columns: an empty one, the name, a comment and the value.
    const std::string text =
        "#\tConfig\n"
        "#\tName\tComment\tValue\r\n"
        "\tPlayer.MaxFollowNum\tcap of followers\t12\r\n"
        "\r\n"
        "\tAddSpeed.Road\t\t0.5\n"
        "\tSkin.CurType\t\t\"2\"\n";
    ASSERT_TRUE(Ext::ParseData(config, text, {}));
    // One text is kept in several forms: "12" reads as 12, 12.0 and "12" but as false for a bool,
    // and "0.5" reads as 0 for an int.
    EXPECT_EQ(config.GetInt("Player.MaxFollowNum"), 12);
    EXPECT_FLOAT_EQ(config.GetFloat("Player.MaxFollowNum"), 12.f);
    EXPECT_FALSE(config.GetBool("Player.MaxFollowNum"));
    EXPECT_EQ(config.GetString("Player.MaxFollowNum"), "12");
    EXPECT_EQ(config.GetInt("AddSpeed.Road"), 0);
    // Config columns are taken as they are: no quote trimming.
    EXPECT_EQ(config.GetString("Skin.CurType"), "\"2\"");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ConfigExtensionTest, WrongColumnCountOrDuplicateNameFailsTheRead) {
    struct Case {
        const char* text;
        const char* warning;
        // Settings left after the failed read. In the first case A is kept, B has three columns
        // instead of four, and C is never reached, which gives 1.
        std::size_t kept;
    };
    const std::vector<Case> cases = {
        {"\tA\t\t1\n\tB\t\n\tC\t\t3\n",
         "Can not parse config line string '\tB\t' which column count is invalid.", 1},
        {"\tA\t\t1\t5\n",
         "Can not parse config line string '\tA\t\t1\t5' which column count is invalid.", 0},
        {"\tA\t\t1\n\tA\t\t2\n",
         "Can not add config with config name 'A' which may be invalid or duplicate.", 1},
        {"\t\t\t1\n", "Can not add config with config name '' which may be invalid or duplicate.",
         0},
    };
    for (const Case& c : cases) {
        // The cases reuse the name A, so settings left from the case before would count as
        // duplicates.
        config.RemoveAllConfigs();
        log.Clear();
        EXPECT_FALSE(Ext::ParseData(config, c.text, {})) << c.text;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, c.warning)) << c.text;
        EXPECT_EQ(config.Count(), c.kept) << c.text;
    }
}

TEST_F(ConfigExtensionTest, ArraysSplitAtCommas) {
    // The empty part between two commas is kept, so this gives four parts. In the next setting the
    // blank before 3 does not stop it from being read as an int.
    ASSERT_TRUE(config.AddConfig("Four", "a,b,,d"));
    ASSERT_TRUE(config.AddConfig("Ints", "1,-2, 3"));
    const auto parts = Ext::GetStringArray(config, "Four");
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(*parts, (std::vector<std::string>{"a", "b", "", "d"}));
    EXPECT_EQ(Ext::GetIntArray(config, "Ints"), (std::vector<int>{1, -2, 3}));
    // One bad part fails the whole array: 'a' is no int, so no shortened list comes back.
    EXPECT_EQ(Ext::GetIntArray(config, "Four"), std::nullopt);
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Warning, "Can not parse config 'Four' part 'a' as an int."));
    EXPECT_EQ(Ext::GetStringArray(config, "Missing"), std::nullopt);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Config name 'Missing' is not exist."));
}

}  // namespace
