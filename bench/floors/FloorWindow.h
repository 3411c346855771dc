#pragma once
// The window every floor program opens, as the game opens its own: the game's
// size, the game's kind of OpenGL context (3.3 core, double-buffered, 24-bit
// depth) and no vsync, since the game's frame benchmarks run without it. What
// a floor costs beyond this window is only the work it stands for.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace Floor {

inline constexpr int kWidth = 540;
inline constexpr int kHeight = 960;

// The number after `name` on the command line, or `fallback`.
inline long Option(int argc, char** argv, std::string_view name, long fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (name == argv[i])
            return std::strtol(argv[i + 1], nullptr, 10);
    }
    return fallback;
}

class Window {
public:
    Window() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            Report("Can not start the video system");
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow(
            "floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        context_ = window_ != nullptr ? SDL_GL_CreateContext(window_) : nullptr;
        if (context_ == nullptr) {
            Report("Can not open a window with an OpenGL 3.3 core context");
            return;
        }
        SDL_GL_SetSwapInterval(0);
    }
    ~Window() {
        if (context_ != nullptr)
            SDL_GL_DeleteContext(context_);
        if (window_ != nullptr)
            SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool IsOpen() const { return context_ != nullptr; }
    // Takes the window's events as the game's frame does; false once it is asked to close.
    bool PumpEvents() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT)
                return false;
        }
        return true;
    }
    void Swap() { SDL_GL_SwapWindow(window_); }
    void DrawableSize(int& width, int& height) const {
        SDL_GL_GetDrawableSize(window_, &width, &height);
    }

private:
    static void Report(const char* what) { std::fprintf(stderr, "%s: %s\n", what, SDL_GetError()); }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

}  // namespace Floor
