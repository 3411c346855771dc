#pragma once
#include <cstdint>

namespace Engine {

// Clock of the frame loop. Game time stops while the application is paused
// (time scale 0); the fixed step drives the physics steps.
struct Time {
    static constexpr float kDefaultFixedStep = 0.02f;

    float deltaTime = 0;          // game seconds of the current frame
    float unscaledDeltaTime = 0;  // real seconds of the current frame
    float fixedDeltaTime = kDefaultFixedStep;
    float timeScale = 1;
    double time = 0;              // game seconds since start, at the start of this frame
    double fixedTime = 0;         // game seconds of the latest physics step
    double realTime = 0;          // real seconds since start
    std::int64_t frameCount = 0;  // frames begun so far
    std::int64_t physicsStepCount = 0;
    bool inPhysicsStep = false;  // true while physics-step hooks run

    // The frame time as the code running now sees it: the fixed step inside a
    // physics step, the frame's delta otherwise.
    float CurrentDelta() const { return inPhysicsStep ? fixedDeltaTime : deltaTime; }
};

}  // namespace Engine
