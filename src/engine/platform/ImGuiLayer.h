#pragma once
// Dear ImGui on the application's window: ImGui's SDL2 platform backend and
// the engine's own OpenGL drawing of its frames (ImGuiGlRenderer, which keeps
// to OpenGL ES 3.0 on an ES context), one ImGui context for the process. Only
// windowed runs have one; headless runs never create ImGui.
//
// The layer sees the window's SDL events first and tells whether the debugger
// UI took them, so that a click on a debugger window does not also steer the
// game. Frame() runs one ImGui frame and draws it over the back buffer; the
// render system's overlay hook calls it after the game's UI.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class Application;
class ImGuiGlRenderer;

// Which of the window's SDL events belong to the debugger UI rather than to
// the game, decided without ImGui from what its last frame drew.
//
// ImGui learns where the pointer is only when its next frame starts, so its
// own capture flags lag one frame behind the events: a click that lands on a
// window in the same batch as the motion that brought the pointer there, or
// the first click after the window opened, would slip through to the game.
// The route therefore tests each press at its own position against the
// windows as they were drawn. A press belongs to whoever took its down, and
// its motion and release go to the same side, so neither the game nor the
// debugger sees half a gesture: a drag that starts on the game and crosses a
// debugger window keeps steering, and a drag of a debugger window that leaves
// it does not.
class DebuggerInputRoute {
public:
    // A debugger window's area in window points, origin at the top left.
    struct Area {
        float left = 0;
        float top = 0;
        float right = 0;
        float bottom = 0;
        bool Contains(float x, float y) const {
            return x >= left && x < right && y >= top && y < bottom;
        }
    };

    // What the frame just drawn showed: its windows, the window's size in
    // points (touch positions arrive as fractions of it), and whether a
    // debugger widget holds the keyboard (a field being edited).
    void SetFrame(std::vector<Area> windows, float displayWidth, float displayHeight,
                  bool wantsKeyboard);

    // True when the event (a const SDL_Event*) is the debugger's and must not
    // reach the game. Window and application events always reach the game,
    // and so does F1, which opens and closes the debugger.
    bool TakesEvent(const void* sdlEvent);

private:
    struct FingerKey {
        std::int64_t device = 0;
        std::int64_t id = 0;
        bool operator==(const FingerKey&) const = default;
    };
    bool OverWindow(float x, float y) const;
    bool TakesMouseButton(bool pressed, int button, float x, float y);
    bool TakesFinger(std::uint32_t type, FingerKey finger, float x, float y);
    bool TakesKey(bool pressed, int scancode);
    // Lifted everything: a window that loses focus may never hear a release.
    void ForgetPresses();

    std::vector<Area> windows_;
    float displayWidth_ = 0;
    float displayHeight_ = 0;
    bool wantsKeyboard_ = false;
    float mouseX_ = 0;
    float mouseY_ = 0;
    // One bit a mouse button, by the side that took its press.
    std::uint32_t mouseButtonsTaken_ = 0;
    std::uint32_t mouseButtonsOfGame_ = 0;
    std::vector<FingerKey> fingersTaken_;
    std::vector<int> keysTaken_;
};

class ImGuiLayer {
public:
    // None for a headless application, one without a GL context, or while
    // another layer holds the process's ImGui context.
    static std::unique_ptr<ImGuiLayer> Create(const Application& application);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    // Feeds one SDL event (a const SDL_Event*) to ImGui. True when the
    // debugger UI takes it (see DebuggerInputRoute): then it must not reach
    // the game.
    bool ProcessEvent(const void* sdlEvent);
    // One ImGui frame: `draw` issues the ImGui calls, then the frame is drawn.
    void Frame(const std::function<void()>& draw);

private:
    struct Token {};

public:
    explicit ImGuiLayer(Token);

private:
    bool Init(void* window, void* glContext);

    bool platformReady_ = false;
    std::unique_ptr<ImGuiGlRenderer> renderer_;
    DebuggerInputRoute route_;
};

}  // namespace Engine
