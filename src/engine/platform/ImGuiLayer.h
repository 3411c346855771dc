#pragma once
// Dear ImGui on the application's window: the SDL2 platform backend and the
// OpenGL3 renderer backend, one ImGui context for the process. Only windowed
// runs have one; headless runs never create ImGui.
//
// The layer sees the window's SDL events first and tells whether the debugger
// UI took them, so that a click on a debugger window does not also steer the
// game. Frame() runs one ImGui frame and draws it over the back buffer; the
// render system's overlay hook calls it after the game's UI.

#include <functional>
#include <memory>

namespace Engine {

class Application;

class ImGuiLayer {
public:
    // None for a headless application, one without a GL context, or while
    // another layer holds the process's ImGui context.
    static std::unique_ptr<ImGuiLayer> Create(const Application& application);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    // Feeds one SDL event (a const SDL_Event*) to ImGui. True when the
    // debugger UI captures it: a press or wheel over one of its windows, or a
    // key while it has the keyboard. F1 always reaches the game so that the
    // debugger can be toggled.
    bool ProcessEvent(const void* sdlEvent);
    // One ImGui frame: `draw` issues the ImGui calls, then the frame is drawn.
    void Frame(const std::function<void()>& draw);

private:
    struct Token {};

public:
    explicit ImGuiLayer(Token) {}

private:
    bool Init(void* window, void* glContext);

    bool platformReady_ = false;
    bool rendererReady_ = false;
};

}  // namespace Engine
