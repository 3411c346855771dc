// Opens a real window with an OpenGL context (the tests run with SDL's
// offscreen video driver) and checks what reaches the pixels.

#include "support/TestWorld.h"

#include "engine/core/UIScreen.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Register.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <regex>

namespace {

using Engine::Application;
using Engine::ApplicationOptions;
using Engine::Color;

struct Pixel {
    int r = 0, g = 0, b = 0;
};

// A screenshot read back with the engine's own PNG reader.
class Png {
public:
    // A missing file is told apart from one that fails to decode. Either way image_ stays empty
    // and Error() says why.
    explicit Png(const std::string& path) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            error_ = "no file";
            return;
        }
        image_ = Engine::DecodePng(::Test::ReadFile(path), error_);
    }
    bool Loaded() const { return image_.has_value(); }
    const std::string& Error() const { return error_; }
    // Width(), Height() and At() read through the optional without a check, so a test has to
    // assert Loaded() before calling them.
    int Width() const { return image_->width; }
    int Height() const { return image_->height; }
    // From the top-left corner, as image files store rows.
    Pixel At(int x, int y) const {
        // Four bytes per pixel, rows packed without padding: in an image 540 wide, pixel (5, 5)
        // starts at byte (5 * 540 + 5) * 4 = 10820. Alpha is dropped and the coordinates are not
        // range-checked.
        const std::uint8_t* p =
            image_->pixels.data() + static_cast<std::ptrdiff_t>(y * image_->width + x) * 4;
        return {p[0], p[1], p[2]};
    }

private:
    std::optional<Engine::RgbaImage> image_;
    std::string error_;
};

class RenderWindowTest : public Test::WorldFixture {
protected:
    // Render settings are shared by the whole process, so they are reset both before and after a
    // test. Otherwise the fog set in the demo scene test would reach the tests that run later.
    RenderWindowTest() {
        Engine::RegisterRenderComponents();
        Engine::RenderSettings::Reset();
    }
    ~RenderWindowTest() override {
        Engine::UIScreen::ResetSize();
        Engine::RenderSettings::Reset();
    }

    // A windowed application, or none when this machine can make no GL window.
    std::unique_ptr<Application> OpenWindow(ApplicationOptions options) {
        // Set here whatever the caller passed. The options come by value, so the move below leaves
        // the caller's screenshotPath readable after the run.
        options.headless = false;
        auto app = std::make_unique<Application>(std::move(options));
        if (!app->Open())
            return nullptr;
        return app;
    }

    Engine::Camera& MakeCamera(Color background) {
        Engine::GameObject& object = Engine::GameObject::Create("Main Camera");
        object.SetTag(Engine::Camera::kMainCameraTag);
        auto& camera = object.AddComponent<Engine::Camera>();
        camera.SetBackgroundColor(background);
        return camera;
    }

    ::Test::TempDir temp;
};

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave only the helper, and the test would go on without a window. It expands to several
// statements, so it cannot be the body of an unbraced if.
#define OPEN_OR_SKIP(app, options)                                                              \
    auto app = OpenWindow(options); /* NOLINT(bugprone-macro-parentheses): a name to declare */ \
    if (!(app))                                                                                 \
        GTEST_SKIP() << "No OpenGL window can be made here (SDL video driver '"                 \
                     << (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none")    \
                     << "').";

// Runs `frames` frames of the application on the test's world.
long RunFor(Application& app, Engine::World& world, int frames) {
    // The predicate says yes `frames` times and then no: with 2 it sees 2, 1, 0 and answers true,
    // true, false. Capturing the local by reference is fine because Run() returns before it goes
    // out of scope.
    int left = frames;
    return app.Run(world, [&] { return left-- > 0; });
}

TEST_F(RenderWindowTest, DrawsAColouredBoxIntoTheScreenshot) {
    ApplicationOptions options;
    options.screenshotPath = temp.File("box.png");
    // Due at once, since the run below lasts a single frame and a later time would leave no file
    // to load.
    options.screenshotAtSeconds = 0;
    OPEN_OR_SKIP(app, options);
    EXPECT_EQ(Engine::UIScreen::Size(), app->DrawableSize()) << "the UI lays out for the window";
    // Blue background and red box share no colour channel, so one pixel is enough to tell which of
    // the two was drawn there.
    MakeCamera({0, 0, 1, 1});
    Engine::GameObject& box = Engine::GameObject::Create("Box");
    box.GetTransform().SetPosition({0, 0, 4});
    box.GetTransform().SetEulerAngles({20, 30, 0});
    auto& renderer = box.AddComponent<Engine::MeshRenderer>();
    renderer.SetMeshName("box");
    renderer.GetMaterial().SetColor({1, 0, 0, 1});
    ASSERT_EQ(RunFor(*app, world(), 1), 1);

    const Png png(options.screenshotPath);
    ASSERT_TRUE(png.Loaded()) << png.Error();
    EXPECT_EQ(png.Width(), 540);
    EXPECT_EQ(png.Height(), 960);
    const Pixel corner = png.At(5, 5);
    EXPECT_EQ(corner.r, 0);
    EXPECT_EQ(corner.b, 255) << "the camera's background";
    // The box's faces: red, shaded by the ambient and the missing sun, never blue.
    const Pixel centre = png.At(270, 480);
    // Shading decides how bright the red is, hence only a lower bound. Green and blue are exact
    // because the material has none of either to shade.
    EXPECT_GT(centre.r, 60);
    EXPECT_EQ(centre.g, 0);
    EXPECT_EQ(centre.b, 0);
}

TEST_F(RenderWindowTest, DemoSceneDrawsMoreThanTheClearColour) {
    ApplicationOptions options;
    options.screenshotPath = temp.File("demo.png");
    // The ten frames run below have to get past this time, or no screenshot is written.
    options.screenshotAtSeconds = 0.05;
    OPEN_OR_SKIP(app, options);
    const std::string text =
        ::Test::ReadFile(ZIDI_TEST_SOURCE_DIR "/engine/render/fixtures/demo.scene");
    std::string error;
    ASSERT_NE(Engine::LoadSceneDocument(text, "demo.scene", &error), nullptr) << error;
    Engine::RenderSettings::SetFog(true);
    Engine::RenderSettings::SetFogColor({0.53f, 0.81f, 0.92f, 1});
    Engine::RenderSettings::SetFogDensity(0.01f);
    RunFor(*app, world(), 10);
    const auto* system = app->GetRenderSystem();
    // Together the two bounds accept 4 to 11 draw calls, counted in the last frame only.
    EXPECT_GT(system->LastFrameDrawCalls(), 3);
    EXPECT_LT(system->LastFrameDrawCalls(), 12) << "hundreds of meshes, a few instanced batches";

    const Png png(options.screenshotPath);
    ASSERT_TRUE(png.Loaded()) << png.Error();
    // The top left corner stands for the sky, and the samples below are compared with it.
    const Pixel sky = png.At(2, 2);
    int differing = 0;
    for (int y = 0; y < png.Height(); y += 8)
        for (int x = 0; x < png.Width(); x += 8) {
            const Pixel p = png.At(x, y);
            // The sum is compared first, so each sample adds 0 or 1. Channel differences of 10, 10
            // and 10 make 30 and do not count; 31 does.
            differing += std::abs(p.r - sky.r) + std::abs(p.g - sky.g) + std::abs(p.b - sky.b) > 30;
        }
    // At 540 by 960 this asks for more than 67 * 120 / 4 = 2010 differing samples, about a quarter
    // of those taken.
    EXPECT_GT(differing, (png.Width() / 8) * (png.Height() / 8) / 4)
        << "the track fills the lower screen";
}

SDL_Event WindowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(id);
    return event;
}

SDL_Event AppEvent(SDL_EventType type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

// Lost focus and being in the background are two separate reasons to pause, and game time runs
// only while neither holds. The steps overlap them to show that ending one does not lift the
// other.
TEST_F(RenderWindowTest, FocusLossAndBackgroundStopGameTimeUntilReturn) {
    OPEN_OR_SKIP(app, ApplicationOptions{});
    int pauses = 0, resumes = 0, eventsSeen = 0;
    app->SetOnPause([&] { ++pauses; });
    app->SetOnResume([&] { ++resumes; });
    app->SetPlatformEventListener([&](const void*) { ++eventsSeen; });
    // Each step: the event pushed before a frame, and whether game time runs after it.
    const struct {
        SDL_Event event;
        bool running;
    } steps[] = {
        {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), false},
        {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), true},
        {AppEvent(SDL_APP_DIDENTERBACKGROUND), false},
        {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), false},
        {AppEvent(SDL_APP_DIDENTERFOREGROUND), false},  // still without focus
        {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), true},
    };
    // Neither 0 nor 1, so a resume that simply wrote 1 instead of the saved scale would fail the
    // last check.
    world().GetTime().timeScale = 0.5f;
    for (const auto& step : steps) {
        SDL_Event event = step.event;
        SDL_PushEvent(&event);
        // This frame takes in the event. The clock is read only afterwards, so the two frames that
        // follow show the settled state.
        RunFor(*app, world(), 1);
        const double before = world().GetTime().time;
        RunFor(*app, world(), 2);
        EXPECT_EQ(world().GetTime().time > before, step.running)
            << "after event " << step.event.type;
        EXPECT_EQ(app->IsPaused(), !step.running);
    }
    // Five events but two pauses: losing focus while already in the background adds none, and
    // coming to the foreground without focus resumes nothing.
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(resumes, 2);
    EXPECT_EQ(world().GetTime().timeScale, 0.5f) << "the game's own time scale comes back";
    // At least, not exactly: SDL may queue events of its own for a real window besides those
    // pushed here.
    EXPECT_GE(eventsSeen, 6) << "the listener sees every event first";
}

TEST_F(RenderWindowTest, WindowCloseEndsTheRun) {
    OPEN_OR_SKIP(app, ApplicationOptions{});
    SDL_Event close = WindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_PushEvent(&close);
    // The predicate never ends the run, so only the close event can, and it must do so before a
    // frame is counted.
    EXPECT_EQ(app->Run(world(), [] { return true; }), 0);
}

TEST(HeadlessApplication, NeverPausesAndBenchmarksFrames) {
    ::Test::LogCapture log;
    Engine::World world;
    ApplicationOptions options;
    options.headless = true;
    options.benchFrames = 5;
    options.screenshotPath = "unused.png";
    Application app(options);
    ASSERT_TRUE(app.Open());
    int pauses = 0;
    app.SetOnPause([&] { ++pauses; });
    // The same kinds of event that pause a windowed application, handed over directly instead of
    // through SDL's queue. They are accepted but pause nothing.
    for (SDL_Event event :
         {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), AppEvent(SDL_APP_DIDENTERBACKGROUND)})
        EXPECT_TRUE(app.HandlePlatformEvent(&event));
    EXPECT_FALSE(app.IsPaused());
    EXPECT_EQ(pauses, 0);

    testing::internal::CaptureStdout();
    const long frames = app.Run(world, [] { return true; });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(frames, 5) << "the benchmark ends the run";
    EXPECT_TRUE(std::regex_search(
        out,
        std::regex(
            R"(^frames 5 p50 [0-9.]+ ms p90 [0-9.]+ ms p99 [0-9.]+ ms draw calls 0 triangles 0\n$)")))
        << out;
    // Five frames of 1/60 s come to about 0.083 s, just over the bound.
    EXPECT_GT(world.GetTime().time, 0.08) << "game time ran at the headless frame length";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "No screenshot"));
}

}  // namespace
