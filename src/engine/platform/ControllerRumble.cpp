/*
 * Sends vibration requests to one SDL game controller, kept open between calls. Rumble first makes
 * sure the subsystem runs, then finds a controller, then starts the motors; a failure at any step
 * answers false. The destructor closes the controller before it gives the subsystem back.
 */
#include "engine/platform/ControllerRumble.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <string>

namespace Engine {
namespace {

// Full strength on both motors: the patterns carry durations only.
constexpr Uint16 kStrength = 0xFFFF;

SDL_GameController* AsController(void* handle) {
    return static_cast<SDL_GameController*>(handle);
}

}  // namespace

ControllerRumble::~ControllerRumble() {
    CloseController();
    if (subsystemStarted_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool ControllerRumble::Rumble(std::uint32_t milliseconds) {
    if (milliseconds == 0 || !EnsureSubsystem())
        return false;
    SDL_GameController* controller = AsController(AttachedController());
    if (!controller)
        return false;
    return SDL_GameControllerRumble(controller, kStrength, kStrength, milliseconds) == 0;
}

bool ControllerRumble::EnsureSubsystem() {
    // Either flag settles the question, so SDL is asked to start at most once per object.
    if (subsystemStarted_ || subsystemFailed_)
        return subsystemStarted_;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        // Once is enough: without the subsystem every later request fails the same way.
        subsystemFailed_ = true;
        Log::Warning(std::string("Game controllers are unavailable: ") + SDL_GetError());
        return false;
    }
    subsystemStarted_ = true;
    return true;
}

// Looks again on each request, so a controller plugged in or swapped between requests is picked
// up. Null when none can be opened.
void* ControllerRumble::AttachedController() {
    if (controller_ && SDL_GameControllerGetAttached(AsController(controller_)))
        return controller_;
    CloseController();
    // Joystick indices also cover devices SDL has no controller mapping for; those are skipped,
    // and one that fails to open gives way to the next.
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (!SDL_IsGameController(index))
            continue;
        if (SDL_GameController* opened = SDL_GameControllerOpen(index)) {
            controller_ = opened;
            Log::Info(std::string("Vibration goes to the game controller '") +
                      (SDL_GameControllerName(opened) ? SDL_GameControllerName(opened) : "?") +
                      "'.");
            break;
        }
    }
    return controller_;
}

void ControllerRumble::CloseController() {
    // SDL_Quit closes every controller itself; closing ours again afterwards
    // would touch freed memory.
    if (controller_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        SDL_GameControllerClose(AsController(controller_));
    controller_ = nullptr;
}

}  // namespace Engine
