// Drawing the UI: the commands the UI renderer builds (headless), the fonts
// it finds, and text that reaches the pixels of a real window.

#include "support/TestWorld.h"

#include "engine/core/UIScreen.h"
#include "engine/platform/Application.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Register.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRenderer.h"
#include "engine/ui/UISnapshot.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using Engine::Color;
using Engine::FillMethod;
using Engine::GameObject;
using Engine::UIDrawCommand;
using Engine::Vec2;

// Provides a canvas world at 1080x1920, the scaler's reference size, so canvas units equal pixels
// and vertex positions can be compared directly with the rects passed to MakeGraphic.
class UIDrawTest : public Test::WorldFixture {
protected:
    UIDrawTest() {
        Engine::RegisterUIComponents();
        Engine::Paths::SetContentRoot(ZIDI_TEST_CONTENT_DIR);
        Engine::UIScreen::SetSize({1080, 1920});
        renderer.SetRecordViews(true);
    }
    // The screen size is static state, so an override left in place would reach tests that run
    // later.
    ~UIDrawTest() override { Engine::UIScreen::ResetSize(); }

    GameObject& MakeCanvas(const std::string& name, int sortingOrder) {
        GameObject& root = GameObject::Create(name);
        root.AddComponent<Engine::Canvas>().SetSortingOrder(sortingOrder);
        root.AddComponent<Engine::CanvasScaler>();
        root.AddComponent<Engine::RectTransform>();
        return root;
    }

    // With both anchors and the pivot at zero, rect is measured from the parent's lower left
    // corner with y pointing up: {100, 100, 200, 200} spans 100 to 300 on both axes.
    template <class T>
    T& MakeGraphic(const std::string& name, GameObject& parent, Engine::Rect rect) {
        GameObject& object = GameObject::Create(name, &parent.GetTransform());
        auto& rt = object.AddComponent<Engine::RectTransform>();
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
        rt.SetPivot({0, 0});
        rt.SetAnchoredPosition({rect.x, rect.y});
        rt.SetSizeDelta({rect.width, rect.height});
        return object.AddComponent<T>();
    }

    // Takes a new snapshot on every call, so changes made to components since the last call show
    // up in the commands.
    std::vector<UIDrawCommand> Build() {
        return ui.BuildCommands(Engine::UISnapshot::Take(world()));
    }

    Engine::NullRenderer renderer;
    // Must stay declared after renderer: members are built in order and destroyed in reverse, so
    // the reference it is given is valid for its whole life.
    Engine::UIRenderer ui{renderer};
};

// Adds up half the absolute cross product of each vertex triple, so winding does not matter, but
// overlapping triangles count twice. A 200 by 200 quad yields two times 20000. Writing i + 2 <
// size() also keeps an empty list from wrapping the unsigned subtraction.
float TriangleArea(const UIDrawCommand& command) {
    float area = 0;
    for (std::size_t i = 0; i + 2 < command.vertices.size(); i += 3) {
        const Vec2 a = command.vertices[i].position, b = command.vertices[i + 1].position,
                   c = command.vertices[i + 2].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

TEST_F(UIDrawTest, GraphicsAreDrawnBySortingOrderWithTheirFadedColour) {
    // Created first but sorted last, so creation order alone would put the two images the wrong
    // way round.
    GameObject& top = MakeCanvas("Top", 20);
    GameObject& bottom = MakeCanvas("Bottom", 10);
    top.AddComponent<Engine::FadeGroup>().SetAlpha(0.5f);
    MakeGraphic<Engine::Image>("Blue", top, {0, 0, 100, 100}).SetColor({0, 0, 1, 0.8f});
    MakeGraphic<Engine::Image>("Red", bottom, {0, 0, 100, 100}).SetColor({1, 0, 0, 1});
    MakeGraphic<Engine::Image>("Hidden", bottom, {0, 0, 100, 100}).SetColor({0, 1, 0, 0});

    const auto commands = Build();
    ASSERT_EQ(commands.size(), 1u) << "plain quads share one draw";
    const auto& v = commands[0].vertices;
    // Two quads of six vertices each: 0 to 5 are red, 6 to 11 are blue. The fully transparent
    // image would have made it 18.
    ASSERT_EQ(v.size(), 12u) << "the clear image is left out";
    EXPECT_EQ(v[0].color, (Color{1, 0, 0, 1})) << "the lower sorting order first";
    EXPECT_EQ(v[6].color.b, 1.f);
    // 0.8 * 0.5 = 0.4, while the blue channel above stays at 1, so fading changes alpha and does
    // not darken the colour.
    EXPECT_NEAR(v[6].color.a, 0.4f, 1e-6f) << "tint alpha times the group's";
}

TEST_F(UIDrawTest, FilledImagesShowTheirFillAmount) {
    GameObject& canvas = MakeCanvas("Canvas", 0);
    auto& image = MakeGraphic<Engine::Image>("Fill", canvas, {100, 100, 200, 200});
    image.SetType(Engine::ImageType::Filled);
    // For radial fills the shown area matches the amount only at symmetric angles, which is why
    // the amounts are multiples of 45 degrees around the pivot. A Radial360 amount of 0.1 would
    // sweep 36 degrees and show about 3633 of 40000 square pixels, not 4000.
    const struct Case {
        FillMethod method;
        int origin;
        float amount;
        float area;  // the fraction of the rect that shows
        // Horizontal extent of the visible part. It separates cases of equal area, such as a
        // quarter filled from the left (100 to 150) and from the right (250 to 300).
        float minX, maxX;
    } cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, 0.25f, 100, 150},
        {FillMethod::Horizontal, 1, 0.25f, 0.25f, 250, 300},
        {FillMethod::Vertical, 1, 0.6f, 0.6f, 100, 300},
        {FillMethod::Radial360, 0, 0.125f, 0.125f, 100, 200},
        {FillMethod::Radial360, 0, 0.5f, 0.5f, 100, 200},
        {FillMethod::Radial360, 2, 0.75f, 0.75f, 100, 300},
        {FillMethod::Radial180, 0, 0.5f, 0.5f, 100, 200},
        {FillMethod::Radial90, 0, 0.5f, 0.5f, 100, 300},
        {FillMethod::Radial90, 0, 1.f, 1.f, 100, 300},
    };
    // One image serves all cases, so method, origin and amount are each set every time and nothing
    // carries over.
    for (const Case& c : cases) {
        image.SetFillMethod(c.method);
        image.SetFillOrigin(c.origin);
        image.SetFillAmount(c.amount);
        const auto commands = Build();
        ASSERT_EQ(commands.size(), 1u);
        const std::string label = "method " + std::to_string(static_cast<int>(c.method)) +
                                  " origin " + std::to_string(c.origin) + " amount " +
                                  std::to_string(c.amount);
        // The rect is 200 by 200, so a quarter fill should come to 10000, give or take one square
        // pixel.
        EXPECT_NEAR(TriangleArea(commands[0]), c.area * 200 * 200, 1.f) << label;
        float minX = 1e9f, maxX = -1e9f;
        for (const auto& v : commands[0].vertices) {
            minX = std::min(minX, v.position.x);
            maxX = std::max(maxX, v.position.x);
        }
        EXPECT_NEAR(minX, c.minX, 1e-3f) << label;
        EXPECT_NEAR(maxX, c.maxX, 1e-3f) << label;
    }
    image.SetFillAmount(0);
    EXPECT_TRUE(Build().empty()) << "an empty fill draws nothing";
}

TEST_F(UIDrawTest, FontsComeFromTheFontAssetAndCoverChinese) {
    Engine::FontLibrary fonts;
    EXPECT_EQ(Engine::FontLibrary::FontAssetName(""), "Assets/GameMain/Fonts/Main SDF.font");
    EXPECT_EQ(Engine::FontLibrary::FontAssetName("Main SDF"),
              "Assets/GameMain/Fonts/Main SDF.font");
    // The asset name checks above need no font file, so they run before the chance to skip.
    if (!fonts.ProvidesGlyph("Main SDF", U'A'))
        GTEST_SKIP() << "no font file of the font asset is installed here";
    EXPECT_TRUE(fonts.ProvidesGlyph("Main SDF", U'中'));
    EXPECT_TRUE(fonts.ProvidesGlyph("Main SDF", U'你'));

    // The 0 is the wrap width and turns wrapping off, unlike the 150 passed further down.
    const auto one = fonts.Render("Main SDF", 40, "Level 1", 0, Engine::TextAlignment::UpperLeft);
    const auto two =
        fonts.Render("Main SDF", 40, "第一关\n第二行", 0, Engine::TextAlignment::UpperLeft);
    ASSERT_TRUE(one && two);
    EXPECT_GT(one->width, one->height);
    // Asks for more than one and a half times the height instead of double, which leaves room for
    // line spacing. Heights are compared as integers.
    EXPECT_GT(two->height, one->height * 3 / 2) << "a line break makes a second line";
    const auto wrapped = fonts.Render("Main SDF", 40, "one two three four five", 150,
                                      Engine::TextAlignment::UpperLeft);
    ASSERT_TRUE(wrapped);
    EXPECT_LE(wrapped->width, 150);

    // Drops earlier messages so that the count below covers just the two failing calls.
    log.Clear();
    EXPECT_FALSE(fonts.Render("Missing", 40, "x", 0, Engine::TextAlignment::UpperLeft));
    // A different string for the same font: the second failure must stay silent because the font
    // was already reported, not because the text was seen before.
    EXPECT_FALSE(fonts.Render("Missing", 40, "y", 0, Engine::TextAlignment::UpperLeft));
    EXPECT_EQ(log.Count("Can not find a font file for the font"), 1u) << "logged once";
    EXPECT_FALSE(fonts.Render("../../etc/passwd.ttf", 40, "x", 0, Engine::TextAlignment::UpperLeft))
        << "font files outside the content root are refused";
}

TEST_F(UIDrawTest, TextIsAlignedAndItsTexturesAreKeptWhileUsed) {
    if (!Engine::FontLibrary().ProvidesGlyph("Main SDF", U'A'))
        GTEST_SKIP() << "no font file of the font asset is installed here";
    GameObject& canvas = MakeCanvas("Canvas", 0);
    auto& label = MakeGraphic<Engine::TextLabel>("Label", canvas, {100, 100, 600, 300});
    label.SetFont("Main SDF");
    label.SetFontSize(40);
    label.SetText("Money 10");
    const struct {
        Engine::TextAlignment alignment;
        // The rect spans 100 to 700 in x and 100 to 400 in y. As y points up, top means a largest
        // y near 400 and bottom a smallest y near 100.
        bool left, right, top, bottom;  // which edges of the rect the text touches
    } cases[] = {
        {Engine::TextAlignment::UpperLeft, true, false, true, false},
        {Engine::TextAlignment::MiddleCenter, false, false, false, false},
        {Engine::TextAlignment::LowerRight, false, true, false, true},
    };
    for (const auto& c : cases) {
        label.SetAlignment(c.alignment);
        const auto commands = Build();
        ASSERT_EQ(commands.size(), 1u);
        // A nonzero id shows that the quad carries a rendered text texture.
        ASSERT_NE(commands[0].textureId, 0u);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const auto& v : commands[0].vertices) {
            minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
            minY = std::min(minY, v.position.y), maxY = std::max(maxY, v.position.y);
        }
        const int index = static_cast<int>(c.alignment);
        // Each flag is tested both ways: false requires a gap of at least one pixel, so centred
        // text has to stay clear of all four edges.
        EXPECT_EQ(std::abs(minX - 100) < 1, c.left) << index;
        EXPECT_EQ(std::abs(maxX - 700) < 1, c.right) << index;
        EXPECT_EQ(std::abs(maxY - 400) < 1, c.top) << index;
        EXPECT_EQ(std::abs(minY - 100) < 1, c.bottom) << index;
    }

    for (int frame = 0; frame < 3; ++frame)
        ui.Draw(world());
    // Measured instead of assumed, since the alignment cases above may have left entries of their
    // own.
    const std::size_t steady = ui.CachedTextCount();
    label.SetText("Money 20");
    ui.Draw(world());
    // The old string's texture is still held right after the change, so the new one adds to the
    // count.
    EXPECT_EQ(ui.CachedTextCount(), steady + 1);
    // The <= gives one draw more than the keep limit, enough for entries unused since the text
    // changed to expire. Only the string drawn in each of these frames remains.
    for (int frame = 0; frame <= Engine::UIRenderer::kTextKeepFrames; ++frame)
        ui.Draw(world());
    EXPECT_EQ(ui.CachedTextCount(), 1u) << "strings no longer shown are let go";
    EXPECT_FALSE(renderer.LastUI().empty());
}

// A real window (SDL's offscreen driver in the tests): English and Chinese
// labels reach the pixels.
TEST_F(UIDrawTest, TextLabelsInEnglishAndChineseReachTheWindow) {
    if (!Engine::FontLibrary().ProvidesGlyph("Main SDF", U'中'))
        GTEST_SKIP() << "no CJK font file of the font asset is installed here";
    ::Test::TempDir temp;
    Engine::ApplicationOptions options;
    options.screenshotPath = temp.File("text.png");
    Engine::Application app(options);
    if (!app.Open())
        GTEST_SKIP() << "No OpenGL window can be made here.";
    Engine::InstallUI(app);
    GameObject& cameraObject = GameObject::Create("Main Camera");
    cameraObject.SetTag(Engine::Camera::kMainCameraTag);
    // Black background, because the pixel counts below rely on everything except the yellow text
    // being dark.
    cameraObject.AddComponent<Engine::Camera>().SetBackgroundColor({0, 0, 0, 1});

    GameObject& canvas = MakeCanvas("Canvas", 0);
    // Read after Open, so it is the size of the window and no longer the 1080x1920 set by the
    // fixture. Canvas units are halved on their way to pixels.
    const Vec2 screen = Engine::UIScreen::Size();  // 540x960: half the reference size
    auto& english = MakeGraphic<Engine::TextLabel>("English", canvas, {0, 1200, 1080, 400});
    english.SetText("Level 12");
    auto& chinese = MakeGraphic<Engine::TextLabel>("Chinese", canvas, {0, 300, 1080, 400});
    chinese.SetText("第十二关");
    for (Engine::TextLabel* label : {&english, &chinese}) {
        label->SetFont("Main SDF");
        label->SetFontSize(120);
        label->SetAlignment(Engine::TextAlignment::MiddleCenter);
        // Yellow is high in red and green and has no blue, which lets the pixel test tell text
        // from both black and white.
        label->SetColor({1, 1, 0, 1});
    }
    // The condition is true once and false on the next call, so exactly one frame is run.
    int frames = 1;
    app.Run(world(), [&] { return frames-- > 0; });

    SDL_Surface* loaded = IMG_Load(options.screenshotPath.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // RGBA32 stores bytes as red, green, blue, alpha on any byte order, so the indices used below
    // hold. Conversion makes a new surface, which is why the loaded one is freed straight away.
    SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(png->w, static_cast<int>(screen.x));
    // Pixels lit in a band of rows, counted from the top as the file stores them.
    const auto litPixels = [&](int fromRow, int toRow) {
        int lit = 0;
        for (int y = fromRow; y < toRow; ++y)
            for (int x = 0; x < png->w; ++x) {
                const auto* p = static_cast<const std::uint8_t*>(png->pixels) +
                                static_cast<std::ptrdiff_t>(y) * png->pitch +
                                static_cast<std::ptrdiff_t>(x) * 4;
                // The comparison adds 0 or 1. Thresholds near the middle leave out the faint edge
                // pixels of smoothed glyphs.
                lit += p[0] > 128 && p[1] > 128 && p[2] < 80;
            }
        return lit;
    };
    // Canvas rows 1200-1600 are screen rows 600-800 from the bottom: 160-360 from the top.
    const int englishLit = litPixels(160, 360);
    // Canvas rows 300 to 700 become 150 to 350 from the bottom, and 960 minus those gives 610 to
    // 810 from the top.
    const int chineseLit = litPixels(610, 810);
    // Lies between the bands ending at 360 and starting at 610, with at least 40 rows to spare on
    // either side.
    const int elsewhere = litPixels(400, 560);
    // Released before the checks, which need only the three counts.
    SDL_FreeSurface(png);
    EXPECT_GT(englishLit, 500);
    EXPECT_GT(chineseLit, 500) << "Chinese glyphs are drawn, not left out";
    EXPECT_EQ(elsewhere, 0) << "only the clear colour between the labels";
}

}  // namespace
