// The floor of start-up: the least an SDL2 and OpenGL program does before its
// first frame is presented (the video system, a window, a context, one cleared
// frame swapped), linked against SDL2 alone. It prints one line once that
// frame is swapped; bench.sh times the launch to that line, as it times the
// game's launch to its first frame's report.
//
//   floor_first_frame

#include "FloorWindow.h"

#include <cstdio>

namespace {

// The two calls the frame needs, found through SDL as any SDL program may.
using ClearColorCall = void (*)(float, float, float, float);
using ClearCall = void (*)(unsigned int);
constexpr unsigned int kColourBufferBit = 0x00004000;

}  // namespace

int main() {
    Floor::Window window;
    if (!window.IsOpen())
        return 1;
    const auto clearColor = reinterpret_cast<ClearColorCall>(SDL_GL_GetProcAddress("glClearColor"));
    const auto clear = reinterpret_cast<ClearCall>(SDL_GL_GetProcAddress("glClear"));
    if (clearColor == nullptr || clear == nullptr)
        return 1;
    window.PumpEvents();
    clearColor(0.f, 0.f, 0.f, 1.f);
    clear(kColourBufferBit);
    window.Swap();
    std::printf("first frame presented\n");
    std::fflush(stdout);
    return 0;
}
