#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/setting/SettingComponent.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Framework::SettingComponent;

std::string Nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

class SettingBoundsTest : public ::Test::WorldFixture {
protected:
    SettingComponent& NewStore() {
        auto& store = Engine::GameObject::Create("Setting").AddComponent<SettingComponent>();
        store.SetFilePath(path);
        return store;
    }
    std::size_t WarningsHolding(std::string_view text) const {
        return static_cast<std::size_t>(
            std::count_if(log.Lines().begin(), log.Lines().end(), [&](const auto& line) {
                return line.level == Engine::LogLevel::Warning &&
                       line.text.find(text) != std::string::npos;
            }));
    }
    std::size_t FileCount() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()));
    }

    ::Test::TempDir dir;
    std::string path = dir.File("settings.json");
};

// A member nested 100,000 arrays deep crashed every start (recursive copies
// of the value), and one 30,000 deep grew a 60 KB file into gigabytes at the
// first indented save. Both are refused and kept aside, as a file that does
// not parse is; files the store could never write again are refused the same
// way, before anything is read from them.
TEST_F(SettingBoundsTest, FilesBeyondTheBoundsAreKeptAsideAndPlayStartsWithDefaults) {
    const std::string record = R"("Setting.UserData": "{\"LogicLevelId\":3}")";
    struct Case {
        std::string name;
        std::string text;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"100,000 deep", "{" + record + R"(, "Deep": )" + Nested(100000) + "}",
         "deeper than 512 levels"},
        {"30,000 deep", "{" + record + R"(, "Deep": )" + Nested(30000) + "}",
         "deeper than 512 levels"},
        {"larger than the limit",
         "{" + record + R"(, "Long": ")" + std::string(SettingComponent::kMaxFileBytes, 'x') +
             "\"}",
         "more than the 1000000 a settings file may hold"},
        // 1e9 is written back as 1000000000.0: four times the bytes.
        {"saved larger than the limit",
         [] {
             std::string text = R"({"Numbers": [1e9)";
             while (text.size() < SettingComponent::kMaxFileBytes / 2)
                 text += ",1e9";
             return text + "]}";
         }(),
         "when saved, more than the 1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::Test::WriteFile(path, c.text);
        SettingComponent& store = NewStore();
        EXPECT_FALSE(store.Load());
        EXPECT_EQ(store.Count(), 0u);
        ASSERT_FALSE(store.LastKeptAsidePath().empty());
        EXPECT_EQ(::Test::ReadFile(store.LastKeptAsidePath()), c.text)
            << "the refused bytes are kept as they were";
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, c.problem));

        store.SetString("Setting.Language", "English");
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(::Test::ReadFile(path), "{\"Setting.Language\":\"English\"}\n");
        EXPECT_EQ(FileCount(), 2u) << "the new file and the kept copy, nothing else";
        fs::remove(store.LastKeptAsidePath());
    }
}

// The deepest value the store takes is one the file can hold: a value sits
// one level inside the file's object, so 511 levels are the most it keeps.
TEST_F(SettingBoundsTest, JsonValuesKeepTheFileWithinTheNestingBound) {
    SettingComponent& store = NewStore();
    ASSERT_TRUE(store.SetJson("Deepest", Nested(511)));
    EXPECT_FALSE(store.SetJson("Deepest", Nested(512)));
    EXPECT_FALSE(store.SetJson("Deepest", Nested(100000)));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "deeper than 511 levels"));
    EXPECT_FALSE(log.Contains(std::string(1000, '[')))
        << "a refused value is shown by its head only";
    ASSERT_TRUE(store.Save());

    SettingComponent& restarted = NewStore();
    ASSERT_TRUE(restarted.Load());
    EXPECT_EQ(restarted.GetJson("Deepest"), Nested(511)) << "the old value is kept";
}

// The store writes compact JSON, and refuses a save larger than a settings
// file may be: the file keeps its last save, the warning is given once, and
// the store saves again once its values fit.
TEST_F(SettingBoundsTest, ASaveLargerThanTheLimitIsRefusedAndTheFileKeepsItsLastSave) {
    SettingComponent& store = NewStore();
    store.SetInt("Setting.Count", 3);
    store.SetString("Setting.Language", "English");
    ASSERT_TRUE(store.Save());
    const std::string saved = ::Test::ReadFile(path);
    EXPECT_EQ(saved, "{\"Setting.Count\":3,\"Setting.Language\":\"English\"}\n");

    store.SetString("Huge", std::string(SettingComponent::kMaxFileBytes, 'x'));
    EXPECT_FALSE(store.Save());
    store.SetInt("Setting.Count", 4);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(::Test::ReadFile(path), saved);
    EXPECT_EQ(WarningsHolding("more than the 1000000 a settings file may hold"), 1u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "the file keeps its last save"));
    EXPECT_TRUE(store.HasUnsavedChanges());

    // The change that makes the values fit saves them, as a refused save is
    // tried again at each change.
    store.RemoveSetting("Huge");
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(::Test::ReadFile(path), "{\"Setting.Count\":4,\"Setting.Language\":\"English\"}\n");
    EXPECT_EQ(FileCount(), 1u);
}

}  // namespace
