/*
 * Runs the debugger's ImGui frames on the game window and decides which input stays with the
 * debugger. ProcessEvent hands an event to ImGui, then asks the route who owns it. Frame builds
 * and draws the UI and afterwards gives the route the window areas just drawn, so events are
 * judged against what is on screen. The route remembers who took a press until its release. The
 * layer uses the application's window and GL context without owning them, so it has to be
 * destroyed before they are.
 */
#include "engine/platform/ImGuiLayer.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/DriverAllocations.h"
#include "engine/render/ImGuiGlRenderer.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <utility>

namespace Engine {
namespace {

// The windows that catch the pointer, as ImGui itself finds the hovered one:
// shown, not a child of another (its parent covers it), not see-through for
// the mouse (tooltips), and widened by the band in which a window's edge can
// be grabbed for resizing.
std::vector<DebuggerInputRoute::Area> DrawnWindowAreas() {
    // Reads ImGui's internal state directly, so a current context is required.
    const ImGuiContext& context = *GImGui;
    const ImGuiWindowFlags kPassOver =
        ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_NoMouseInputs;
    const ImGuiWindowFlags kFixedSize =
        ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize;
    std::vector<DebuggerInputRoute::Area> areas;
    for (const ImGuiWindow* window : context.Windows) {
        if (!window->Active || window->Hidden || (window->Flags & kPassOver) != 0)
            continue;
        const bool resizable =
            context.IO.ConfigWindowsResizeFromEdges && (window->Flags & kFixedSize) == 0;
        const ImVec2 band =
            resizable ? context.WindowsHoverPadding : context.Style.TouchExtraPadding;
        const ImRect& rect = window->OuterRectClipped;
        // A window from 100 to 300 with a band of 4 takes the pointer from 96 up to, but not
        // including, 304.
        areas.push_back(
            {rect.Min.x - band.x, rect.Min.y - band.y, rect.Max.x + band.x, rect.Max.y + band.y});
    }
    return areas;
}

}  // namespace

void DebuggerInputRoute::SetFrame(std::vector<Area> windows, float displayWidth,
                                  float displayHeight, bool wantsKeyboard) {
    windows_ = std::move(windows);
    displayWidth_ = displayWidth;
    displayHeight_ = displayHeight;
    wantsKeyboard_ = wantsKeyboard;
}

// Call it once per event and in order: the answer depends on the presses remembered so far, and
// the call updates them.
bool DebuggerInputRoute::TakesEvent(const void* sdlEvent) {
    if (sdlEvent == nullptr)
        return false;
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    switch (event.type) {
        case SDL_MOUSEMOTION:
            mouseX_ = static_cast<float>(event.motion.x);
            mouseY_ = static_cast<float>(event.motion.y);
            // While both hold a button, the game's drag keeps the motion.
            return mouseButtonsTaken_ != 0 && mouseButtonsOfGame_ == 0;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return TakesMouseButton(event.type == SDL_MOUSEBUTTONDOWN, event.button.button,
                                    static_cast<float>(event.button.x),
                                    static_cast<float>(event.button.y));
        case SDL_MOUSEWHEEL:
            // The wheel is judged at the position the last motion or button event left behind.
            return OverWindow(mouseX_, mouseY_);
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // Touch positions are fractions of the window: 0.5 across a width of 540 becomes 270,
            // comparable with the window areas.
            return TakesFinger(event.type, {event.tfinger.touchId, event.tfinger.fingerId},
                               event.tfinger.x * displayWidth_, event.tfinger.y * displayHeight_);
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return TakesKey(event.type == SDL_KEYDOWN, event.key.keysym.scancode);
        case SDL_TEXTINPUT:
            return wantsKeyboard_;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                ForgetPresses();
            return false;
        case SDL_APP_WILLENTERBACKGROUND:
            ForgetPresses();
            return false;
        default:
            return false;
    }
}

bool DebuggerInputRoute::OverWindow(float x, float y) const {
    return std::any_of(windows_.begin(), windows_.end(),
                       [&](const Area& area) { return area.Contains(x, y); });
}

bool DebuggerInputRoute::TakesMouseButton(bool pressed, int button, float x, float y) {
    mouseX_ = x;
    mouseY_ = y;
    // One bit of the masks a button; SDL numbers them from 1.
    constexpr int kButtonsKept = 32;
    if (button < 1 || button > kButtonsKept)
        return false;
    // Button 3 becomes 1 shifted by 2, the mask value 4.
    const std::uint32_t bit = 1u << (button - 1);
    if (!pressed) {
        // The release follows its press and ignores the position, so a drag let go outside a
        // debugger window still ends there. Both masks are cleared, and a release with no known
        // press goes to the game.
        const bool taken = (mouseButtonsTaken_ & bit) != 0;
        mouseButtonsTaken_ &= ~bit;
        mouseButtonsOfGame_ &= ~bit;
        return taken;
    }
    const bool taken = OverWindow(x, y);
    (taken ? mouseButtonsTaken_ : mouseButtonsOfGame_) |= bit;
    return taken;
}

// Only the debugger's fingers are listed. One that is not found belongs to the game, even while it
// moves over a debugger window.
bool DebuggerInputRoute::TakesFinger(std::uint32_t type, FingerKey finger, float x, float y) {
    const auto held = std::find(fingersTaken_.begin(), fingersTaken_.end(), finger);
    if (type == SDL_FINGERDOWN) {
        // A repeated down must not list the finger twice, or one release would leave a stale
        // entry.
        if (held != fingersTaken_.end())
            return true;
        if (!OverWindow(x, y))
            return false;
        fingersTaken_.push_back(finger);
        return true;
    }
    if (held == fingersTaken_.end())
        return false;
    if (type == SDL_FINGERUP)
        fingersTaken_.erase(held);
    return true;
}

bool DebuggerInputRoute::TakesKey(bool pressed, int scancode) {
    const auto held = std::find(keysTaken_.begin(), keysTaken_.end(), scancode);
    // Decided by the list rather than by wantsKeyboard_, which may have changed since the key went
    // down.
    if (!pressed) {
        if (held == keysTaken_.end())
            return false;
        keysTaken_.erase(held);
        return true;
    }
    // A repeat of a key the debugger holds stays with it.
    if (held != keysTaken_.end())
        return true;
    // F1 has to get through even while a text field is edited, or the debugger could not be closed
    // with it.
    if (!wantsKeyboard_ || scancode == SDL_SCANCODE_F1)
        return false;
    keysTaken_.push_back(scancode);
    return true;
}

void DebuggerInputRoute::ForgetPresses() {
    mouseButtonsTaken_ = 0;
    mouseButtonsOfGame_ = 0;
    fingersTaken_.clear();
    keysTaken_.clear();
}

ImGuiLayer::ImGuiLayer(Token) {}

std::unique_ptr<ImGuiLayer> ImGuiLayer::Create(const Application& application) {
    void* const window = application.NativeWindow();
    void* const context = application.NativeGlContext();
    if (window == nullptr || context == nullptr)
        return nullptr;
    if (ImGui::GetCurrentContext() != nullptr) {
        Log::Warning("The debugger UI is already running; no second one is made.");
        return nullptr;
    }
    // make_unique needs a public constructor; the private Token keeps outside code from naming
    // what it takes.
    auto layer = std::make_unique<ImGuiLayer>(Token{});
    // On failure the layer's destructor removes the ImGui context that Init had already created.
    if (!layer->Init(window, context)) {
        Log::Error("Can not start the debugger UI on the game window.");
        return nullptr;
    }
    return layer;
}

bool ImGuiLayer::Init(void* window, void* glContext) {
    const DriverAllocations driver;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The debugger keeps no layout file in whatever folder the game runs from.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    // Remembered for the destructor, which may shut the backend down only if it started.
    platformReady_ = ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window), glContext);
    if (platformReady_)
        renderer_ = std::make_unique<ImGuiGlRenderer>();
    return platformReady_;
}

// Undoes Init backwards: the drawing objects go while GL is still there, and the backend shuts
// down before the ImGui context it works in.
ImGuiLayer::~ImGuiLayer() {
    const DriverAllocations driver;
    renderer_.reset();
    if (platformReady_)
        ImGui_ImplSDL2_Shutdown();
    if (ImGui::GetCurrentContext() != nullptr)
        ImGui::DestroyContext();
}

bool ImGuiLayer::ProcessEvent(const void* sdlEvent) {
    // ImGui gets the event whoever owns it, so its own pointer and key state stays complete.
    ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(sdlEvent));
    return route_.TakesEvent(sdlEvent);
}

void ImGuiLayer::Frame(const std::function<void()>& draw) {
    const DriverAllocations driver;
    // The backend updates display size, time and mouse for ImGui, so it has to come before
    // ImGui::NewFrame.
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (draw)
        draw();
    ImGui::Render();
    // After Render(): ending the frame is what retires the implicit window
    // that nothing drew into.
    const ImGuiIO& io = ImGui::GetIO();
    route_.SetFrame(DrawnWindowAreas(), io.DisplaySize.x, io.DisplaySize.y, io.WantCaptureKeyboard);
    // The draw data stays valid until the next NewFrame, so it can still be drawn after the route
    // is updated.
    renderer_->Render(*ImGui::GetDrawData());
}

}  // namespace Engine
