/*
 * Drives the game loop on top of SDL. Open builds a window with a GL context, then the renderer,
 * then the render system drawing through it; teardown goes the other way, because each stands on
 * the one before. Run lends the render system to a world and repeats: take the waiting events, run
 * one frame, count it for the benchmark. Events end up as focus and background flags, which
 * UpdatePause turns into the world's time scale and the hooks. Headless runs leave the window
 * null, and the accessors and the loop branch on that or on the option.
 */
#include "engine/platform/Application.h"

#include "engine/core/Log.h"
#include "engine/core/UIScreen.h"
#include "engine/platform/Paths.h"
#include "engine/render/DriverAllocations.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/World.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace Engine {
namespace {

using Clock = std::chrono::steady_clock;

// Needs ascending values and at least one of them, which FinishBenchFrame ensures by adding a
// sample first. For 50 samples and a fraction of 0.99, 49.5 rounds up to rank 50, so index 49 is
// answered.
double Percentile(const std::vector<double>& sorted, double fraction) {
    // Nearest rank: the smallest value with at least that share at or below it.
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    // Ranks count from 1, so a fraction of 0 is lifted to rank 1 before the step down to an index.
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

const char* ProfileName(GlProfile profile) {
    return profile == GlProfile::Es ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
}

GlProfile OtherProfile(GlProfile profile) {
    return profile == GlProfile::Es ? GlProfile::Core : GlProfile::Es;
}

// SDL keeps these attributes globally and reads them when the window and context are created, so
// this has to run before SDL_CreateWindow.
void SetContextAttributes(GlProfile profile) {
    const bool es = profile == GlProfile::Es;
    // Attributes stay set between windows; the reset keeps earlier settings from leaking into this
    // attempt.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

}  // namespace

// Owns the SDL window and its context as a pair. The profile is the one last tried, so after a
// successful open it is the one in use; vsync records what the driver accepted, not what was
// asked.
struct Application::Window {
    SDL_Window* handle = nullptr;
    SDL_GLContext context = nullptr;
    GlProfile profile = GlProfile::Core;
    bool vsync = false;

    ~Window() { Close(); }
    // The context goes before the window it was made for. Clearing both pointers lets this run
    // again, as it does on a retry and in the destructor.
    void Close() {
        if (context)
            SDL_GL_DeleteContext(context);
        if (handle)
            SDL_DestroyWindow(handle);
        context = nullptr;
        handle = nullptr;
    }
    // A window with a current context of the asked kind; false when either fails.
    bool OpenWith(const ApplicationOptions& options, GlProfile wanted) {
        // A second attempt needs a fresh window, since the GL attributes are applied to the window
        // as well as to the context.
        Close();
        profile = wanted;
        SetContextAttributes(wanted);
        handle =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.windowWidth, options.windowHeight,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (handle == nullptr)
            return false;
        context = SDL_GL_CreateContext(handle);
        if (context == nullptr || SDL_GL_MakeCurrent(handle, context) != 0) {
            Close();
            return false;
        }
        return true;
    }
};

// Totals over the measured frames only. The times stay in the order they were run; sorting happens
// on a copy.
struct Application::FrameBench {
    std::vector<double> frameMs;
    long drawCalls = 0;
    long long triangles = 0;
};

Application::Application(ApplicationOptions options) : options_(std::move(options)) {
    // A null bench_ is how FinishBenchFrame knows that no benchmark was asked for.
    if (options_.benchFrames > 0)
        bench_ = std::make_unique<FrameBench>();
}

// The render system was built on a reference to the renderer, so it goes first.
Application::~Application() {
    renderSystem_.reset();
    renderer_.reset();  // before its context goes
    // window_ is set only after a full windowed Open, so this quit pairs with exactly one start of
    // the video subsystem.
    if (window_) {
        const DriverAllocations driver;
        window_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// The window and renderer stay in locals until both exist. A failed Open therefore leaves the
// members empty and the video subsystem released, and can be tried again.
bool Application::Open() {
    if (renderSystem_)
        return true;
    if (options_.headless) {
        renderer_ = std::make_unique<NullRenderer>();
        renderSystem_ = std::make_unique<RenderSystem>(*renderer_);
        return true;
    }
    const DriverAllocations driver;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Can not start the video system: ") + SDL_GetError());
        return false;
    }
    auto window = std::make_unique<Window>();
    const GlProfile wanted = options_.glProfile;
    if (!window->OpenWith(options_, wanted)) {
        Log::Warning(std::string("No ") + ProfileName(wanted) + " context (" + SDL_GetError() +
                     "); trying " + ProfileName(OtherProfile(wanted)) + ".");
        // With Core wanted, this second attempt asks for ES 3.0, and the other way round. Only
        // when both fail does Open give up.
        if (!window->OpenWith(options_, OtherProfile(wanted))) {
            Log::Error(std::string("Can not open the game window with an OpenGL context: ") +
                       SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
    }
    // Benchmarks measure the frame's work, not the display's refresh.
    const bool wantVsync = options_.vsync && options_.benchFrames <= 0;
    // A refused swap interval leaves vsync false, which makes RunOneFrame sleep briefly instead of
    // spinning.
    window->vsync = wantVsync && SDL_GL_SetSwapInterval(1) == 0;
    // Set explicitly, because the driver's default interval may already wait for the display.
    if (!wantVsync)
        SDL_GL_SetSwapInterval(0);
    // Relies on the context that OpenWith has just made current.
    auto renderer = GlRenderer::Create(Paths::ReadBuiltinAsset, options_.programCacheFolder);
    if (!renderer) {
        Log::Error("Can not start the OpenGL renderer.");
        // The window has to be destroyed while the video subsystem still runs.
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    window_ = std::move(window);
    renderer_ = std::move(renderer);
    renderSystem_ = std::make_unique<RenderSystem>(*renderer_);
    // Has to follow the move into window_: without a window DrawableSize answers the UIScreen size
    // itself, and nothing would change.
    UpdateDrawableSize();
    return true;
}

Renderer* Application::GetRenderer() const {
    return renderer_.get();
}

// Pixels can outnumber window points: a 540 by 960 window on a display scaled by 2 gives 1080 by
// 1920.
Vec2 Application::DrawableSize() const {
    if (!window_)
        return UIScreen::Size();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_->handle, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void* Application::NativeWindow() const {
    return window_ ? window_->handle : nullptr;
}

void* Application::NativeGlContext() const {
    return window_ ? window_->context : nullptr;
}

GlProfile Application::ContextProfile() const {
    return window_ ? window_->profile : GlProfile::Core;
}

void Application::UpdateDrawableSize() const {
    const Vec2 size = DrawableSize();
    // An empty size is ignored, so the UI keeps its last usable one, and an unchanged size is not
    // set again.
    if (size.x > 0 && size.y > 0 && !(size == UIScreen::Size()))
        UIScreen::SetSize(size);
}

// Acts only when the combined state changes. If focus is lost and the app then goes to the
// background, coming to the foreground is not enough to resume; the focus has to return too.
void Application::UpdatePause() {
    const bool shouldPause = !options_.headless && (focusLost_ || inBackground_);
    if (shouldPause == paused_)
        return;
    paused_ = shouldPause;
    // Between runs there is no world to stop; Run applies the pause when it starts.
    if (currentWorld_ != nullptr) {
        Time& time = currentWorld_->GetTime();
        if (paused_) {
            // Keeps a slow-motion scale such as 0.5 across the pause. A scale set while paused is
            // overwritten on resume.
            timeScaleBeforePause_ = time.timeScale;
            time.timeScale = 0;
        } else {
            time.timeScale = timeScaleBeforePause_;
        }
    }
    Log::Info(paused_ ? "Game paused." : "Game resumed.");
    // The hook runs last, so it already sees the new IsPaused and time scale.
    const auto& hook = paused_ ? onPause_ : onResume_;
    if (hook)
        hook();
}

bool Application::HandlePlatformEvent(const void* sdlEvent) {
    const auto& event = *static_cast<const SDL_Event*>(sdlEvent);
    if (eventListener_)
        eventListener_(sdlEvent);
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            return false;
        case SDL_APP_WILLENTERBACKGROUND:
        // Both background events may arrive; the second finds the flag set and UpdatePause does
        // nothing.
        case SDL_APP_DIDENTERBACKGROUND:
            inBackground_ = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            inBackground_ = false;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return false;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateDrawableSize();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focusLost_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focusLost_ = false;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    UpdatePause();
    return true;
}

bool Application::PumpWindowEvents() {
    // Limits the DriverAllocations scope to the poll, so listeners and hooks run outside it.
    const auto poll = [](SDL_Event& event) {
        const DriverAllocations driver;
        return SDL_PollEvent(&event) != 0;
    };
    SDL_Event event;
    bool keepGoing = true;
    // The queue is drained even after a quit event: the handler stands left of the &&, so it still
    // runs, and one false answer sticks.
    while (poll(event))
        keepGoing = HandlePlatformEvent(&event) && keepGoing;
    return keepGoing;
}

void Application::MaybeTakeScreenshot(const World& world) {
    // The small tolerance accepts a game time that rounding left just short of the mark.
    if (screenshotDone_ || options_.screenshotPath.empty() ||
        world.GetTime().time + 1e-9 < options_.screenshotAtSeconds)
        return;
    // Set before the read, so a failure is not retried and logged again on the next frame.
    screenshotDone_ = true;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    if (!renderer_->ReadPixels(pixels, width, height)) {
        Log::Warning("No screenshot: headless runs draw nothing.");
        return;
    }
    SavePng(options_.screenshotPath, pixels, width, height);
}

// Answers true once the asked number of frames is measured, which ends the run. The draw counts
// are those of the last frame, so this has to follow RunOneFrame directly.
bool Application::FinishBenchFrame(double frameMs, double gameTime) {
    if (!bench_ || gameTime < options_.benchAfterSeconds)
        return false;
    bench_->frameMs.push_back(frameMs);
    bench_->drawCalls += renderSystem_->LastFrameDrawCalls();
    bench_->triangles += renderSystem_->LastFrameTriangles();
    const std::size_t count = bench_->frameMs.size();
    if (count < static_cast<std::size_t>(options_.benchFrames))
        return false;
    std::vector<double> sorted = bench_->frameMs;
    std::sort(sorted.begin(), sorted.end());
    // Averages per frame, rounded: 304 draw calls over 3 frames print as 101.
    const long drawCalls = std::lround(static_cast<double>(bench_->drawCalls) / count);
    const long triangles = std::lround(static_cast<double>(bench_->triangles) / count);
    std::printf("frames %zu p50 %.2f ms p90 %.2f ms p99 %.2f ms draw calls %ld triangles %ld\n",
                count, Percentile(sorted, 0.5), Percentile(sorted, 0.9), Percentile(sorted, 0.99),
                drawCalls, triangles);
    std::fflush(stdout);
    return true;
}

void Application::RunOneFrame(World& world, float realSeconds) {
    if (options_.headless) {
        world.RunFrame(options_.frameDt, realSeconds);
        MaybeTakeScreenshot(world);
        return;
    }
    // A long stall (a debugger break, a dragged window) must not turn into a
    // burst of physics steps.
    world.RunFrame(std::min(realSeconds, 0.1f), realSeconds);
    // The back buffer holds this frame until the swap.
    MaybeTakeScreenshot(world);
    {
        const DriverAllocations driver;
        SDL_GL_SwapWindow(window_->handle);
    }
    // Gives the processor a rest when the swap does not wait. Benchmarks skip it because the delay
    // would count as frame time.
    if (!window_->vsync && options_.benchFrames <= 0)
        SDL_Delay(1);
}

// Whatever ends the loop, control reaches the cleanup below it. quitRequested_ is not cleared
// here, so a quit asked for before the call gives zero frames.
long Application::Run(World& world, const std::function<bool()>& keepRunning) {
    if (!renderSystem_ && !Open())
        return 0;
    long frames = 0;
    currentWorld_ = &world;
    world.AddSystem(*renderSystem_);
    // The pause may have begun before this world was current, so its scale is saved and stopped
    // here.
    if (paused_) {
        timeScaleBeforePause_ = world.GetTime().timeScale;
        world.GetTime().timeScale = 0;
    }
    auto last = Clock::now();
    const auto limitReached = [&] {
        return options_.maxSeconds > 0 && world.GetTime().time >= options_.maxSeconds - 1e-9;
    };
    // keepRunning is asked last, and not at all once a quit or the time limit has ended the run.
    while (!quitRequested_ && !limitReached() && keepRunning()) {
        const auto frameStart = Clock::now();
        // Start to start, so it includes the previous frame's swap and sleep; frameMs below covers
        // this pass alone.
        const float real = std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
        if (!options_.headless && !PumpWindowEvents())
            break;
        RunOneFrame(world, real);
        ++frames;
        const double frameMs =
            std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
        if (FinishBenchFrame(frameMs, world.GetTime().time))
            break;
    }
    world.RemoveSystem(*renderSystem_);
    // A pause belongs to the run: the world leaves with its own time scale.
    if (paused_)
        world.GetTime().timeScale = timeScaleBeforePause_;
    // Later focus events must not reach a world that may be gone by then.
    currentWorld_ = nullptr;
    return frames;
}

}  // namespace Engine
