// The floor of a frame: the game's window cleared and swapped, paced as the
// game paces its frames, with nothing drawn. The game's frame times and peak
// resident memory are read against this program's.
//
//   floor_clear_swap [--frames N]

#include "FloorWindow.h"
#include "FrameLoop.h"

int main(int argc, char** argv) {
    const long frames = Floor::Option(argc, argv, "--frames", 600);
    Floor::Window window;
    if (!window.IsOpen())
        return 1;
    return Floor::RunFrames(window, frames, 0, [&] {
        int width = 0;
        int height = 0;
        window.DrawableSize(width, height);
        glViewport(0, 0, width, height);
        glClearColor(0.53f, 0.75f, 0.93f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return 0L;
    });
}
