/*
 * Runs the settings store against real files in a temporary folder: what it keeps, what it
 * refuses, and how it recovers from broken files and failed saves. A test usually points a store
 * at the shared path, loads, changes and saves it, then lets a second store read the same file, so
 * that the values checked have been through the disk. The disk is made to refuse by putting
 * folders or files where the store needs the other kind. The fixture's log shows which problems
 * were reported, and how often.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/setting/SettingComponent.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>

namespace {

namespace fs = std::filesystem;
using Framework::SettingComponent;

// Moves a folder away and puts a file in its place while it lives, so that
// nothing can be made inside: a disk that refuses, with no need of root.
class FolderTakenAway {
public:
    explicit FolderTakenAway(fs::path folder)
        : folder_(std::move(folder)), away_(folder_.string() + ".away") {
        // The folder has to move first, as its name must be free for the file. After that, opening
        // anything below the name fails with "Not a directory", while the real contents wait
        // untouched under the ".away" name.
        fs::rename(folder_, away_);
        ::Test::WriteFile(folder_, "");
    }
    ~FolderTakenAway() {
        // The file goes first: a folder can not be renamed onto a file.
        fs::remove(folder_);
        fs::rename(away_, folder_);
    }
    // A copy would put the folder back a second time when it ends, so there is only one owner of
    // the swap.
    FolderTakenAway(const FolderTakenAway&) = delete;
    FolderTakenAway& operator=(const FolderTakenAway&) = delete;

private:
    // Must stay declared before away_, whose initial value is built from it.
    fs::path folder_;
    fs::path away_;
};

class SettingTest : public ::Test::WorldFixture {
protected:
    // Leaves the loading to the caller, so a test can first prepare the file or choose another
    // path. Each call makes a new object, and earlier stores live on beside it.
    SettingComponent& NewStore() {
        auto& store = Engine::GameObject::Create("Setting").AddComponent<SettingComponent>();
        store.SetFilePath(path);
        return store;
    }
    std::vector<fs::path> SpareTemporaries() const {
        std::vector<fs::path> spares;
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            // The dash matters: the plain "settings.json.tmp" is the usual temporary name and is
            // not counted as a spare.
            if (entry.path().filename().string().starts_with("settings.json.tmp-"))
                spares.push_back(entry.path());
        }
        return spares;
    }
    std::vector<fs::path> KeptCopies() const {
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            if (entry.path().filename().string().starts_with("settings.json.corrupt-"))
                copies.push_back(entry.path());
        }
        return copies;
    }

    ::Test::TempDir dir;
    // Built from dir, so it has to be declared after it.
    std::string path = dir.File("settings.json");
};

TEST_F(SettingTest, ValuesSurviveARestartWithTheirTypes) {
    SettingComponent& first = NewStore();
    // There is no file yet, and that counts as a successful load of an empty store.
    ASSERT_TRUE(first.Load());
    first.SetBool("Setting.MusicMuted", true);
    first.SetInt("Count", -7);
    first.SetFloat("Setting.MusicVolume", 0.3f);
    first.SetString("Setting.Language", "ChineseSimplified");
    ASSERT_TRUE(first.Save());
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    // Widened to a double, 0.3f would be written as 0.30000001192092896. The comma in the search
    // rules that out, and it is there because the language is stored after the volume.
    EXPECT_NE(::Test::ReadFile(path).find("0.3,"), std::string::npos)
        << "floats keep their short text";

    SettingComponent& second = NewStore();
    ASSERT_TRUE(second.Load());
    EXPECT_TRUE(second.GetBool("Setting.MusicMuted"));
    EXPECT_EQ(second.GetInt("Count"), -7);
    EXPECT_FLOAT_EQ(second.GetFloat("Setting.MusicVolume"), 0.3f);
    EXPECT_EQ(second.GetString("Setting.Language"), "ChineseSimplified");
    EXPECT_EQ(second.Count(), 4u);

    second.RemoveSetting("Count");
    EXPECT_FALSE(second.HasSetting("Count"));
    EXPECT_EQ(second.GetInt("Count", 5), 5);
}

TEST_F(SettingTest, AValueOfAnotherTypeReadsAsTheDefault) {
    ::Test::WriteFile(
        path,
        R"({"b": 1, "i": 2.5, "big": 10000000000, "f": "x", "s": false, "n": null, "o": {}})");
    SettingComponent& store = NewStore();
    ASSERT_TRUE(store.Load());
    // No value is converted to fit: 2.5 is not cut to 2 for GetInt, and 10000000000 is above the
    // int limit of 2147483647, so both give the 9 passed in. Null counts as another type too, even
    // though its key exists.
    EXPECT_TRUE(store.GetBool("b", true));
    EXPECT_EQ(store.GetInt("i", 9), 9);
    EXPECT_EQ(store.GetInt("big", 9), 9);
    EXPECT_FLOAT_EQ(store.GetFloat("f", 0.5f), 0.5f);
    EXPECT_EQ(store.GetString("s", "d"), "d");
    EXPECT_EQ(store.GetString("n", "d"), "d");
    EXPECT_FALSE(store.GetBool("o"));
    EXPECT_FLOAT_EQ(store.GetFloat("i"), 2.5f) << "any number reads as a float";
}

TEST_F(SettingTest, ANormalFileKeepsEverythingButTheKeysWritten) {
    const std::string original =
        R"({"zeta": 1, "Setting.UserData": "{\"LogicLevelId\":3}", "nested": {"a": [1, 2, {"b": null}]},)"
        R"( "Setting.SoundMuted": false, "alpha": 1.25})";
    ::Test::WriteFile(path, original);
    SettingComponent& store = NewStore();
    ASSERT_TRUE(store.Load());
    store.SetBool("Setting.SoundMuted", true);
    ASSERT_TRUE(store.Save());

    // Assigning to a key that ordered_json already holds keeps its place, so the expected document
    // is the original with one value changed.
    auto expected = nlohmann::ordered_json::parse(original);
    expected["Setting.SoundMuted"] = true;
    EXPECT_EQ(nlohmann::ordered_json::parse(::Test::ReadFile(path)), expected);
    // A sorted object would begin with "Setting.SoundMuted", since capitals sort before small
    // letters.
    EXPECT_EQ(nlohmann::ordered_json::parse(::Test::ReadFile(path)).begin().key(), "zeta")
        << "order is kept";
}

TEST_F(SettingTest, AnUnreadableFileIsKeptAsideAndPlayGoesOn) {
    const std::string whole =
        R"({"Setting.UserData": "{\"LogicLevelId\":12}", "Setting.MusicVolume": 0.3})";
    // Three ways to be unreadable: JSON cut off in the middle, valid JSON whose root is no object,
    // and bytes that are not UTF-8. Each round writes over the file the round before has saved.
    for (const std::string& broken :
         {whole.substr(0, whole.size() / 2), std::string("[1, 2]"), std::string("\xff\xfe")}) {
        SCOPED_TRACE(broken);
        ::Test::WriteFile(path, broken);
        SettingComponent& store = NewStore();
        EXPECT_FALSE(store.Load());
        EXPECT_EQ(store.Count(), 0u);
        ASSERT_FALSE(store.LastKeptAsidePath().empty());
        EXPECT_EQ(::Test::ReadFile(store.LastKeptAsidePath()), broken)
            << "the broken bytes are kept as they were";
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, store.LastKeptAsidePath()));
        // The broken file was moved and not copied, so the save below starts a new file and can
        // not destroy what was kept.
        EXPECT_FALSE(fs::exists(path));

        store.SetInt("After", 1);
        EXPECT_TRUE(store.Save());
    }
    EXPECT_EQ(KeptCopies().size(), 3u) << "no kept copy overwrites an earlier one";
}

TEST_F(SettingTest, AFolderInPlaceOfTheFileIsLeftAlone) {
    fs::create_directory(path);
    SettingComponent& store = NewStore();
    // Only files are moved aside. A folder under the name fails the load with an error and stays
    // where it is.
    EXPECT_FALSE(store.Load());
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(KeptCopies().empty());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "is not a file"));
}

TEST_F(SettingTest, AFailedSaveLeavesTheOldFileAloneAndTheNextChangeSavesAgain) {
    const fs::path folder = dir.Path() / "data";
    // The file sits one folder deeper than usual, so that its folder can be taken away without
    // moving the whole temporary folder of the test.
    const std::string file = (folder / "settings.json").string();
    ::Test::WriteFile(file, R"({"kept": true})");
    SettingComponent& store = NewStore();
    store.SetFilePath(file);
    ASSERT_TRUE(store.Load());
    {
        const FolderTakenAway away(folder);
        store.SetBool("kept", false);
        EXPECT_FALSE(store.Save());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Can not save settings to '" + file +
                                                              "' with error message 'Not a "
                                                              "directory'"));
        EXPECT_TRUE(store.HasUnsavedChanges());
        // After a failed save, a change tries to save by itself. This second refusal is logged at
        // Debug level, which makes two lines in all: one error and one quiet repeat.
        store.SetInt("more", 1);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Debug, "(again)"))
            << "the change tried again and was refused again, quietly";
        EXPECT_EQ(log.Count("Can not save settings"), 2u);
    }
    // The block's end has put the folder back. The old file is whole, and the store still holds
    // its changes, because nothing has tried to save since.
    EXPECT_EQ(::Test::ReadFile(file), R"({"kept": true})");
    EXPECT_TRUE(store.HasUnsavedChanges());

    // No explicit save: the change itself retries the one that failed.
    store.SetString("last", "x");
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Settings saved to '" + file + "' again."));
    SettingComponent& next = NewStore();
    next.SetFilePath(file);
    ASSERT_TRUE(next.Load());
    EXPECT_FALSE(next.GetBool("kept", true));
    EXPECT_EQ(next.GetInt("more"), 1);
    EXPECT_EQ(next.GetString("last"), "x");

    // Once a save went through, changes stay in memory until the next save.
    next.SetInt("more", 2);
    EXPECT_TRUE(next.HasUnsavedChanges());
}

// Whatever holds the temporary name (a folder made by hand, a copy restored
// from a backup, an unfinished file) never stops the progress from saving.
TEST_F(SettingTest, ATemporaryNameInTheWayDoesNotBlockSaves) {
    const std::string temporary = path + ".tmp";
    // Each case puts something under the temporary name; staysInTheWay tells whether it outlives
    // the saves. A folder does, and the store has to go round it, while a leftover file is simply
    // used up.
    const struct {
        const char* what;
        std::function<void()> make;
        bool staysInTheWay;
    } cases[] = {
        {"an empty folder", [&] { fs::create_directory(temporary); }, true},
        {"a folder with a file in it",
         [&] {
             fs::create_directory(temporary);
             ::Test::WriteFile(fs::path(temporary) / "note.txt", "mine");
         },
         true},
        {"an unfinished file", [&] { ::Test::WriteFile(temporary, "{\"half"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every round starts clean: remove_all also takes a folder with a file in it, and the
        // cleared log lets the count below cover this store alone.
        fs::remove_all(temporary);
        fs::remove(path);
        log.Clear();
        c.make();
        SettingComponent& store = NewStore();
        store.SetInt("Level", 3);
        ASSERT_TRUE(store.Save());
        // The second save meets the same obstacle. It shows that the report is not repeated, and
        // reading 4 instead of 3 later proves that this save reached the file too.
        store.SetInt("Level", 4);
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(log.Count("in the way of settings saves"), c.staysInTheWay ? 1u : 0u)
            << "reported once a store";

        SettingComponent& next = NewStore();
        ASSERT_TRUE(next.Load());
        EXPECT_EQ(next.GetInt("Level"), 4);
        EXPECT_EQ(fs::is_directory(temporary), c.staysInTheWay) << "a folder is left alone";
        if (c.staysInTheWay && fs::exists(fs::path(temporary) / "note.txt")) {
            EXPECT_EQ(::Test::ReadFile(fs::path(temporary) / "note.txt"), "mine");
        }
        EXPECT_EQ(SpareTemporaries().size(), 0u) << "no spare temporary file is left behind";
    }
}

// A run killed inside a save that had to use a spare temporary name leaves
// that file behind; the next open clears those of ended runs and no others.
TEST_F(SettingTest, OpeningClearsSpareTemporaryFilesOfEndedRunsOnly) {
    constexpr int kNoSuchProcess = 999'999'999;  // above any process id limit
    const std::string spare = path + ".tmp-";
    // Spare names end in a process id and a number, as in "settings.json.tmp-999999999-4"; the id
    // decides whether the file may go.
    const std::string ended = spare + std::to_string(kNoSuchProcess) + "-4";
    const std::string ours = spare + std::to_string(::getpid()) + "-1";
    const std::string running = spare + "1-2";  // process 1 runs as long as the system
    const std::string notOurs = spare + "backup";
    const std::string folder = spare + std::to_string(kNoSuchProcess) + "-5";
    for (const std::string& file : {ended, ours, running, notOurs})
        ::Test::WriteFile(file, "{");
    fs::create_directory(folder);

    SettingComponent& store = NewStore();
    ASSERT_TRUE(store.Load());
    EXPECT_FALSE(fs::exists(ended));
    // A file with the test's own process id is cleared at opening as well, although that process
    // is running.
    EXPECT_FALSE(fs::exists(ours));
    EXPECT_TRUE(fs::exists(running)) << "a save of a live process may be under way";
    // "backup" is no process id, so the name is not taken for a spare of the store; a folder is
    // kept even when its name fits.
    EXPECT_TRUE(fs::exists(notOurs));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Removed '" + ended + "'"));
}

// The launch saves several settings in a row: a folder that refuses them is
// reported once, not once a save, and again after a save went through.
TEST_F(SettingTest, ARepeatedSaveFailureIsLoggedOnceUntilASaveGoesThrough) {
    SettingComponent& store = NewStore();
    fs::create_directory(path);  // a folder where the file goes: every rename fails
    // Counts errors only, because repeated refusals are logged at a lower level. Two saves and the
    // retry made by the second change are all refused here, yet one error is expected.
    const auto errors = [&] {
        return std::count_if(log.Lines().begin(), log.Lines().end(), [](const auto& line) {
            return line.level == Engine::LogLevel::Error &&
                   line.text.find("Can not save settings") != std::string::npos;
        });
    };
    store.SetBool("first", true);
    EXPECT_FALSE(store.Save());
    store.SetBool("second", true);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(errors(), 1);

    // The folder is empty, so a plain remove clears the way.
    fs::remove(path);
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Settings saved to '" + path + "' again."));
    // The path now holds the saved file, which must go before a folder can take its name.
    fs::remove(path);
    fs::create_directory(path);
    store.SetBool("third", true);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(errors(), 2);
}

TEST_F(SettingTest, UnsavedChangesAreSavedWhenTheStoreGoes) {
    SettingComponent& store = NewStore();
    ASSERT_TRUE(store.Load());
    store.SetString("Setting.Language", "English");
    // Save is never called here: the store writes its changes as it is destroyed, and the frame
    // that follows lets the destruction take place before the file is read.
    world().Destroy(store.GetGameObject());
    RunFrames(1);

    SettingComponent& next = NewStore();
    ASSERT_TRUE(next.Load());
    EXPECT_EQ(next.GetString("Setting.Language"), "English");
}

TEST_F(SettingTest, ValuesAFileCanNotHoldAreStoredSafely) {
    SettingComponent& store = NewStore();
    store.SetFloat("Volume", 0.5f);
    // JSON has no way to write NaN, so the store ignores it and keeps the 0.5 from before.
    store.SetFloat("Volume", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(store.GetFloat("Volume"), 0.5f);
    // 0xC3 opens a two-byte UTF-8 character, but a space follows, so the text is invalid. The save
    // must still succeed and leave a file that loads; the exact text is not promised.
    store.SetString("Name", "bad \xC3 byte");
    ASSERT_TRUE(store.Save());
    SettingComponent& next = NewStore();
    EXPECT_TRUE(next.Load());
    EXPECT_TRUE(next.HasSetting("Name"));
}

}  // namespace
