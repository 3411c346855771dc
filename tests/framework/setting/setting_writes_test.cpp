// How often the store writes its file: a value it already holds is no
// change, a save with nothing unsaved writes nothing, and the saves asked for
// in one frame land in one write at its end. Writes are counted as the
// kernel sees them (renames over the file).

#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/setting/SettingComponent.h"
#include "framework/setting/SettingsFileWrites.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using Framework::SettingComponent;

class SettingWritesTest : public ::Test::WorldFixture {
protected:
    SettingComponent& NewStore() {
        auto& store = Engine::GameObject::Create("Setting").AddComponent<SettingComponent>();
        store.SetFilePath(path);
        return store;
    }
    SettingComponent& LoadedStore(const std::string& text) {
        ::Test::WriteFile(path, text);
        SettingComponent& store = NewStore();
        EXPECT_TRUE(store.Load());
        return store;
    }
    // What a new store reads back from the file under `key`.
    std::string Reloaded(std::string_view key) {
        SettingComponent& reread = NewStore();
        EXPECT_TRUE(reread.Load());
        return reread.GetJson(key).value_or("(none)");
    }

    ::Test::TempDir dir;
    std::string path = dir.File("settings.json");
};

TEST_F(SettingWritesTest, StoringTheValuesHeldAlreadyIsNoChangeAndSavesNothing) {
    const std::string file =
        R"({"b":true,"i":3,"f":0.3,"s":"x","j":{"a":[1,2.5,{"c":null}]},"zero":-0.0})";
    SettingComponent& store = LoadedStore(file);
    ::Test::SettingsFileWrites writes(path);
    ASSERT_TRUE(writes.Watching());

    store.SetBool("b", true);
    store.SetInt("i", 3);
    store.SetFloat("f", 0.3f);
    store.SetString("s", "x");
    EXPECT_TRUE(store.SetJson("j", R"({"a": [1, 2.5, {"c": null}]})"));
    store.SetFloat("zero", -0.f);
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_TRUE(store.Save()) << "nothing to write is no failure";
    store.RequestSave();
    RunFrames(2);
    world().Destroy(store.GetGameObject());
    RunFrames(1);

    EXPECT_EQ(writes.Count(), 0u);
    EXPECT_EQ(::Test::ReadFile(path), file) << "the file is as it was written";
}

// A value that reads back differently, or is written differently, is a
// change even where JSON calls the two equal.
TEST_F(SettingWritesTest, AValueOfAnotherKindOrOtherBitsIsAChange) {
    const struct {
        const char* stored;
        std::function<void(SettingComponent&)> set;
        const char* saved;
    } cases[] = {
        {"1.0", [](SettingComponent& s) { s.SetInt("v", 1); }, "1"},
        {"1", [](SettingComponent& s) { s.SetFloat("v", 1.f); }, "1.0"},
        {"0.0", [](SettingComponent& s) { s.SetFloat("v", -0.f); }, "-0.0"},
        {"1", [](SettingComponent& s) { s.SetBool("v", true); }, "true"},
        {"\"1\"", [](SettingComponent& s) { s.SetInt("v", 1); }, "1"},
        {R"({"a":1,"b":2})", [](SettingComponent& s) { s.SetJson("v", R"({"b":2,"a":1})"); },
         R"({"b":2,"a":1})"},
        {"[1]", [](SettingComponent& s) { s.SetJson("v", "[1.0]"); }, "[1.0]"},
        {R"({"a":[1]})", [](SettingComponent& s) { s.SetJson("v", R"({"a":[1,1]})"); },
         R"({"a":[1,1]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " -> " + c.saved);
        SettingComponent& store = LoadedStore(std::string(R"({"v":)") + c.stored + "}");
        c.set(store);
        EXPECT_TRUE(store.HasUnsavedChanges());
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(Reloaded("v"), c.saved);
    }
}

TEST_F(SettingWritesTest, TheSavesAskedForInOneFrameLandInOneWriteAtItsEnd) {
    SettingComponent& store = LoadedStore(R"({"kept":1})");
    ::Test::SettingsFileWrites writes(path);
    store.SetBool("Setting.MusicMuted", true);
    store.RequestSave();
    store.SetFloat("Setting.MusicVolume", 0.5f);
    store.RequestSave();
    store.SetString("Setting.Language", "English");
    store.RequestSave();
    EXPECT_EQ(writes.Count(), 0u) << "not before the end of the frame";
    EXPECT_TRUE(store.HasUnsavedChanges());

    RunFrames(1);
    EXPECT_EQ(writes.Count(), 1u);
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(Reloaded("Setting.MusicMuted"), "true");
    EXPECT_EQ(Reloaded("Setting.MusicVolume"), "0.5");
    EXPECT_EQ(Reloaded("Setting.Language"), "\"English\"");
    EXPECT_EQ(Reloaded("kept"), "1");

    // A later frame's change is a write of its own; a request with no change is none.
    store.RequestSave();
    RunFrames(1);
    EXPECT_EQ(writes.Count(), 1u);
    store.SetBool("Setting.MusicMuted", false);
    store.RequestSave();
    RunFrames(2);
    EXPECT_EQ(writes.Count(), 2u);
}

// A save that must be on the device before something else happens writes at
// once, and takes the frame's requested changes with it.
TEST_F(SettingWritesTest, ASaveAtOnceTakesTheRequestedChangesAlong) {
    SettingComponent& store = LoadedStore("{}");
    ::Test::SettingsFileWrites writes(path);
    store.SetFloat("Setting.SoundVolume", 0.25f);
    store.RequestSave();
    store.SetString("Setting.UserData", R"({"UILevelId":2})");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(writes.Count(), 1u) << "on the device when Save() answers";
    EXPECT_EQ(Reloaded("Setting.SoundVolume"), "0.25");

    RunFrames(1);
    EXPECT_EQ(writes.Count(), 1u) << "the end of the frame finds nothing left to write";
}

TEST_F(SettingWritesTest, AStoreGoneBeforeTheEndOfTheFrameHasSavedWhatItWasAsked) {
    const struct {
        const char* how;
        std::function<void(Engine::World&, Engine::GameObject&)> destroy;
    } cases[] = {
        {"at the end of the frame", [](Engine::World& w, Engine::GameObject& o) { w.Destroy(o); }},
        {"at once", [](Engine::World& w, Engine::GameObject& o) { w.DestroyImmediate(o); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        fs::remove(path);
        SettingComponent& store = NewStore();
        ASSERT_TRUE(store.Load());
        ::Test::SettingsFileWrites writes(path);
        store.SetInt("Level", 4);
        store.RequestSave();
        c.destroy(world(), store.GetGameObject());
        RunFrames(2);
        EXPECT_EQ(writes.Count(), 1u);
        EXPECT_EQ(Reloaded("Level"), "4");
    }
}

TEST_F(SettingWritesTest, ARequestedSaveTheDiskRefusesIsTriedAgainAtTheNextChange) {
    SettingComponent& store = NewStore();
    ASSERT_TRUE(store.Load());
    fs::create_directory(path);  // a folder where the file goes: the rename fails
    store.SetBool("Setting.MusicMuted", true);
    store.RequestSave();
    RunFrames(1);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Can not save settings to '" + path + "'"));
    EXPECT_TRUE(store.HasUnsavedChanges()) << "the value waits in memory";

    fs::remove(path);
    store.SetFloat("Setting.MusicVolume", 0.5f);
    EXPECT_FALSE(store.HasUnsavedChanges()) << "the change retried the refused save";
    EXPECT_EQ(Reloaded("Setting.MusicMuted"), "true");
    EXPECT_EQ(Reloaded("Setting.MusicVolume"), "0.5");
}

}  // namespace
