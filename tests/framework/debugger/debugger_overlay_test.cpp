// The debugger drawn with Dear ImGui over a real window (the tests run with
// SDL's offscreen video driver); headless runs make no ImGui at all.

#include "support/TestWorld.h"

#include "engine/core/UIScreen.h"
#include "engine/platform/Application.h"
#include "engine/platform/ImGuiLayer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "framework/debugger/DebuggerComponent.h"
#include "framework/debugger/DebuggerGui.h"
#include "framework/debugger/DebuggerOverlay.h"
#include "framework/debugger/ScriptedDebuggerGui.h"

#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Uses every widget, nested, so that an unbalanced scope would trip ImGui.
class EveryWidgetPage final : public Framework::DebuggerWindow {
public:
    // The scroll scope lasts to the end of the function, while the row closes at the inner brace,
    // so the graph sits below the row but still inside the scroll view.
    void OnDraw(Framework::DebuggerGui& gui) override {
        const Framework::ScrollViewScope scroll(gui, scrollPosition);
        gui.Label("<b>Every Widget</b>");
        gui.Label("plain");
        gui.ColoredLabel("coloured", {1, 0, 0});
        {
            const Framework::HorizontalScope row(gui, true);
            gui.Button("One", 30);
            gui.Button("Two", 30);
            // Toggle returns the new state and keeps none itself, so the page has to store the
            // result and pass it back in on the next draw.
            on = gui.Toggle("On", on);
        }
        const float values[] = {1, 3, 2};
        gui.Graph("Values", values, 4);
        // Counted last, so only a pass that got through every widget is counted.
        ++draws;
    }
    Engine::Vec2 scrollPosition;
    bool on = false;
    int draws = 0;
};

// Holds the application and the layer built on it. Both stay empty in a test that never calls
// OpenWindow, and the destructor copes with that.
class DebuggerOverlayTest : public ::Test::WorldFixture {
protected:
    // The layer goes before the application it was created from. The screen size is reset last,
    // after both, because it is reached statically and would otherwise outlive this fixture.
    ~DebuggerOverlayTest() override {
        layer.reset();
        app.reset();
        Engine::UIScreen::ResetSize();
    }

    // A windowed application with the debugger UI, or none where this
    // machine can make no GL window.
    bool OpenWindow() {
        // Returns false both when the window cannot open and when no layer can be made; the caller
        // then skips its test. The layer needs an opened application, hence the order.
        Engine::ApplicationOptions options;
        options.windowWidth = 320;
        options.windowHeight = 480;
        app = std::make_unique<Engine::Application>(options);
        if (!app->Open())
            return false;
        layer = Engine::ImGuiLayer::Create(*app);
        return layer != nullptr;
    }

    // The overlay hook runs inside Render, so one call draws the debugger once if it is shown. The
    // pixels come back after the overlay has been drawn, four bytes to each.
    std::vector<std::uint8_t> RenderFrame() {
        app->GetRenderSystem()->Render();
        std::vector<std::uint8_t> pixels;
        int width = 0, height = 0;
        app->GetRenderer()->ReadPixels(pixels, width, height);
        return pixels;
    }

    std::unique_ptr<Engine::Application> app;
    std::unique_ptr<Engine::ImGuiLayer> layer;
};

// Open succeeds without a window, so the null layer comes from the headless option and not from a
// failed start.
TEST_F(DebuggerOverlayTest, HeadlessRunsMakeNoImGui) {
    Engine::ApplicationOptions options;
    options.headless = true;
    Engine::Application headless(options);
    ASSERT_TRUE(headless.Open());
    EXPECT_EQ(Engine::ImGuiLayer::Create(headless), nullptr);
}

TEST_F(DebuggerOverlayTest, TheShownDebuggerIsDrawnOverTheFrame) {
    if (!OpenWindow())
        GTEST_SKIP() << "no OpenGL window on this machine";
    EXPECT_EQ(Engine::ImGuiLayer::Create(*app), nullptr) << "one ImGui context per process";

    auto& debugger =
        Engine::GameObject::Create("Debugger").AddComponent<Framework::DebuggerComponent>();
    auto page = std::make_unique<EveryWidgetPage>();
    // The debugger takes ownership of the page, so this plain pointer is kept to read the draw
    // count. It is valid only while the page stays registered.
    EveryWidgetPage* const pageView = page.get();
    // Registered before the first frame, the page comes ahead of the built-in ones and becomes the
    // selected window, so it is the one drawn when the debugger is shown.
    ASSERT_TRUE(debugger.RegisterDebuggerWindow("Test/Every Widget", std::move(page)));
    RunFrames(1);  // the debugger starts and adds its own pages
    app->GetRenderSystem()->SetOverlayDrawHook([&](Engine::Renderer&) {
        layer->Frame([&] { Framework::DrawDebuggerOverlay(debugger); });
    });

    // The hook is already set here, so this frame differs from the later ones only in whether the
    // debugger is shown.
    const std::vector<std::uint8_t> hidden = RenderFrame();
    EXPECT_EQ(pageView->draws, 0);
    debugger.SetActiveWindow(true);
    // The pixels of the first shown frame are dropped and the second one is compared. The count of
    // two proves that both frames drew the page.
    RenderFrame();
    const std::vector<std::uint8_t> shown = RenderFrame();
    EXPECT_EQ(pageView->draws, 2);
    ASSERT_EQ(hidden.size(), shown.size());
    // Counts pixels whose first or second byte differs, adding 0 or 1 for each. The limit is a
    // tenth of all pixels: a 320 by 480 frame has 614400 bytes, so more than 15360 pixels must
    // have changed.
    std::size_t changed = 0;
    for (std::size_t i = 0; i < shown.size(); i += 4)
        changed += shown[i] != hidden[i] || shown[i + 1] != hidden[i + 1];
    EXPECT_GT(changed, shown.size() / 4 / 10) << "the debugger window covers part of the frame";

    // Each built-in page draws through ImGui without tripping its checks.
    for (const auto path : {Framework::DebuggerComponent::kConsoleWindowPath,
                            Framework::DebuggerComponent::kProfilerWindowPath}) {
        ASSERT_TRUE(debugger.SelectDebuggerWindow(path));
        RunFrames(1);
        RenderFrame();
    }
    // The hook refers to locals of this test, while the application lives until the fixture is
    // destroyed, so it has to be removed here.
    app->GetRenderSystem()->SetOverlayDrawHook({});
}

TEST_F(DebuggerOverlayTest, APressOnTheJustOpenedWindowNeverReachesTheGame) {
    if (!OpenWindow())
        GTEST_SKIP() << "no OpenGL window on this machine";
    auto& debugger =
        Engine::GameObject::Create("Debugger").AddComponent<Framework::DebuggerComponent>();
    RunFrames(1);
    app->GetRenderSystem()->SetOverlayDrawHook([&](Engine::Renderer&) {
        layer->Frame([&] { Framework::DrawDebuggerOverlay(debugger); });
    });
    // Sends a press and its release at one spot with no frame between them. Both must get the same
    // answer, and no button stays held to influence the next call.
    const auto press = [&](int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        const bool taken = layer->ProcessEvent(&event);
        event.type = SDL_MOUSEBUTTONUP;
        EXPECT_EQ(layer->ProcessEvent(&event), taken) << "the release follows the press";
        return taken;
    };

    // The layer judges a press by the windows of the last drawn frame, so each change of
    // visibility in this test is followed by a frame before the next press.
    RenderFrame();
    EXPECT_FALSE(press(160, 100)) << "no debugger window is shown yet";
    debugger.SetActiveWindow(true);
    // The first frame that shows the window; ImGui has not yet seen the
    // pointer over it, the press is judged where it lands.
    RenderFrame();
    EXPECT_TRUE(press(160, 100)) << "on the window, which covers the top half";
    // The window is 480 high, so y = 400 is well below its middle at 240.
    EXPECT_FALSE(press(160, 400)) << "below it, where ImGui's unused default window would be";
    debugger.SetActiveWindow(false);
    RenderFrame();
    EXPECT_FALSE(press(160, 100)) << "the window is closed";
    app->GetRenderSystem()->SetOverlayDrawHook({});
}

}  // namespace
