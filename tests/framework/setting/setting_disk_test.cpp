// A save that the disk refuses (full, read-only, a file size limit) fails with
// a clear error line, play goes on with the values in memory, and the previous
// file stays as it was and still loads.

#include "support/TestWorld.h"

#include "framework/setting/SettingComponent.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using Framework::SettingComponent;

// A small tmpfs mounted in a mount namespace private to this test process, so
// that a full or read-only disk can be made for real and nothing outside sees it.
class ScratchDisk {
public:
    static constexpr std::size_t kBytes = std::size_t{256} * 1024;

    // Whether this process may mount (it moves into its own mount namespace).
    static bool Available() {
        static const bool available =
            ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return available;
    }

    explicit ScratchDisk(fs::path at) : at_(std::move(at)) {
        fs::create_directories(at_);
        mounted_ = Remount(0, false);
    }
    ~ScratchDisk() {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;

    bool Mounted() const { return mounted_; }
    bool SetReadOnly(bool readOnly) { return Remount(readOnly ? MS_RDONLY : 0, true); }

    // Takes every free byte, so that the next file has no room at all.
    void Fill() {
        std::ofstream filler(at_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            filler.flush();
        filler.clear();
        while (filler.put('x') && filler.flush()) {
        }
    }
    void Unfill() { fs::remove(at_ / "filler"); }

private:
    bool Remount(unsigned long flags, bool again) {
        const std::string options = "size=" + std::to_string(kBytes);
        return ::mount("tmpfs", at_.c_str(), "tmpfs", flags | (again ? MS_REMOUNT : 0),
                       options.c_str()) == 0;
    }

    fs::path at_;
    bool mounted_ = false;
};

// Lowers the file size limit of this process while it lives; writes past it
// fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

constexpr const char* kKey = "Setting.UserData";
const std::string kPrevious = R"({"LogicLevelId":4,"UILevelId":5,"SceneTheme":0,"GameCount":4})";

class SettingDiskTest : public ::Test::WorldFixture {
protected:
    SettingDiskTest() {
        if (ScratchDisk::Available())
            disk.emplace(dataFolder);
        fs::create_directories(dataFolder);
    }
    ~SettingDiskTest() override {
        std::error_code ec;
        fs::permissions(dataFolder, fs::perms::owner_all, ec);
    }

    // A saved file, then a change in memory whose file is larger than a page.
    void SaveThePreviousFile() {
        store.SetFilePath(path);
        ASSERT_TRUE(store.Load());
        store.SetString(kKey, kPrevious);
        ASSERT_TRUE(store.Save());
        previousBytes = ::Test::ReadFile(path);
        store.SetString(kKey, changed);
    }

    void ExpectTheSaveFailsAndKeepsThePreviousFile(const std::string& osError) {
        log.Clear();
        EXPECT_FALSE(store.Save());
        EXPECT_TRUE(
            log.Contains(Engine::LogLevel::Error, "Can not save settings to '" + path + "'"))
            << "the error names the settings file";
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, osError)) << "and the reason";
        EXPECT_EQ(::Test::ReadFile(path), previousBytes);
        EXPECT_FALSE(fs::exists(path + ".tmp"));
        EXPECT_TRUE(store.HasUnsavedChanges());
        EXPECT_EQ(store.GetString(kKey), changed) << "play goes on with the values in memory";
        EXPECT_EQ(Reloaded(), kPrevious) << "the previous file still loads";
    }

    void ExpectTheNextSaveLands() {
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(Reloaded(), changed);
    }

    std::string Reloaded() const {
        SettingComponent reread;
        reread.SetFilePath(path);
        EXPECT_TRUE(reread.Load());
        return reread.GetString(kKey);
    }

    // Makes the data folder refuse changes: a read-only remount of the scratch
    // disk where this process may mount, else the folder's permission bits
    // where they count. Answers the error text to expect, or nothing.
    std::optional<std::string> MakeDataFolderReadOnly() {
        if (disk && disk->Mounted())
            return disk->SetReadOnly(true) ? std::optional<std::string>("Read-only file system")
                                           : std::nullopt;
        fs::permissions(dataFolder, fs::perms::owner_read | fs::perms::owner_exec);
        const fs::path probe = dataFolder / "probe";
        if (std::ofstream(probe)) {
            fs::remove(probe);
            return std::nullopt;  // permission bits do not bind this user
        }
        return "Permission denied";
    }
    void MakeDataFolderWritable() {
        if (disk && disk->Mounted()) {
            ASSERT_TRUE(disk->SetReadOnly(false));
        }
        fs::permissions(dataFolder, fs::perms::owner_all);
    }

    ::Test::TempDir dir;
    fs::path dataFolder = dir.Path() / "data";
    std::optional<ScratchDisk> disk;
    std::string path = (dataFolder / "settings.json").string();
    SettingComponent store;
    std::string previousBytes;
    const std::string changed = std::string(8192, 'n');
};

TEST_F(SettingDiskTest, AFullDiskKeepsThePreviousFile) {
    if (!disk || !disk->Mounted())
        GTEST_SKIP() << "a full disk needs a tmpfs mount, which this process may not make";
    SaveThePreviousFile();
    disk->Fill();
    ExpectTheSaveFailsAndKeepsThePreviousFile("No space left on device");
    disk->Unfill();
    ExpectTheNextSaveLands();
}

TEST_F(SettingDiskTest, AWriteCutShortByTheFileSizeLimitKeepsThePreviousFile) {
    SaveThePreviousFile();
    {
        const FileSizeLimit limit(previousBytes.size() + 100);
        ExpectTheSaveFailsAndKeepsThePreviousFile("File too large");
    }
    ExpectTheNextSaveLands();
}

TEST_F(SettingDiskTest, AReadOnlyDataFolderKeepsThePreviousFile) {
    SaveThePreviousFile();
    const std::optional<std::string> osError = MakeDataFolderReadOnly();
    if (!osError)
        GTEST_SKIP() << "can not make a read-only folder here (root ignores permission bits "
                        "and this process may not mount)";
    ExpectTheSaveFailsAndKeepsThePreviousFile(*osError);
    MakeDataFolderWritable();
    ExpectTheNextSaveLands();
}

TEST_F(SettingDiskTest, AnUnreadableFileThatCanNotBeKeptAsideIsNeverSavedOver) {
    const std::string broken = R"({"Setting.UserData": "{\"LogicLevelId\":4,)";
    ::Test::WriteFile(path, broken);
    if (!MakeDataFolderReadOnly())
        GTEST_SKIP() << "can not make a read-only folder here";
    store.SetFilePath(path);
    EXPECT_FALSE(store.Load());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "can not be kept aside"));
    store.SetString(kKey, changed);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(::Test::ReadFile(path), broken);

    // Once the folder takes changes again, the broken bytes go aside before the save.
    MakeDataFolderWritable();
    EXPECT_TRUE(store.Save());
    ASSERT_FALSE(store.LastKeptAsidePath().empty());
    EXPECT_EQ(::Test::ReadFile(store.LastKeptAsidePath()), broken);
    EXPECT_EQ(Reloaded(), changed);
}

}  // namespace
