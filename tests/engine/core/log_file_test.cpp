#include "support/TestWorld.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
