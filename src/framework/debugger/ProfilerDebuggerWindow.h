#pragma once
// The debugger's frame-rate and memory page: frames per second and frame
// times over the latest frames, and the process's memory where the platform
// tells it (Linux and Android: /proc/self/statm).

#include "framework/debugger/DebuggerComponent.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Framework {

// Frame times of the latest frames, in real seconds.
class FrameStatistics {
public:
    static constexpr std::size_t kDefaultFrames = 120;

    explicit FrameStatistics(std::size_t frames = kDefaultFrames);

    void AddFrame(float realSeconds);
    std::size_t FrameCount() const { return times_.size(); }
    // Frames per second over the kept frames; 0 before the first frame.
    float FramesPerSecond() const;
    float LastMilliseconds() const;
    float AverageMilliseconds() const;
    float MaxMilliseconds() const;
    // The kept frame times in milliseconds, oldest first.
    std::vector<float> MillisecondHistory() const;

private:
    std::size_t capacity_;
    std::vector<float> times_;  // a ring once full; next_ is the oldest
    std::size_t next_ = 0;
};

struct ProcessMemory {
    std::uint64_t residentBytes = 0;
    std::uint64_t virtualBytes = 0;
};

// The figures of a /proc/<pid>/statm text ("size resident shared ..." in
// pages); none when the text does not start with two page counts.
std::optional<ProcessMemory> ParseStatm(std::string_view text, std::uint64_t pageSize);
// This process's memory; none where the platform does not tell it.
std::optional<ProcessMemory> ReadProcessMemory();

class ProfilerDebuggerWindow final : public DebuggerWindow {
public:
    void OnEnter() override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    void OnDraw(DebuggerGui& gui) override;

    const FrameStatistics& Frames() const { return frames_; }

private:
    // Memory is read a few times a second, not every frame.
    static constexpr float kMemoryInterval = 0.5f;

    FrameStatistics frames_;
    std::optional<ProcessMemory> memory_;
    float untilMemoryRead_ = 0;
};

}  // namespace Framework
