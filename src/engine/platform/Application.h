#pragma once
// The application loop. Headless runs advance fixed frames of game time as
// fast as the machine allows and draw nothing; windowed runs open an SDL window
// with an OpenGL context, advance by the real clock and draw every frame. Both
// run the world's frame in the same order and stop when asked, when the
// game-time limit or the frame benchmark's count is reached, or when the
// window closes.
//
// A windowed game pauses while its window has lost the focus or the app is in
// the background: game time stops (time scale 0) and the pause hook runs; both
// come back on return. Headless runs never pause.

#include "engine/core/Math.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Renderer;
class RenderSystem;
class World;

// The OpenGL context a window asks for: desktop OpenGL 3.3 core, or OpenGL
// ES 3.0 as phones have it.
enum class GlProfile { Core, Es };

struct ApplicationOptions {
    bool headless = false;
    float frameDt = 1.f / 60.f;  // headless frame length, game seconds
    double maxSeconds = 0;       // stop after this much game time; 0: no limit
    std::string title = "ZIDI Runner";
    int windowWidth = 540;
    int windowHeight = 960;
    bool vsync = true;
    // The context tried first; the other one is the fallback, with a warning.
    GlProfile glProfile = GlProfile::Core;
    // Where linked GL programs are kept between launches; empty: none kept,
    // every launch compiles them.
    std::string programCacheFolder;
    // A PNG of the window once game time reaches screenshotAtSeconds; empty: none.
    std::string screenshotPath;
    double screenshotAtSeconds = 0;
    // After this many frames print their frame-time percentiles and stop; 0: off.
    // Frame benchmarks run without vsync so that they measure the work.
    int benchFrames = 0;
    // Frames before this game second (loading, the splash) are not measured.
    double benchAfterSeconds = 0;
};

class Application {
public:
    using PlatformEventListener = std::function<void(const void* sdlEvent)>;

    explicit Application(ApplicationOptions options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Opens the window and its GL context (windowed runs); false with a log
    // line when it cannot.
    bool Open();
    // Runs frames until `keepRunning` answers false, the time limit is
    // reached or the window is closed. Answers the number of frames run.
    long Run(World& world, const std::function<bool()>& keepRunning);
    void RequestQuit() { quitRequested_ = true; }
    const ApplicationOptions& Options() const { return options_; }

    // Sees every SDL event (as a const SDL_Event*) before the application does.
    void SetPlatformEventListener(PlatformEventListener listener) {
        eventListener_ = std::move(listener);
    }
    // Handles one SDL event as the loop would: the listener, then quit,
    // resize, focus and background. False when the event asks to quit.
    bool HandlePlatformEvent(const void* sdlEvent);

    void SetOnPause(std::function<void()> hook) { onPause_ = std::move(hook); }
    void SetOnResume(std::function<void()> hook) { onResume_ = std::move(hook); }
    bool IsPaused() const { return paused_; }

    // The renderer of this run (the null one headless) and the system that
    // draws the scene with it; valid after Open.
    Renderer* GetRenderer() const;
    RenderSystem* GetRenderSystem() const { return renderSystem_.get(); }
    // The drawable size in pixels (the window's, high-DPI included).
    Vec2 DrawableSize() const;
    // The SDL_Window* and SDL_GLContext for the debugger's backends; none headless.
    void* NativeWindow() const;
    void* NativeGlContext() const;
    // The kind of context the window got; Core headless.
    GlProfile ContextProfile() const;

private:
    struct Window;
    struct FrameBench;
    bool PumpWindowEvents();
    void RunOneFrame(World& world, float realSeconds);
    void UpdateDrawableSize() const;
    void UpdatePause();
    void MaybeTakeScreenshot(const World& world);
    bool FinishBenchFrame(double frameMs, double gameTime);

    ApplicationOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<RenderSystem> renderSystem_;
    std::unique_ptr<FrameBench> bench_;
    PlatformEventListener eventListener_;
    std::function<void()> onPause_;
    std::function<void()> onResume_;
    World* currentWorld_ = nullptr;
    bool quitRequested_ = false;
    bool focusLost_ = false;
    bool inBackground_ = false;
    bool paused_ = false;
    float timeScaleBeforePause_ = 1.f;
    bool screenshotDone_ = false;
};

}  // namespace Engine
