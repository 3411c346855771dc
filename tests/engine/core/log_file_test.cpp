#include "support/TestWorld.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The level and text of every line of the log file, without the time stamp.
std::vector<std::string> FileLines(const std::filesystem::path& file) {
    std::istringstream text(::Test::ReadFile(file));
    std::vector<std::string> lines;
    constexpr std::size_t kTimeStamp = std::string_view("2024-01-01 00:00:00.000 ").size();
    for (std::string line; std::getline(text, line);)
        lines.push_back(line.size() > kTimeStamp ? line.substr(kTimeStamp) : line);
    return lines;
}

// The file must hold every line as soon as it is logged: a process that dies
// without closing its log (a crash, a kill) keeps what it said before.
TEST(LogFileTest, EveryLineIsInTheFileBeforeTheLogCloses) {
    const ::Test::TempDir folder;
    const Engine::LogLevel previous = Engine::Log::GetLevel();
    Engine::Log::SetLevel(Engine::LogLevel::Debug);
    ASSERT_TRUE(Engine::Log::OpenFile(folder.Path().string()));
    Engine::Log::Debug("Loading level 'Level3'.");
    Engine::Log::Info("Level Load");
    const std::string written = ::Test::ReadFile(folder.Path() / "logs" / "zidi.log");
    Engine::Log::CloseFile();
    Engine::Log::SetLevel(previous);

    EXPECT_NE(written.find("debug   Loading level 'Level3'."), std::string::npos) << written;
    EXPECT_NE(written.find("info    Level Load"), std::string::npos) << written;
}

// A flood of one line is written as the line and then its count, at most once
// a second; listeners still hear every line.
TEST(LogFileTest, RepeatedLinesAreWrittenOnceAndThenCounted) {
    const ::Test::TempDir folder;
    const Engine::LogLevel previous = Engine::Log::GetLevel();
    Engine::Log::SetLevel(Engine::LogLevel::Debug);
    Engine::Log::SetConsoleEnabled(false);
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    Engine::Log::SetClock([&now] { return now; });
    const ::Test::LogCapture heard;
    ASSERT_TRUE(Engine::Log::OpenFile(folder.Path().string()));

    for (int i = 0; i < 1000; ++i)
        Engine::Log::Info("Receive packet '2'.");
    Engine::Log::Warning("Receive packet '2'.");  // another level is another line
    Engine::Log::Warning("Receive packet '2'.");  // one repeat is written as the line
    Engine::Log::Info("Level Load");
    Engine::Log::Error("Packet header is invalid.");
    for (int second = 0; second < 3; ++second) {
        now += std::chrono::milliseconds(600);
        for (int i = 0; i < 10; ++i)
            Engine::Log::Error("Packet header is invalid.");
    }
    now += std::chrono::milliseconds(100);
    Engine::Log::Error("Packet header is invalid.");
    Engine::Log::Flush();
    Engine::Log::Flush();  // nothing is left to count
    Engine::Log::Error("Packet header is invalid.");
    Engine::Log::CloseFile();
    Engine::Log::SetClock({});
    Engine::Log::SetLevel(previous);

    const std::vector<std::string> expected = {
        "info    Receive packet '2'.",
        "info    Receive packet '2'. (repeated 999 times)",
        "warning Receive packet '2'.",
        "warning Receive packet '2'.",
        "info    Level Load",
        "error   Packet header is invalid.",
        // The first repeat a second or more after the line brings its count;
        // the next count waits for Flush.
        "error   Packet header is invalid. (repeated 11 times)",
        "error   Packet header is invalid. (repeated 20 times)",
        // A single repeat left when the file closes.
        "error   Packet header is invalid.",
    };
    EXPECT_EQ(FileLines(folder.Path() / "logs" / "zidi.log"), expected);
    EXPECT_EQ(heard.Count("Receive packet '2'."), 1002u);
    EXPECT_EQ(heard.Count("Packet header is invalid."), 33u);
    EXPECT_EQ(heard.Count("repeated"), 0u);
}

}  // namespace
