/*
 * Checks how assets are loaded from a content folder and from a pack file. The fixture writes two
 * text assets to a temporary folder, points a resource component at it and turns each result into
 * a tagged string in a journal, so one comparison covers content, user data and order. Results
 * arrive only while frames run: a test queues its loads, runs frames and then reads the journal.
 * Pack mode needs editor mode off and the pack path set before InitResources. Other cases open
 * short or damaged packs directly and compare the error text.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/resource/PackFile.h"
#include "framework/resource/ResourceComponent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Framework::LoadResourceStatus;
using Framework::ResourceComponent;

// The pointer form of any_cast gives null for an empty value or another type, so a load without
// user data yields empty text instead of an exception.
std::string Text(const Framework::UserData& userData) {
    const auto* text = std::any_cast<std::string>(&userData);
    return text ? *text : std::string();
}

// A real font file of the system, or empty when there is none.
std::string SystemFontPath() {
    for (const char* path : {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
        std::error_code error;
        // With an error code argument a path that can not be examined counts as no file rather
        // than throwing.
        if (std::filesystem::is_regular_file(path, error))
            return path;
    }
    return {};
}

// Builds the JSON of a font asset, with the files in the order they are to be tried. Two files a
// and b become "a", "b", and no files give an empty array. Paths are inserted unescaped, so they
// must not contain quotes or backslashes.
std::string FontDocument(const std::vector<std::string>& files) {
    std::string list;
    for (const std::string& file : files)
        list += (list.empty() ? "\"" : ", \"") + file + "\"";
    return "{\"name\": \"Main SDF\", \"files\": [" + list + "], \"size\": 48}";
}

class ResourceTest : public ::Test::WorldFixture {
protected:
    ResourceTest() {
        ::Test::WriteFile(dir.Path() / "content/Assets/A.txt", "alpha");
        ::Test::WriteFile(dir.Path() / "content/Assets/B.txt", "beta");
        auto& go = Engine::GameObject::Create("Resource");
        resource = &go.AddComponent<ResourceComponent>();
        // The root is a folder inside the temporary one, which lets a test put a real file just
        // outside it.
        resource->SetContentRoot((dir.Path() / "content").string());
    }

    // Makes callbacks that write "tag:content:user data" on success, such as "low:alpha:u1", and
    // "tag:fail" with the status number on failure. The tag is captured by value because the
    // callbacks run on a later frame, after the argument is gone.
    Framework::LoadAssetCallbacks Recording(const std::string& tag) {
        Framework::LoadAssetCallbacks callbacks;
        callbacks.success = [this, tag](const std::string&, const Framework::AssetPtr& asset, float,
                                        const Framework::UserData& userData) {
            journal.push_back(tag + ":" + asset->bytes + ":" + Text(userData));
        };
        callbacks.failure = [this, tag](const std::string&, LoadResourceStatus status,
                                        const std::string&, const Framework::UserData&) {
            // The number is the enum's value, so reordering LoadResourceStatus would change the
            // strings the tests expect.
            journal.push_back(tag + ":fail" + std::to_string(static_cast<int>(status)));
        };
        return callbacks;
    }

    ::Test::TempDir dir;
    ResourceComponent* resource = nullptr;
    std::vector<std::string> journal;
};

TEST_F(ResourceTest, DeliversOnALaterFrameHighestPriorityFirst) {
    RunFrames(1);
    resource->LoadAsset("Assets/A.txt", 10, Recording("low"), std::string("u1"));
    resource->LoadAsset("Assets/B.txt", 90, Recording("high"), std::string("u2"));
    resource->LoadAsset("Assets/A.txt", 10, Recording("low2"), std::string("u3"));
    // LoadAsset only queues; no callback runs inside the call.
    EXPECT_TRUE(journal.empty());
    RunFrames(1);
    // Priority 90 overtakes the earlier request at 10, and the two at 10 keep the order in which
    // they were made.
    EXPECT_EQ(journal, (std::vector<std::string>{"high:beta:u2", "low:alpha:u1", "low2:alpha:u3"}));
}

TEST_F(ResourceTest, RequestsMadeInACallbackWaitForTheNextFrame) {
    auto callbacks = Recording("first");
    // A copy of the recording handler, taken before the member is replaced, so that the new
    // handler can call it.
    auto inner = callbacks.success;
    callbacks.success = [&, inner](const std::string& n, const Framework::AssetPtr& a, float d,
                                   const Framework::UserData& u) {
        inner(n, a, d, u);
        resource->LoadAsset("Assets/B.txt", 0, Recording("second"), std::string("x"));
    };
    resource->LoadAsset("Assets/A.txt", 0, callbacks, std::string("x"));
    RunFrames(1);
    // The load queued by the callback is left for the next frame, so callbacks that keep asking
    // for more can not keep one frame going forever.
    EXPECT_EQ(journal.size(), 1u);
    RunFrames(1);
    EXPECT_EQ(journal.back(), "second:beta:x");
}

TEST_F(ResourceTest, MissingAndUnsafeNamesFail) {
    ::Test::WriteFile(dir.Path() / "secret.txt", "outside");
    // In turn: a missing file, a path that climbs out, an absolute path, one that climbs out after
    // entering a folder, and an empty name. The file outside really exists, so its failure is due
    // to the name.
    for (const char* name :
         {"Assets/None.txt", "../secret.txt", "/etc/passwd", "Assets/../../secret.txt", ""}) {
        resource->LoadAsset(name, 0, Recording(name));
    }
    RunFrames(2);
    ASSERT_EQ(journal.size(), 5u);
    // A forbidden name reports the same status as a missing file.
    for (const std::string& line : journal)
        EXPECT_NE(line.find(":fail1"), std::string::npos) << line;
    EXPECT_FALSE(resource->HasAsset("../secret.txt"));
}

TEST_F(ResourceTest, AFontThatDoesNotOpenFailsAsAMissingOneDoes) {
    const std::string systemFont = SystemFontPath();
    if (systemFont.empty())
        GTEST_SKIP() << "no system font to compare with";
    const std::string garbage = "this is not a font, only text saved under a font's name";
    ::Test::WriteFile(dir.Path() / "content/Assets/Fonts/Garbage.ttf", garbage);
    ::Test::WriteFile(dir.Path() / "content/Assets/Fonts/Good.ttf", ::Test::ReadFile(systemFont));

    struct Case {
        const char* asset;
        std::string document;  // written as the asset unless empty
        const char* outcome;   // "ok", or the failure status
    };
    // Status 1 means the asset itself is missing. Status 5 means it is there but gives no usable
    // font: plain text under a font's name, a document that is not JSON, an empty list, or a list
    // in which no file opens. The last two rows show that a bad entry is skipped for a later good
    // one, which may be a system path or an asset name.
    const std::vector<Case> cases = {
        {"Assets/Fonts/Missing.font", "", "fail1"},
        {"Assets/Fonts/Missing.ttf", "", "fail1"},
        {"Assets/Fonts/Garbage.ttf", "", "fail5"},
        {"Assets/Fonts/NotJson.font", garbage, "fail5"},
        {"Assets/Fonts/Empty.font", FontDocument({}), "fail5"},
        {"Assets/Fonts/GarbageFile.font", FontDocument({"Assets/Fonts/Garbage.ttf"}), "fail5"},
        {"Assets/Fonts/NoneThere.font",
         FontDocument({"/no/such/font.ttf", "Assets/Fonts/Missing.ttf"}), "fail5"},
        {"Assets/Fonts/Good.ttf", "", "ok"},
        {"Assets/Fonts/System.font", FontDocument({"/no/such/font.ttf", systemFont}), "ok"},
        {"Assets/Fonts/Content.font",
         FontDocument({"Assets/Fonts/Garbage.ttf", "Assets/Fonts/Good.ttf"}), "ok"},
    };
    for (const Case& c : cases) {
        // Rows without a document use a file written above or, for the missing ones, none at all.
        if (!c.document.empty())
            ::Test::WriteFile(dir.Path() / "content" / c.asset, c.document);
        // Starts empty, so a callback that never runs matches no expected outcome. The callbacks
        // hold these locals by reference, so the frames must run before the loop body ends.
        std::string outcome;
        std::string message;
        Framework::LoadAssetCallbacks callbacks;
        callbacks.success = [&](const std::string&, const Framework::AssetPtr&, float,
                                const Framework::UserData&) { outcome = "ok"; };
        callbacks.failure = [&](const std::string&, LoadResourceStatus status,
                                const std::string& error, const Framework::UserData&) {
            outcome = "fail" + std::to_string(static_cast<int>(status));
            message = error;
        };
        resource->LoadAsset(c.asset, 50, std::move(callbacks));
        RunFrames(2);
        EXPECT_EQ(outcome, c.outcome) << c.asset;
        if (outcome != "ok") {
            // The message names the asset that was asked for, even when the trouble lies in a file
            // it lists.
            EXPECT_NE(message.find(c.asset), std::string::npos) << message;
        }
    }
}

TEST_F(ResourceTest, PackageModeOpensAFontFromThePack) {
    const std::string systemFont = SystemFontPath();
    if (systemFont.empty())
        GTEST_SKIP() << "no system font to pack";
    Framework::PackWriter writer;
    writer.Add("Assets/Fonts/Good.ttf", ::Test::ReadFile(systemFont));
    writer.Add("Assets/Fonts/Packed.font", FontDocument({"Assets/Fonts/Good.ttf"}));
    // Only the content folder holds a garbage font: the pack's entry must be the one tried.
    ::Test::WriteFile(dir.Path() / "content/Assets/Fonts/Good.ttf", "not a font");
    // The file it lists is neither in the pack nor in the content folder.
    writer.Add("Assets/Fonts/Broken.font", FontDocument({"Assets/Fonts/Absent.ttf"}));
    ASSERT_TRUE(writer.Write(dir.File("content.pak")));

    resource->SetEditorResourceMode(false);
    resource->SetPackPath(dir.File("content.pak"));
    resource->InitResources([] {});
    // The pack is opened as this frame runs, not inside InitResources.
    RunFrames(1);
    resource->LoadAsset("Assets/Fonts/Packed.font", 0, Recording("packed"));
    resource->LoadAsset("Assets/Fonts/Broken.font", 0, Recording("broken"));
    RunFrames(1);
    ASSERT_EQ(journal.size(), 2u);
    // Searching backwards from position 0 tests for a prefix. The asset's bytes are the JSON
    // document, so they begin with a brace; had the folder's garbage font been tried, this would
    // read fail5.
    EXPECT_EQ(journal[0].rfind("packed:{", 0), 0u) << journal[0];
    EXPECT_EQ(journal[1], "broken:fail5");
}

TEST_F(ResourceTest, APackTooShortForItsHeaderSaysSo) {
    struct Case {
        std::string bytes;
        const char* error;  // empty: the pack opens
    };
    // The length is passed along because the bytes contain zeros, where a plain C string would
    // end. Ten bytes fall short of the 12 needed; twelve get past that check, so the third row
    // fails on its version, and the last is a complete header with no entries.
    const std::vector<Case> cases = {
        {"", "is too short to hold its header: it has 0 bytes, the header needs 12"},
        {std::string("ZPAK\x01\0\0\0\0\0", 10),
         "is too short to hold its header: it has 10 bytes, the header needs 12"},
        {std::string("ZPAK\x02\0\0\0\0\0\0\0", 12), "has unsupported version 2"},
        {std::string("ZPAK\x01\0\0\0\0\0\0\0", 12), ""},
    };
    for (const Case& c : cases) {
        ::Test::WriteFile(dir.Path() / "short.pak", c.bytes);
        std::string error;
        const auto reader = Framework::PackReader::Open(dir.File("short.pak"), &error);
        if (std::string(c.error).empty()) {
            // An assertion, since the next line dereferences the reader.
            ASSERT_TRUE(reader) << error;
            EXPECT_TRUE(reader->Entries().empty());
        } else {
            EXPECT_FALSE(reader) << c.bytes.size();
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST_F(ResourceTest, PackageModeReadsThePackWithVariantsAfterInit) {
    Framework::PackWriter writer;
    writer.Add("Assets/A.txt", "packed alpha");
    // The same name may be added again under another variant; both entries are kept.
    writer.Add("Assets/A.txt", "alpha in zh", "zh-cn");
    writer.Add("Assets/B.txt", "packed beta");
    ASSERT_TRUE(writer.Write(dir.File("content.pak")));

    resource->SetEditorResourceMode(false);
    resource->SetPackPath(dir.File("content.pak"));
    resource->SetCurrentVariant("zh-cn");
    // Asked before initialization has even begun, the request is held back rather than failed.
    resource->LoadAsset("Assets/A.txt", 0, Recording("early"));
    bool initialized = false;
    resource->InitResources([&] { initialized = true; });
    EXPECT_FALSE(initialized);
    RunFrames(1);
    EXPECT_TRUE(initialized);
    // Asked before the pack was open, served once it is.
    EXPECT_EQ(journal, (std::vector<std::string>{"early:alpha in zh:"}));
    resource->LoadAsset("Assets/A.txt", 0, Recording("a"), std::string("1"));
    resource->LoadAsset("Assets/B.txt", 0, Recording("b"), std::string("2"));
    RunFrames(1);
    // The first asset comes in the current variant. The second has no such variant, so its plain
    // entry is used.
    EXPECT_EQ(journal, (std::vector<std::string>{"early:alpha in zh:", "a:alpha in zh:1",
                                                 "b:packed beta:2"}));
}

TEST_F(ResourceTest, DamagedPacksAreRefusedWithALogLine) {
    Framework::PackWriter writer;
    writer.Add("Assets/A.txt", "packed alpha");
    ASSERT_TRUE(writer.Write(dir.File("good.pak")));
    std::string bytes = ::Test::ReadFile(dir.File("good.pak"));

    ::Test::WriteFile(dir.Path() / "cut.pak", bytes.substr(0, 20));
    // Changes one bit of the last byte and leaves the size alone, so the pack still opens and its
    // index is intact.
    std::string flipped = bytes;
    flipped.back() ^= 0x20;
    ::Test::WriteFile(dir.Path() / "flipped.pak", flipped);

    std::string error;
    EXPECT_FALSE(Framework::PackReader::Open(dir.File("cut.pak"), &error));
    EXPECT_FALSE(Framework::PackReader::Open(dir.File("missing.pak"), &error));
    auto reader = Framework::PackReader::Open(dir.File("flipped.pak"), &error);
    ASSERT_TRUE(reader);
    std::string content;
    // The contents are checked when an entry is read, not when the pack is opened, so the damage
    // surfaces only here.
    EXPECT_FALSE(reader->Read(*reader->Find("Assets/A.txt"), content, &error));
    EXPECT_NE(error.find("damaged"), std::string::npos);

    resource->SetEditorResourceMode(false);
    resource->SetPackPath(dir.File("cut.pak"));
    bool initialized = false;
    resource->InitResources([&] { initialized = true; });
    resource->LoadAsset("Assets/A.txt", 0, Recording("waiting"));
    RunFrames(2);
    // The callback given to InitResources reports success only; a failure is seen in the log.
    EXPECT_FALSE(initialized);
    // The waiting load is failed once the pack turns out to be unusable, instead of staying
    // queued. Its status 2 differs from the 1 of a missing asset.
    EXPECT_EQ(journal, (std::vector<std::string>{"waiting:fail2"}));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Can not initialize resources"));
}

}  // namespace
