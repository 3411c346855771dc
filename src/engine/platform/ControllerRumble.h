#pragma once
// Rumbles the first attached game controller. The SDL game-controller
// subsystem starts on the first request, so runs that never vibrate (and
// headless runs, which never make one of these) leave it alone.

#include <cstdint>

namespace Engine {

class ControllerRumble {
public:
    ControllerRumble() = default;
    ~ControllerRumble();
    ControllerRumble(const ControllerRumble&) = delete;
    ControllerRumble& operator=(const ControllerRumble&) = delete;

    // False when no controller is attached or it cannot rumble.
    bool Rumble(std::uint32_t milliseconds);

private:
    bool EnsureSubsystem();
    void* AttachedController();
    void CloseController();

    bool subsystemStarted_ = false;
    bool subsystemFailed_ = false;
    void* controller_ = nullptr;  // SDL_GameController*
};

}  // namespace Engine
