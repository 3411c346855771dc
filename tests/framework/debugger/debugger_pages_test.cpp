/*
 * Tests the debugger's two built-in pages and the helpers they rest on, without a window or ImGui.
 * The console page is fed through the engine's log and the profiler page through its update calls;
 * both are then drawn into a scripted GUI whose journal shows what appeared. Frame statistics and
 * the memory parser are also checked alone, with exact input.
 */
#include "support/TestWorld.h"

#include "engine/core/Log.h"
#include "framework/debugger/ConsoleDebuggerWindow.h"
#include "framework/debugger/ProfilerDebuggerWindow.h"
#include "framework/debugger/ScriptedDebuggerGui.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Engine::LogLevel;
using Framework::ConsoleDebuggerWindow;
using Framework::FrameStatistics;

std::vector<std::string> TextsOf(const std::vector<ConsoleDebuggerWindow::Line>& lines) {
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const auto& line : lines)
        texts.push_back(line.text);
    return texts;
}

// The console has room for three lines and listens from OnInitialize on. Of the five lines it
// hears, "one" and "two" are pushed out but still counted: two infos, two warnings and one error.
TEST(ConsoleDebuggerWindowTest, KeepsTheLatestLinesAndCountsEveryOne) {
    ConsoleDebuggerWindow console(3);
    Engine::Log::Info("before the console listens");
    console.OnInitialize({});
    Engine::Log::Info("one");
    Engine::Log::Warning("two");
    Engine::Log::Error("three");
    Engine::Log::Warning("four");
    // Lines written on another thread (a network channel's, say) arrive too.
    std::thread([] { Engine::Log::Info("five"); }).join();

    EXPECT_EQ(TextsOf(console.Lines()), (std::vector<std::string>{"three", "four", "five"}));
    EXPECT_EQ(console.Count(LogLevel::Info), 2u);
    EXPECT_EQ(console.Count(LogLevel::Warning), 2u);
    EXPECT_EQ(console.Count(LogLevel::Error), 1u);

    ::Test::ScriptedDebuggerGui gui;
    // The toggle is answered during the draw, and that same draw must already leave out the
    // warning.
    gui.setToggles["Warning"] = false;
    console.OnDraw(gui);
    EXPECT_FALSE(console.IsLevelShown(LogLevel::Warning));
    EXPECT_TRUE(gui.Has("label three"));
    EXPECT_FALSE(gui.Has("label four")) << "warnings are hidden";
    EXPECT_TRUE(gui.Has("label five"));

    // Clear empties the counts along with the lines.
    gui.pressButton = "Clear";
    console.OnDraw(gui);
    EXPECT_TRUE(console.Lines().empty());
    EXPECT_EQ(console.Count(LogLevel::Warning), 0u);

    console.OnShutdown();
    Engine::Log::Info("after shut-down");
    EXPECT_TRUE(console.Lines().empty());
}

// With room for four frames, the six added leave 20, 20, 20 and 100 ms. Their average is 160 / 4 =
// 40 ms, which gives 1000 / 40 = 25 frames per second. With no frames, the results are 0 and not a
// division by zero.
TEST(FrameStatisticsTest, FrameRateAndTimesOverTheLatestFrames) {
    FrameStatistics frames(4);
    EXPECT_EQ(frames.FramesPerSecond(), 0.f);
    EXPECT_EQ(frames.LastMilliseconds(), 0.f);
    for (int i = 0; i < 5; ++i)
        frames.AddFrame(0.02f);
    frames.AddFrame(0.1f);
    EXPECT_EQ(frames.FrameCount(), 4u);
    const std::vector<float> history = frames.MillisecondHistory();
    ASSERT_EQ(history.size(), 4u);
    EXPECT_NEAR(history[0], 20.f, 1e-3f);
    EXPECT_NEAR(history[3], 100.f, 1e-3f) << "oldest first";
    EXPECT_NEAR(frames.LastMilliseconds(), 100.f, 1e-3f);
    EXPECT_NEAR(frames.MaxMilliseconds(), 100.f, 1e-3f);
    EXPECT_NEAR(frames.AverageMilliseconds(), 40.f, 1e-3f);
    EXPECT_NEAR(frames.FramesPerSecond(), 25.f, 1e-3f);
}

// The first two fields are page counts and are multiplied by the page size: 300 pages of 4096
// bytes are 1228800 bytes. A missing, non-numeric or negative field among these two gives no
// result.
TEST(ProcessMemoryTest, ParsesStatmPageCounts) {
    const auto memory = Framework::ParseStatm("2000 300 12 4 0 150 0\n", 4096);
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->virtualBytes, 2000u * 4096u);
    EXPECT_EQ(memory->residentBytes, 300u * 4096u);
    for (const char* broken : {"", "2000", "x 300", "2000 -3"})
        EXPECT_FALSE(Framework::ParseStatm(broken, 4096)) << broken;
#if defined(__linux__)
    const auto own = Framework::ReadProcessMemory();
    ASSERT_TRUE(own);
    EXPECT_GT(own->residentBytes, 0u);
    EXPECT_GE(own->virtualBytes, own->residentBytes);
#endif
}

// The second argument of OnUpdate is real time: 0.025 s a frame gives the 40.0 expected below,
// while the game time stays 0.
TEST(ProfilerDebuggerWindowTest, ShowsFramesFromRealTimeAndTheMemory) {
    Framework::ProfilerDebuggerWindow profiler;
    profiler.OnEnter();
    // A paused game has no game time, but its frames still take real time.
    for (int i = 0; i < 10; ++i)
        profiler.OnUpdate(0.f, 0.025f);
    ::Test::ScriptedDebuggerGui gui;
    profiler.OnDraw(gui);
    EXPECT_TRUE(gui.Has("label FPS: 40.0"));
    EXPECT_TRUE(gui.Has("graph Frame times (ms) 10"));
#if defined(__linux__)
    const auto resident =
        std::find_if(gui.journal.begin(), gui.journal.end(),
                     [](const std::string& e) { return e.starts_with("label Resident: "); });
    EXPECT_NE(resident, gui.journal.end());
#endif
}

}  // namespace
