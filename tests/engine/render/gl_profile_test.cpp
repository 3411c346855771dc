// The phone's render path on the desktop: the same frame drawn on an OpenGL
// 3.3 core context and on an OpenGL ES 3.0 context (SDL's offscreen driver
// gives both through Mesa) must look the same, the debugger's ImGui window
// included, and the ES frame must raise no GL error, which a call or format
// outside OpenGL ES 3.0 would.

#include "support/StreetScene.h"
#include "support/TestWorld.h"

#include "engine/core/UIScreen.h"
#include "engine/platform/Application.h"
#include "engine/platform/ImGuiLayer.h"
#include "engine/platform/Paths.h"
#include "engine/render/Register.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui/imgui.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using Engine::Application;
using Engine::ApplicationOptions;
using Engine::Color;
using Engine::GlProfile;
using Engine::RgbaImage;

// Where the frame puts its parts, in window pixels from the top left.
constexpr int kDebuggerLeft = 20, kDebuggerTop = 20, kDebuggerSize = 160;
constexpr int kQuadLeft = 360, kQuadTop = 40, kQuadSize = 120;
constexpr int kFrames = 3;

// A frame as the window showed it, and what went wrong while drawing it.
struct DrawnFrame {
    GlProfile profile = GlProfile::Core;
    std::string rendererName;
    RgbaImage image;
    std::vector<GLenum> glErrors;
};

// The mean of the channel differences, as a share of full scale.
double MeanDifference(const RgbaImage& a, const RgbaImage& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        if (i % 4 != 3)
            sum += std::abs(static_cast<int>(a.pixels[i]) - static_cast<int>(b.pixels[i]));
    return sum / (static_cast<double>(a.pixels.size()) * 0.75 * 255.0);
}

Color PixelAt(const RgbaImage& image, int x, int y) {
    const std::uint8_t* p =
        image.pixels.data() + static_cast<std::ptrdiff_t>(y * image.width + x) * 4;
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1};
}

class GlProfileTest : public Test::WorldFixture {
protected:
    GlProfileTest() {
        Engine::RegisterRenderComponents();
        Engine::RenderSettings::Reset();
        Engine::Paths::SetContentRoot(ZIDI_TEST_CONTENT_DIR);
        ::Test::BuildStreetScene();
    }
    ~GlProfileTest() override {
        Engine::UIScreen::ResetSize();
        Engine::RenderSettings::Reset();
    }

    // A textured quad in the UI pass: a red and green checker of a texture
    // the renderer makes from pixels.
    static void DrawUIQuad(Engine::Renderer& renderer, std::uint32_t texture, float height) {
        const float left = kQuadLeft, right = kQuadLeft + kQuadSize;
        const float top = height - kQuadTop, bottom = height - kQuadTop - kQuadSize;
        const Color white = Color::White();
        Engine::UIDrawCommand command;
        command.textureId = texture;
        command.vertices = {{{left, bottom}, {0, 1}, white}, {{right, bottom}, {1, 1}, white},
                            {{right, top}, {1, 0}, white},   {{left, bottom}, {0, 1}, white},
                            {{right, top}, {1, 0}, white},   {{left, top}, {0, 0}, white}};
        renderer.DrawUI(std::span(&command, 1));
    }

    static void DrawDebuggerWindow() {
        ImGui::SetNextWindowPos({kDebuggerLeft, kDebuggerTop}, ImGuiCond_Always);
        ImGui::SetNextWindowSize({kDebuggerSize, kDebuggerSize}, ImGuiCond_Always);
        ImGui::Begin("Debugger");
        ImGui::Text("Frame drawn on both contexts");
        ImGui::End();
    }

    // The last of a few frames of the scene, the UI quad and the debugger
    // window on a window of `profile`; none when no GL window can be made.
    std::optional<DrawnFrame> DrawFrame(GlProfile profile) {
        ApplicationOptions options;
        options.glProfile = profile;
        Application app(options);
        if (!app.Open())
            return std::nullopt;
        DrawnFrame frame;
        frame.profile = app.ContextProfile();
        frame.rendererName = app.GetRenderer()->Name();
        const std::uint8_t checker[] = {255, 0,   0, 255, 0,   255, 0, 255,
                                        0,   255, 0, 255, 255, 0,   0, 255};
        const std::uint32_t texture = app.GetRenderer()->CreateTexture(2, 2, checker);
        const float height = app.DrawableSize().y;
        app.GetRenderSystem()->SetUIDrawHook(
            [&](Engine::Renderer& renderer) { DrawUIQuad(renderer, texture, height); });
        std::unique_ptr<Engine::ImGuiLayer> debugger = Engine::ImGuiLayer::Create(app);
        EXPECT_NE(debugger, nullptr);
        int drawn = 0;
        app.GetRenderSystem()->SetOverlayDrawHook([&](Engine::Renderer& renderer) {
            if (debugger)
                debugger->Frame(DrawDebuggerWindow);
            for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
                frame.glErrors.push_back(error);
            if (++drawn == kFrames)
                renderer.ReadPixels(frame.image.pixels, frame.image.width, frame.image.height);
        });
        int left = kFrames;
        app.Run(world(), [&] { return left-- > 0; });
        app.GetRenderSystem()->SetOverlayDrawHook({});
        debugger.reset();  // while its context is current
        app.GetRenderer()->DestroyTexture(texture);
        return frame;
    }
};

TEST_F(GlProfileTest, EsContextDrawsTheFrameTheCoreContextDraws) {
    const std::optional<DrawnFrame> core = DrawFrame(GlProfile::Core);
    if (!core)
        GTEST_SKIP() << "No OpenGL window can be made here (SDL video driver '"
                     << (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none")
                     << "').";
    const std::optional<DrawnFrame> es = DrawFrame(GlProfile::Es);
    ASSERT_TRUE(es.has_value());
    if (es->profile != GlProfile::Es)
        GTEST_SKIP() << "This machine gives no OpenGL ES 3.0 context.";
    EXPECT_EQ(core->profile, GlProfile::Core);
    EXPECT_STREQ(core->rendererName.c_str(), "OpenGL 3.3 core");
    EXPECT_STREQ(es->rendererName.c_str(), "OpenGL ES 3.0");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "OpenGL ES 3.0 shaders on OpenGL ES"))
        << "the run says which context it got";
    EXPECT_TRUE(core->glErrors.empty()) << "first error " << core->glErrors.front();
    EXPECT_TRUE(es->glErrors.empty()) << "first error " << es->glErrors.front();

    ASSERT_EQ(core->image.pixels.size(), es->image.pixels.size());
    ASSERT_FALSE(core->image.pixels.empty());
    EXPECT_LE(MeanDifference(core->image, es->image), 0.02);

    // Each frame holds its parts, so that two equal blanks can not pass.
    for (const DrawnFrame* frame : {&*core, &*es}) {
        const RgbaImage& image = frame->image;
        const Color debugger =
            PixelAt(image, kDebuggerLeft + kDebuggerSize / 2, kDebuggerTop + kDebuggerSize - 10);
        EXPECT_LT(debugger.r + debugger.g + debugger.b, 0.5f)
            << frame->rendererName << ": ImGui's dark window background";
        const Color quad = PixelAt(image, kQuadLeft + kQuadSize / 4, kQuadTop + kQuadSize / 4);
        EXPECT_GT(quad.r, 0.9f) << frame->rendererName << ": the checker's top-left cell";
        EXPECT_LT(quad.g, 0.1f) << frame->rendererName;
        const Color road = PixelAt(image, image.width / 2, image.height - 20);
        const Color sky = PixelAt(image, image.width / 2, 5);
        EXPECT_GT(std::abs(road.r - sky.r) + std::abs(road.g - sky.g) + std::abs(road.b - sky.b),
                  0.3f)
            << frame->rendererName << ": the road is drawn";
    }
}

}  // namespace
