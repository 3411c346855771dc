// Reading a whole file: every byte of a regular file, whatever its size; what
// a file that tells no size holds; none for what can not be opened; and a
// folder read as nothing rather than as a size the system makes up for it.

#include "support/TestWorld.h"

#include "engine/core/FileBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(FileBytesTest, ReadsWhatThereIsAndNothingThatIsNotThere) {
    const ::Test::TempDir folder;
    std::string large(300'000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 % 256);
    const std::string cases[] = {"", "a", std::string("\0with\r\nbytes\0", 13), large};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        const std::filesystem::path file = folder.Path() / "file.bin";
        ::Test::WriteFile(file, bytes);
        EXPECT_EQ(Engine::ReadFileBytes(file), bytes);
    }
    EXPECT_FALSE(Engine::ReadFileBytes(folder.Path() / "missing").has_value());
}

TEST(FileBytesTest, FilesThatTellNoSizeAreReadToTheirEnd) {
    // The system's own files report a size of 0 and hold text.
    const std::optional<std::string> status = Engine::ReadFileBytes("/proc/self/status");
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(status->find("Name:"), std::string::npos);

    const ::Test::TempDir folder;
    const std::optional<std::string> ofAFolder = Engine::ReadFileBytes(folder.Path());
    EXPECT_TRUE(!ofAFolder || ofAFolder->empty()) << "a folder holds no bytes to read";
}

}  // namespace
