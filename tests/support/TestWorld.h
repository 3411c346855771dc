#pragma once
// Test helpers: a fresh world per test, a capture of log lines, and a
// temporary folder that is removed afterwards.

#include "engine/core/Log.h"
#include "engine/core/RunContext.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Test {

// Collects every log line while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        Engine::LogLevel level;
        std::string text;
    };
    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(std::string_view text) const;
    bool Contains(Engine::LogLevel level, std::string_view text) const;
    std::size_t Count(std::string_view text) const;
    // Index of the first line holding `text` at or after `from`, or -1.
    int IndexOf(std::string_view text, int from = 0) const;
    void Clear() { lines_.clear(); }

private:
    int listener_ = 0;
    std::vector<Line> lines_;
};

// A world for one test, in a run context of its own (its services, random
// draws, folders and statistics start afresh and go with the test): registers
// the engine's component types, and runs frames of a fixed length. It needs
// the engine alone, so every layer's tests can use it; the game's fixture
// (GameWorld.h) adds the layers above.
class WorldFixture : public ::testing::Test {
protected:
    WorldFixture();
    ~WorldFixture() override;

    Engine::World& world() { return *world_; }
    // Ends this run and begins the next, as the application does for a
    // restart: the world goes, then its context; a new context and world follow.
    void BeginNewRun(Engine::RunOptions options = {});
    // Runs `count` frames of `dt` game seconds.
    void RunFrames(int count, float dt = 1.f / 60.f);
    // Runs frames of `dt` until `seconds` game seconds have passed.
    void RunSeconds(float seconds, float dt = 1.f / 60.f);

    LogCapture log;

private:
    // Made before the world and gone after it.
    std::optional<Engine::RunContext> run_;
    std::unique_ptr<Engine::World> world_;
};

// A temporary folder, removed with everything in it when it goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view content);

}  // namespace Test
