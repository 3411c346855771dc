#pragma once
// The in-game debugger: a registry of debugger windows by path ("Other/Change
// Language"), one of which is selected at a time. While the debugger is active
// and its window is shown, the selected window is updated every frame and
// drawn by the drawing layer through DrawSelectedWindow(). F1, or three
// fingers landing on a touch screen, shows and hides the window.
//
// When a debugger starts it registers its own log console and frame-rate and
// memory page, then every startup window (the windows a layer above asks each
// debugger of the process to carry, such as the game's language page).

#include "framework/core/FrameworkComponent.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {

class DebuggerGui;

class DebuggerWindow {
public:
    virtual ~DebuggerWindow() = default;

    // Once, when the window is registered, with the registration's arguments.
    virtual void OnInitialize(const std::vector<std::string>& /*args*/) {}
    // Once, when the window is unregistered or the debugger goes.
    virtual void OnShutdown() {}
    virtual void OnEnter() {}
    virtual void OnLeave() {}
    virtual void OnUpdate(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}
    virtual void OnDraw(DebuggerGui& /*gui*/) {}
};

class DebuggerComponent final : public FrameworkComponent {
public:
    using WindowFactory = std::function<std::unique_ptr<DebuggerWindow>()>;

    static constexpr std::string_view kConsoleWindowPath = "Console/Log";
    static constexpr std::string_view kProfilerWindowPath = "Profiler/Frame Rate and Memory";

    // Every debugger that starts from now on registers a window made by
    // `factory` at `path`; a second call with the same path replaces the first.
    static void AddStartupWindow(std::string path, WindowFactory factory);
    static void RemoveStartupWindow(std::string_view path);
    // Whether debuggers may run in this process at all (yes unless told).
    // A build for players keeps the component, whose flags the launch still
    // sets, but no key or touch opens it and nothing is drawn.
    static void SetAvailable(bool available);
    static bool Available();

    DebuggerComponent();
    ~DebuggerComponent() override;

    // "active": bool, "activeWindow": bool.
    void ReadFields(const Engine::DocumentNode& fields) override;
    void OnStart() override;
    void OnFrameUpdate() override;
    void OnDestroy() override;

    // Whether the debugger runs at all: never where debuggers are unavailable.
    bool IsActive() const { return active_ && Available(); }
    void SetActive(bool active) { active_ = active; }
    // Whether the debugger's window is shown (the small button otherwise).
    bool ActiveWindow() const { return activeWindow_; }
    void SetActiveWindow(bool activeWindow) { activeWindow_ = activeWindow; }

    // Takes the window; false (with a warning) for a bad path, one already
    // taken, or no window. The first window registered becomes the selected one.
    bool RegisterDebuggerWindow(std::string_view path, std::unique_ptr<DebuggerWindow> window,
                                const std::vector<std::string>& args = {});
    bool UnregisterDebuggerWindow(std::string_view path);
    DebuggerWindow* GetDebuggerWindow(std::string_view path) const;
    std::vector<std::string> GetAllDebuggerWindowPaths() const;
    std::size_t DebuggerWindowCount() const { return windows_.size(); }

    // Leaves the selected window and enters the one at `path`; false when none is there.
    bool SelectDebuggerWindow(std::string_view path);
    const std::string& SelectedWindowPath() const { return selectedPath_; }
    // Draws the selected window while the debugger and its window are shown.
    void DrawSelectedWindow(DebuggerGui& gui);

private:
    struct Entry {
        std::string path;
        std::unique_ptr<DebuggerWindow> window;
    };
    bool Showing() const { return IsActive() && activeWindow_; }
    void RegisterStartupWindows();
    Entry* Find(std::string_view path);
    const Entry* Find(std::string_view path) const;

    std::vector<Entry> windows_;
    std::string selectedPath_;
    bool active_ = true;
    bool activeWindow_ = false;
};

}  // namespace Framework
