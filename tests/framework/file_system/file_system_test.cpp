/*
 * Checks which names a file system opened on a folder will read, and which file URLs turn into
 * local paths. The fixture builds a root folder with two files, puts a secret beside it and adds a
 * link inside the root that leads back out. Refused names and URLs must give false together with
 * an error text.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/file_system/FileSystemComponent.h"
#include "framework/file_system/FileUrl.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class FileSystemTest : public ::Test::WorldFixture {
protected:
    FileSystemTest() {
        ::Test::WriteFile(dir.Path() / "root/Configs/Default.txt", "config");
        ::Test::WriteFile(dir.Path() / "root/a.bin", "a");
        ::Test::WriteFile(dir.Path() / "secret.txt", "secret");
        // The link points at the folder above the root, so "up/secret.txt" looks like an inner
        // name but leads to the file outside.
        fs::create_directory_symlink(dir.Path(), dir.Path() / "root/up");
        files = &Engine::GameObject::Create("Files").AddComponent<Framework::FileSystemComponent>();
    }
    ::Test::TempDir dir;
    Framework::FileSystemComponent* files = nullptr;
};

TEST_F(FileSystemTest, ReadsInsideTheFolderAndRefusesNamesThatLeaveIt) {
    Framework::FileSystem* root = files->LoadFileSystem((dir.Path() / "root").string());
    ASSERT_NE(root, nullptr);
    // The trailing slash makes another string but the same folder, so it still counts as open.
    EXPECT_EQ(files->LoadFileSystem((dir.Path() / "root/").string()), nullptr) << "open already";
    EXPECT_EQ(files->LoadFileSystem((dir.Path() / "none").string()), nullptr);

    std::string bytes;
    EXPECT_TRUE(root->ReadFile("Configs/Default.txt", bytes));
    EXPECT_EQ(bytes, "config");
    EXPECT_EQ(root->GetFileLength("a.bin"), 1);
    // In turn: a step up, one folder down and two up, an absolute path, a way out through the
    // link, no name at all, and a folder where a file is needed.
    for (const std::string& bad : std::vector<std::string>{
             "../secret.txt", "Configs/../../secret.txt", (dir.Path() / "secret.txt").string(),
             std::string("up/secret.txt"), std::string(""), std::string("Configs")}) {
        SCOPED_TRACE(bad);
        std::string error;
        EXPECT_FALSE(root->ReadFile(bad, bytes, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(root->HasFile(bad));
    }
    EXPECT_TRUE(root->HasFile("Configs/./Default.txt"));
    // The link is not followed; since it leads to a folder that contains the root, following it
    // would come round to the link again.
    EXPECT_EQ(root->GetAllFileNames(), (std::vector<std::string>{"Configs/Default.txt", "a.bin"}));
    EXPECT_TRUE(files->DestroyFileSystem(root));
    EXPECT_EQ(files->Count(), 0u);
}

TEST(FileUrlTest, OnlyLocalFileUrlsBecomePaths) {
    const struct {
        const char* uri;
        const char* path;  // none: refused
    } cases[] = {
        {"file:///data/a%20b.bin", "/data/a b.bin"},
        {"FILE://localhost/x.txt?v=1", "/x.txt"},
        {"file://server/x.txt", nullptr},
        {"file:///bad%zz", nullptr},
        {"file:///nul%00byte", nullptr},
        {"https://example.org/x", nullptr},
        {"no scheme", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        std::string path;
        std::string error;
        const bool ok = Framework::FileUrlToPath(c.uri, path, error);
        // A null path marks a URL that must be refused, as with another host, "%zz", which is no
        // hex pair, or "%00", which would put a null byte into the path.
        EXPECT_EQ(ok, c.path != nullptr);
        if (c.path) {
            EXPECT_EQ(path, c.path);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
