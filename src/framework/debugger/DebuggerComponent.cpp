/*
 * Keeps the registered windows in a list and routes frame updates, drawing and teardown to them by
 * path. On start it registers the built-in windows, then those made by the process-wide startup
 * factories. The selection is held as a path and looked up at each use, so an empty path simply
 * finds no window. A window is initialised before it is entered, and left, if selected, before it
 * is shut down.
 */
#include "framework/debugger/DebuggerComponent.h"

#include "engine/input/Input.h"
#include "engine/scene/Document.h"
#include "engine/scene/World.h"
#include "framework/core/Log.h"
#include "framework/debugger/ConsoleDebuggerWindow.h"
#include "framework/debugger/ProfilerDebuggerWindow.h"

#include <algorithm>

namespace Framework {
namespace {

// "Group/Name": parts separated by "/", none empty.
bool IsValidWindowPath(std::string_view path) {
    // "Console/Log" and a plain "Log" pass; "/Log", "Console/" and "A//B" fail, as each would give
    // a part with no name.
    if (path.empty() || path.front() == '/' || path.back() == '/')
        return false;
    return path.find("//") == std::string_view::npos;
}

struct StartupWindow {
    std::string path;
    DebuggerComponent::WindowFactory factory;
};

// Built on the first call, so startup windows can be added even from the initialisers of other
// static objects.
std::vector<StartupWindow>& StartupWindows() {
    static std::vector<StartupWindow> windows;
    return windows;
}

bool& DebuggersAvailable() {
    static bool available = true;
    return available;
}

}  // namespace

void DebuggerComponent::AddStartupWindow(std::string path, WindowFactory factory) {
    // Removing first keeps one entry for a path and moves a replaced window to the end of the
    // order. With an empty factory the call only removes.
    RemoveStartupWindow(path);
    if (factory)
        StartupWindows().push_back({std::move(path), std::move(factory)});
}

void DebuggerComponent::RemoveStartupWindow(std::string_view path) {
    std::erase_if(StartupWindows(), [&](const StartupWindow& w) { return w.path == path; });
}

void DebuggerComponent::SetAvailable(bool available) {
    // IsActive() reads this flag at each call, so a change also reaches debuggers that are already
    // running.
    DebuggersAvailable() = available;
}

bool DebuggerComponent::Available() {
    return DebuggersAvailable();
}

DebuggerComponent::DebuggerComponent() = default;

DebuggerComponent::~DebuggerComponent() = default;

void DebuggerComponent::ReadFields(const Engine::DocumentNode& fields) {
    active_ = fields.GetBool("active", active_);
    activeWindow_ = fields.GetBool("activeWindow", activeWindow_);
}

void DebuggerComponent::OnStart() {
    FrameworkComponent::OnStart();
    RegisterStartupWindows();
}

void DebuggerComponent::RegisterStartupWindows() {
    // The console goes first so that its listener already records what the later windows log
    // during their set-up. If nothing was registered before, it also becomes the selected window.
    RegisterDebuggerWindow(kConsoleWindowPath, std::make_unique<ConsoleDebuggerWindow>());
    RegisterDebuggerWindow(kProfilerWindowPath, std::make_unique<ProfilerDebuggerWindow>());
    // A copy: a window's set-up may add or remove startup windows.
    const std::vector<StartupWindow> startup = StartupWindows();
    // A factory that returns no window costs only a warning, as registration refuses it and the
    // loop goes on.
    for (const StartupWindow& w : startup)
        RegisterDebuggerWindow(w.path, w.factory());
}

namespace {

constexpr int kToggleFingers = 3;

// A phone has no F1: three fingers on the screen at once stand for it. Only
// the frame in which the third finger lands counts, so holding them, or a
// fourth landing, does not toggle again.
bool ThreeFingerTouchLanded() {
    int held = 0;
    int landed = 0;
    for (const Engine::Finger& finger : Engine::Input::Fingers()) {
        if (finger.IsMouse() || !finger.IsHeld())
            continue;
        ++held;
        if (finger.WentDownThisFrame())
            ++landed;
    }
    // `held - landed` is the number of fingers already down before this frame. Two down and a
    // third landing give 3 - 1 = 2, which toggles; a fourth gives 4 - 1 = 3, which does not. Three
    // landing together give 3 - 3 = 0 and toggle once.
    return landed > 0 && held >= kToggleFingers && held - landed < kToggleFingers;
}

}  // namespace

void DebuggerComponent::OnFrameUpdate() {
    // Handled before the Showing() test, so a window just opened gets its first update in this
    // frame.
    if (IsActive() && (Engine::Input::GetKeyDown(Engine::Key::F1) || ThreeFingerTouchLanded()))
        activeWindow_ = !activeWindow_;
    if (!Showing())
        return;
    Entry* selected = Find(selectedPath_);
    if (selected == nullptr)
        return;
    const Engine::Time& time = Engine::World::Get().GetTime();
    selected->window->OnUpdate(time.deltaTime, time.unscaledDeltaTime);
}

void DebuggerComponent::OnDestroy() {
    if (Entry* selected = Find(selectedPath_))
        selected->window->OnLeave();
    for (Entry& entry : windows_)
        entry.window->OnShutdown();
    windows_.clear();
    selectedPath_.clear();
    FrameworkComponent::OnDestroy();
}

bool DebuggerComponent::RegisterDebuggerWindow(std::string_view path,
                                               std::unique_ptr<DebuggerWindow> window,
                                               const std::vector<std::string>& args) {
    if (!IsValidWindowPath(path) || !window) {
        Log::Warning("Debugger window path '{0}' or its window is invalid.", path);
        return false;
    }
    if (Find(path) != nullptr) {
        Log::Warning("Debugger window '{0}' is already registered.", path);
        return false;
    }
    // Runs before the window is listed, so a lookup of this path from inside OnInitialize finds
    // nothing, and OnEnter below meets a window that is already set up.
    window->OnInitialize(args);
    windows_.push_back({std::string(path), std::move(window)});
    if (selectedPath_.empty())
        SelectDebuggerWindow(path);
    return true;
}

bool DebuggerComponent::UnregisterDebuggerWindow(std::string_view path) {
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [&](const Entry& e) { return e.path == path; });
    if (it == windows_.end())
        return false;
    // No other window takes over: the selection stays empty until the next select or registration.
    // `path` is not read after the clear, so a caller may pass SelectedWindowPath() itself.
    if (selectedPath_ == path) {
        it->window->OnLeave();
        selectedPath_.clear();
    }
    it->window->OnShutdown();
    windows_.erase(it);
    return true;
}

// The component keeps ownership; the pointer ends when the window is unregistered or the component
// is destroyed.
DebuggerWindow* DebuggerComponent::GetDebuggerWindow(std::string_view path) const {
    const Entry* entry = Find(path);
    return entry ? entry->window.get() : nullptr;
}

std::vector<std::string> DebuggerComponent::GetAllDebuggerWindowPaths() const {
    std::vector<std::string> paths;
    for (const Entry& entry : windows_)
        paths.push_back(entry.path);
    return paths;
}

bool DebuggerComponent::SelectDebuggerWindow(std::string_view path) {
    Entry* next = Find(path);
    if (next == nullptr)
        return false;
    // Selecting the current window again succeeds without a second OnLeave and OnEnter.
    if (selectedPath_ == path)
        return true;
    if (Entry* current = Find(selectedPath_))
        current->window->OnLeave();
    // Set between the two calls, so OnLeave still sees the old path as selected and OnEnter sees
    // the new one.
    selectedPath_ = next->path;
    next->window->OnEnter();
    return true;
}

void DebuggerComponent::DrawSelectedWindow(DebuggerGui& gui) {
    if (!Showing())
        return;
    if (Entry* selected = Find(selectedPath_))
        selected->window->OnDraw(gui);
}

// The result points into the vector, so adding or removing a window makes it invalid; look it up
// again afterwards.
DebuggerComponent::Entry* DebuggerComponent::Find(std::string_view path) {
    for (Entry& entry : windows_) {
        if (entry.path == path)
            return &entry;
    }
    return nullptr;
}

const DebuggerComponent::Entry* DebuggerComponent::Find(std::string_view path) const {
    for (const Entry& entry : windows_) {
        if (entry.path == path)
            return &entry;
    }
    return nullptr;
}

}  // namespace Framework
