#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/resource/PackFile.h"
#include "framework/resource/ResourceComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Framework::LoadResourceStatus;
using Framework::ResourceComponent;

std::string Text(const Framework::UserData& userData) {
    const auto* text = std::any_cast<std::string>(&userData);
    return text ? *text : std::string();
}

class ResourceTest : public ::Test::WorldFixture {
protected:
    ResourceTest() {
        ::Test::WriteFile(dir.Path() / "content/Assets/A.txt", "alpha");
        ::Test::WriteFile(dir.Path() / "content/Assets/B.txt", "beta");
        auto& go = Engine::GameObject::Create("Resource");
        resource = &go.AddComponent<ResourceComponent>();
        resource->SetContentRoot((dir.Path() / "content").string());
    }

    Framework::LoadAssetCallbacks Recording(std::string tag) {
        Framework::LoadAssetCallbacks callbacks;
        callbacks.success = [this, tag](const std::string&, const Framework::AssetPtr& asset, float,
                                        const Framework::UserData& userData) {
            journal.push_back(tag + ":" + asset->bytes + ":" + Text(userData));
        };
        callbacks.failure = [this, tag](const std::string&, LoadResourceStatus status,
                                        const std::string&, const Framework::UserData&) {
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
    EXPECT_TRUE(journal.empty());
    RunFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"high:beta:u2", "low:alpha:u1", "low2:alpha:u3"}));
}

TEST_F(ResourceTest, RequestsMadeInACallbackWaitForTheNextFrame) {
    auto callbacks = Recording("first");
    auto inner = callbacks.success;
    callbacks.success = [&, inner](const std::string& n, const Framework::AssetPtr& a, float d,
                                   const Framework::UserData& u) {
        inner(n, a, d, u);
        resource->LoadAsset("Assets/B.txt", 0, Recording("second"), std::string("x"));
    };
    resource->LoadAsset("Assets/A.txt", 0, callbacks, std::string("x"));
    RunFrames(1);
    EXPECT_EQ(journal.size(), 1u);
    RunFrames(1);
    EXPECT_EQ(journal.back(), "second:beta:x");
}

TEST_F(ResourceTest, MissingAndUnsafeNamesFail) {
    ::Test::WriteFile(dir.Path() / "secret.txt", "outside");
    for (const char* name :
         {"Assets/None.txt", "../secret.txt", "/etc/passwd", "Assets/../../secret.txt", ""}) {
        resource->LoadAsset(name, 0, Recording(name));
    }
    RunFrames(2);
    ASSERT_EQ(journal.size(), 5u);
    for (const std::string& line : journal)
        EXPECT_NE(line.find(":fail1"), std::string::npos) << line;
    EXPECT_FALSE(resource->HasAsset("../secret.txt"));
}

TEST_F(ResourceTest, PackageModeReadsThePackWithVariantsAfterInit) {
    Framework::PackWriter writer;
    writer.Add("Assets/A.txt", "packed alpha");
    writer.Add("Assets/A.txt", "alpha in zh", "zh-cn");
    writer.Add("Assets/B.txt", "packed beta");
    ASSERT_TRUE(writer.Write(dir.File("content.pak")));

    resource->SetEditorResourceMode(false);
    resource->SetPackPath(dir.File("content.pak"));
    resource->SetCurrentVariant("zh-cn");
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
    EXPECT_EQ(journal, (std::vector<std::string>{"early:alpha in zh:", "a:alpha in zh:1",
                                                 "b:packed beta:2"}));
}

TEST_F(ResourceTest, DamagedPacksAreRefusedWithALogLine) {
    Framework::PackWriter writer;
    writer.Add("Assets/A.txt", "packed alpha");
    ASSERT_TRUE(writer.Write(dir.File("good.pak")));
    std::string bytes = ::Test::ReadFile(dir.File("good.pak"));

    ::Test::WriteFile(dir.Path() / "cut.pak", bytes.substr(0, 20));
    std::string flipped = bytes;
    flipped.back() ^= 0x20;
    ::Test::WriteFile(dir.Path() / "flipped.pak", flipped);

    std::string error;
    EXPECT_FALSE(Framework::PackReader::Open(dir.File("cut.pak"), &error));
    EXPECT_FALSE(Framework::PackReader::Open(dir.File("missing.pak"), &error));
    auto reader = Framework::PackReader::Open(dir.File("flipped.pak"), &error);
    ASSERT_TRUE(reader);
    std::string content;
    EXPECT_FALSE(reader->Read(*reader->Find("Assets/A.txt"), content, &error));
    EXPECT_NE(error.find("damaged"), std::string::npos);

    resource->SetEditorResourceMode(false);
    resource->SetPackPath(dir.File("cut.pak"));
    bool initialized = false;
    resource->InitResources([&] { initialized = true; });
    resource->LoadAsset("Assets/A.txt", 0, Recording("waiting"));
    RunFrames(2);
    EXPECT_FALSE(initialized);
    EXPECT_EQ(journal, (std::vector<std::string>{"waiting:fail2"}));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Can not initialize resources"));
}

}  // namespace
