#pragma once
// The frame loop of the frame floors, paced and timed as the game's: a fence
// at the start of each frame's drawing and a wait for the frame before the
// previous one (the game's limit of two frames in flight, without which a
// software rasterizer queues frames without end), each frame timed from
// before its events are taken to after its swap, and the game's report line
// of percentiles, which bench.sh reads from both alike.

#include "FloorWindow.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

namespace Floor {

class FramesInFlight {
public:
    FramesInFlight() = default;
    ~FramesInFlight() {
        for (const GLsync fence : fences_)
            glDeleteSync(fence);
    }
    FramesInFlight(const FramesInFlight&) = delete;
    FramesInFlight& operator=(const FramesInFlight&) = delete;

    void BeginFrame() {
        constexpr std::size_t kFramesInFlight = 2;
        constexpr GLuint64 kPatienceNanoseconds = 1'000'000'000;
        fences_.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        while (fences_.size() > kFramesInFlight) {
            const GLsync oldest = fences_.front();
            fences_.pop_front();
            glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kPatienceNanoseconds);
            glDeleteSync(oldest);
        }
    }

private:
    std::deque<GLsync> fences_;
};

// Nearest rank, as the game's report takes it.
inline double Percentile(const std::vector<double>& sorted, double fraction) {
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// Runs `frames` frames of `draw` (which answers the triangles it drew) and
// prints the report line; the exit code of the program.
template <class Draw>
int RunFrames(Window& window, long frames, long drawCalls, Draw&& draw) {
    using Clock = std::chrono::steady_clock;
    FramesInFlight pacing;
    std::vector<double> frameMs;
    frameMs.reserve(static_cast<std::size_t>(std::max(frames, 1L)));
    long long triangles = 0;
    while (static_cast<long>(frameMs.size()) < frames) {
        const auto start = Clock::now();
        if (!window.PumpEvents())
            return 1;
        pacing.BeginFrame();
        triangles += draw();
        window.Swap();
        frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (frameMs.empty())
        return 1;
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    std::printf("frames %zu p50 %.2f ms p90 %.2f ms p99 %.2f ms draw calls %ld triangles %lld\n",
                sorted.size(), Percentile(sorted, 0.5), Percentile(sorted, 0.9),
                Percentile(sorted, 0.99), drawCalls,
                triangles / static_cast<long long>(sorted.size()));
    std::fflush(stdout);
    return 0;
}

}  // namespace Floor
