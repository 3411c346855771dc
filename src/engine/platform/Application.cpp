#include "engine/platform/Application.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

#include <SDL.h>

#include <chrono>

namespace Engine {

struct Application::Window {
    SDL_Window* handle = nullptr;
    ~Window() {
        if (handle)
            SDL_DestroyWindow(handle);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

Application::Application(ApplicationOptions options) : options_(std::move(options)) {}

Application::~Application() = default;

bool Application::Open() {
    if (options_.headless)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Can not start the video system: ") + SDL_GetError());
        return false;
    }
    auto window = std::make_unique<Window>();
    window->handle =
        SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options_.windowWidth, options_.windowHeight,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window->handle) {
        Log::Error(std::string("Can not open the game window: ") + SDL_GetError());
        return false;
    }
    window_ = std::move(window);
    return true;
}

bool Application::PumpWindowEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            return false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
            return false;
    }
    return true;
}

long Application::Run(World& world, const std::function<bool()>& keepRunning) {
    using Clock = std::chrono::steady_clock;
    long frames = 0;
    auto last = Clock::now();
    const auto limitReached = [&] {
        return options_.maxSeconds > 0 && world.GetTime().time >= options_.maxSeconds - 1e-9;
    };
    while (!quitRequested_ && !limitReached() && keepRunning()) {
        const auto now = Clock::now();
        const float real = std::chrono::duration<float>(now - last).count();
        last = now;
        if (options_.headless) {
            world.RunFrame(options_.frameDt, real);
        } else {
            if (!PumpWindowEvents())
                break;
            // A long stall (a debugger break, a dragged window) must not turn
            // into a burst of physics steps.
            world.RunFrame(real > 0.1f ? 0.1f : real, real);
            SDL_Delay(1);
        }
        ++frames;
    }
    return frames;
}

}  // namespace Engine
