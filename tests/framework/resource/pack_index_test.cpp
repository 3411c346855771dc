#include "support/TestWorld.h"

#include "framework/resource/PackFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A header that lists more entries than the file has bytes for is refused at
// once, before any entry is read.
TEST(PackIndexTest, AnEntryCountTheFileCanNotHoldIsABrokenHeader) {
    ::Test::TempDir dir;
    const std::string path = dir.File("count.pak");
    Framework::PackWriter writer;
    writer.Add("Assets/A.txt", "alpha");
    ASSERT_TRUE(writer.Write(path));
    std::string bytes = ::Test::ReadFile(path);
    ASSERT_TRUE(Framework::PackReader::Open(path));

    bytes.replace(8, 4, std::string("\xff\xff\xff\xff", 4));
    ::Test::WriteFile(path, bytes);
    std::string error;
    EXPECT_FALSE(Framework::PackReader::Open(path, &error));
    EXPECT_NE(error.find("lists 4294967295 entries, more than its"), std::string::npos) << error;
}

}  // namespace
