/*
 * Checks how rects, canvases and scalers turn anchors and a screen size into positions in canvas
 * units. The first test gives a rect its parent area directly; the later ones build hierarchies in
 * which the screen size and the scaler set the canvas area, and each rect is laid out inside the
 * nearest rect above it. Other tests cover refused values, version numbers and links that must
 * follow changes to the hierarchy. The screen size is static and shared by them all, so the
 * fixture resets it before and after each test.
 */
#include "support/TestWorld.h"

#include "engine/core/UIScreen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Register.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Engine::Canvas;
using Engine::CanvasScaler;
using Engine::GameObject;
using Engine::Rect;
using Engine::RectTransform;
using Engine::UIScreen;
using Engine::Vec2;

class UILayoutTest : public Test::WorldFixture {
protected:
    UILayoutTest() {
        Engine::RegisterUIComponents();
        // Tests start from the default of 1080 by 1920, the size at which a scaler gives 1.
        UIScreen::ResetSize();
    }
    ~UILayoutTest() override { UIScreen::ResetSize(); }

    // A root screen-space canvas scaled from the reference resolution.
    GameObject& MakeCanvas(float match = 0.f) {
        GameObject& root = GameObject::Create("Canvas");
        root.AddComponent<Canvas>();
        // Match 0 scales by width alone and 1 by height alone.
        root.AddComponent<CanvasScaler>().SetMatchWidthOrHeight(match);
        root.AddComponent<RectTransform>();
        return root;
    }
};

// The tolerance absorbs float rounding, as from anchors like .1 and .3. Failures are reported at
// these lines, so callers in a loop add a trace naming the case.
void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

struct LayoutCase {
    const char* label = nullptr;
    // The rows of the table are filled by position and must keep this order.
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect expected;
};

// The size is the anchor span times the parent's size, plus the size delta. The pivot point lies
// at the pivot's fraction of the anchor span, moved by the anchored position. In the last row the
// width is .2 * 1080 = 216, the pivot is at .3 * 1080 = 324, and since the pivot is the right
// edge, x is 324 - 216 = 108.
TEST_F(UILayoutTest, RectFollowsAnchorsPivotSizeAndPosition) {
    const Rect parent{0, 0, 1080, 1920};
    const LayoutCase cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 100}, {0, 0}, {490, 910, 100, 100}},
        {"stretched", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {-100, -200},
         {0, 0},
         {50, 100, 980, 1720}},
        {"stretched, pivot off-centre, moved",
         {0, 0},
         {1, 1},
         {0, 0},
         {-100, 0},
         {30, 0},
         {30, 0, 980, 1920}},
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {200, 50}, {10, 20}, {10, 20, 200, 50}},
        {"upper-right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {100, 100},
         {-10, -10},
         {970, 1810, 100, 100}},
        {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, 150}, {0, 0}, {0, 1770, 1080, 150}},
        {"point anchor, top-left pivot",
         {.25f, .75f},
         {.25f, .75f},
         {0, 1},
         {100, 50},
         {5, -5},
         {275, 1385, 100, 50}},
        {"uneven anchors, pivot right",
         {.1f, .2f},
         {.3f, .4f},
         {1, .5f},
         {0, 0},
         {0, 0},
         {108, 384, 216, 384}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.label);
        GameObject& o = GameObject::Create(c.label);
        auto& rt = o.AddComponent<RectTransform>();
        rt.SetAnchorMin(c.anchorMin);
        rt.SetAnchorMax(c.anchorMax);
        rt.SetPivot(c.pivot);
        rt.SetSizeDelta(c.sizeDelta);
        rt.SetAnchoredPosition(c.anchoredPosition);
        ExpectRect(rt.ComputeRect(parent), c.expected);
        // Moving the parent by (100, 200) must move the result by as much and leave its size
        // alone.
        ExpectRect(rt.ComputeRect({100, 200, 1080, 1920}),
                   {c.expected.x + 100, c.expected.y + 200, c.expected.width, c.expected.height});
    }
}

// The canvas is 1080 by 2400 units. The panel hangs from its top edge, and the icon sits in the
// panel's lower-right corner with a plain object between them.
TEST_F(UILayoutTest, NestedRectsLayOutInsideTheScaledCanvas) {
    UIScreen::SetSize({540, 1200});  // half the reference width, a taller phone
    GameObject& canvas = MakeCanvas(0.f);
    GameObject& panel = GameObject::Create("Panel", &canvas.GetTransform());
    auto& panelRect = panel.AddComponent<RectTransform>();
    // Stretched across the width and fixed to the top: 1080 - 80 = 1000 wide, so 40 is left on
    // each side, and y is 2400 - 400 = 2000.
    panelRect.SetAnchorMin({0, 1});
    panelRect.SetAnchorMax({1, 1});
    panelRect.SetPivot({.5f, 1});
    panelRect.SetSizeDelta({-80, 400});
    // A plain object between rects passes its parent's rect through.
    GameObject& holder = GameObject::Create("Holder", &panel.GetTransform());
    GameObject& icon = GameObject::Create("Icon", &holder.GetTransform());
    auto& iconRect = icon.AddComponent<RectTransform>();
    // Anchor and pivot are both the lower-right corner, which is (1040, 2000) in the canvas; x is
    // then 1040 - 64 = 976.
    iconRect.SetAnchorMin({1, 0});
    iconRect.SetAnchorMax({1, 0});
    iconRect.SetPivot({1, 0});
    iconRect.SetSizeDelta({64, 64});

    // Width 540 at scale 0.5 is the reference 1080 units wide, 2400 high.
    ExpectRect(canvas.GetComponent<RectTransform>()->RectInCanvas(), {0, 0, 1080, 2400});
    ExpectRect(panelRect.RectInCanvas(), {40, 2000, 1000, 400});
    EXPECT_EQ(iconRect.ParentRect(), panelRect.RectInCanvas());
    ExpectRect(iconRect.RectInCanvas(), {976, 2000, 64, 64});
    // The local rect is measured from the icon's own pivot, its lower-right corner, so x is
    // negative.
    ExpectRect(iconRect.LocalRect(), {-64, 0, 64, 64});

    // The icon's pivot seen from the panel's pivot (top centre of the panel).
    const Vec2 local = iconRect.LocalPositionInParent();
    // The icon's pivot (1040, 2000) less the panel's (540, 2400) is (500, -400).
    EXPECT_NEAR(local.x, 500, 1e-3f);
    EXPECT_NEAR(local.y, -400, 1e-3f);
    // The pivot moves to (540, 2200). The setter works by changing the anchored position, counted
    // from the anchor at (1040, 2000): (-500, 200).
    iconRect.SetLocalPositionInParent({0, -200});
    ExpectRect(iconRect.RectInCanvas(), {476, 2200, 64, 64});
    EXPECT_NEAR(iconRect.AnchoredPosition().x, -500, 1e-3f);
    EXPECT_NEAR(iconRect.AnchoredPosition().y, 200, 1e-3f);
}

// Versions move only when a value really changes, so a refused or repeated value must leave them
// as they were.
TEST_F(UILayoutTest, ChangesBumpTheVersionAndInvalidValuesAreRefused) {
    GameObject& o = GameObject::Create("Rect");
    auto& rt = o.AddComponent<RectTransform>();
    const auto v0 = rt.Version();
    rt.SetSizeDelta({100, 100});  // unchanged
    EXPECT_EQ(rt.Version(), v0);
    rt.SetSizeDelta({10, 10});
    EXPECT_GT(rt.Version(), v0);
    // One bad component is enough to refuse the whole vector.
    rt.SetAnchoredPosition({NAN, 0});
    EXPECT_EQ(rt.AnchoredPosition(), Vec2(0, 0));

    const auto screen0 = UIScreen::Version();
    // A zero width and a NaN width are both refused, so the size is still the default that the
    // fixture set.
    UIScreen::SetSize({0, 100});
    UIScreen::SetSize({NAN, 100});
    EXPECT_EQ(UIScreen::Size(), UIScreen::kDefaultSize);
    EXPECT_EQ(UIScreen::Version(), screen0);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Screen size"));
}

struct ScaleCase {
    Vec2 screen;
    float match = 0;
    float expected = 0;
};

// The factor is (width / 1080) ^ (1 - match) * (height / 1920) ^ match. For 2160 by 1920 at .5 the
// ratios are 2 and 1 and give the square root of 2, about 1.414, where a linear blend would give
// 1.5.
TEST_F(UILayoutTest, ScalerBlendsWidthAndHeightInLogSpace) {
    const ScaleCase cases[] = {
        {{1080, 1920}, 0.f, 1.f},
        {{540, 960}, 0.3f, .5f},
        {{1080, 2400}, 0.f, 1.f},
        {{1080, 2400}, 1.f, 1.25f},
        {{1080, 2400}, .5f, std::sqrt(1.25f)},
        {{2160, 1920}, .5f, std::sqrt(2.f)},
        {{720, 1280}, 1.f, 2.f / 3.f},
    };
    // No canvas is needed: the screen size is passed in and UIScreen plays no part.
    CanvasScaler& scaler = GameObject::Create("S").AddComponent<CanvasScaler>();
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        scaler.SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(scaler.ScaleFactorFor(c.screen), c.expected, 1e-4f);
    }
    // The match is clamped to [0, 1], whereas the reference size with a zero width below is
    // refused and the old one stays.
    scaler.SetMatchWidthOrHeight(7.f);
    EXPECT_EQ(scaler.MatchWidthOrHeight(), 1.f);
    scaler.SetReferenceResolution({0, 100});
    EXPECT_EQ(scaler.ReferenceResolution(), CanvasScaler::kReferenceResolution);

    scaler.SetUiScaleMode(Engine::ScaleMode::ConstantPixelSize);
    scaler.SetConstantScaleFactor(2.f);
    // In this mode the screen size is ignored, so an arbitrary one gives the constant factor.
    EXPECT_EQ(scaler.ScaleFactorFor({123, 456}), 2.f);
}

TEST_F(UILayoutTest, CanvasAreaFollowsTheScreenAndNestedCanvasesShareTheRoot) {
    GameObject& root = MakeCanvas(1.f);
    // Set after the canvas is built, so the canvas has to pick up the change.
    UIScreen::SetSize({1080, 2400});
    Canvas& canvas = *root.GetComponent<Canvas>();
    EXPECT_NEAR(canvas.ScaleFactor(), 1.25f, 1e-4f);
    // Matching the height gives 2400 / 1920 = 1.25, and the area is the screen divided by that:
    // 1080 / 1.25 = 864.
    ExpectRect(canvas.CanvasRect(), {0, 0, 864, 1920});

    GameObject& form = GameObject::Create("Form", &root.GetTransform());
    Canvas& nested = form.AddComponent<Canvas>();
    EXPECT_EQ(nested.ParentCanvas(), &canvas);
    EXPECT_EQ(&nested.RootCanvas(), &canvas);
    EXPECT_NEAR(nested.ScaleFactor(), 1.25f, 1e-4f);

    canvas.SetSortingOrder(5);
    nested.SetSortingOrder(30);
    // A nested canvas sorts with its root until it overrides; its own 30 is stored but has no
    // effect yet.
    EXPECT_EQ(nested.EffectiveSortingOrder(), 5);
    nested.SetOverrideSorting(true);
    EXPECT_EQ(nested.EffectiveSortingOrder(), 30);

    // Without a scaler the authored factor holds; a bad one is refused.
    GameObject& plain = GameObject::Create("Plain");
    Canvas& plainCanvas = plain.AddComponent<Canvas>();
    plainCanvas.SetScaleFactor(2.f);
    plainCanvas.SetScaleFactor(-1.f);
    // The screen is still 1080 by 2400, and the factor of 2 survived the refused -1.
    ExpectRect(plainCanvas.CanvasRect(), {0, 0, 540, 1200});
}

// Each rect keeps the canvas and the rect it found above it, each canvas the
// canvas above it and its scale: every change of the hierarchy, of what it
// holds and of the screen must reach the next layout at once, a component
// that starts going (before the end of the frame sweeps it) included.
TEST_F(UILayoutTest, KeptLinksAndScalesFollowEveryChange) {
    GameObject& root = MakeCanvas(1.f);  // the reference size: scale 1
    const Canvas* rootCanvas = root.GetComponent<Canvas>();
    GameObject& panel = GameObject::Create("Panel", &root.GetTransform());
    auto& panelRect = panel.AddComponent<RectTransform>();
    panelRect.SetAnchorMin({0, 0});
    panelRect.SetAnchorMax({0, 0});
    panelRect.SetPivot({0, 0});
    panelRect.SetSizeDelta({400, 400});
    panelRect.SetAnchoredPosition({100, 100});
    GameObject& holder = GameObject::Create("Holder", &panel.GetTransform());
    GameObject& icon = GameObject::Create("Icon", &holder.GetTransform());
    // The icon stretches over whatever rect it finds above it and carries a canvas of its own, so
    // this one object shows both kinds of link.
    auto& iconRect = icon.AddComponent<RectTransform>();
    iconRect.StretchOverParent();
    const Canvas& iconCanvas = icon.AddComponent<Canvas>();
    const Canvas* innerCanvas = nullptr;
    // Gives the last step an address to point at for "no parent canvas".
    const Canvas* none = nullptr;
    const Rect inPanel{100, 100, 400, 400};

    // The steps build on each other, so their order matters. The expected canvas is a pointer to a
    // pointer because the table is made before the inner canvas exists; it is read only after the
    // step's change has run.
    const struct {
        const char* what;
        std::function<void()> change;
        Rect iconRect;
        const Canvas* const* iconParentCanvas;
        float iconScale;
    } steps[] = {
        {"as built", [] {}, inPanel, &rootCanvas, 1.f},
        {"a rect on the object in between",
         [&] {
             // The icon now fills this smaller rect, at the panel's lower-left corner, instead of
             // the panel.
             auto& rect = holder.AddComponent<RectTransform>();
             rect.SetAnchorMin({0, 0});
             rect.SetAnchorMax({0, 0});
             rect.SetPivot({0, 0});
             rect.SetSizeDelta({50, 60});
         },
         {100, 100, 50, 60},
         &rootCanvas,
         1.f},
        {"that rect going", [&] { world().Destroy(*holder.GetComponent<RectTransform>()); },
         inPanel, &rootCanvas, 1.f},
        {"a canvas in between, on an object of its own",
         [&] {
             // Inner has a canvas but no rect, so the icon's search ends at that canvas and it
             // fills the whole area of 1080 by 1920, not the panel above.
             GameObject& inner = GameObject::Create("Inner", &panel.GetTransform());
             innerCanvas = &inner.AddComponent<Canvas>();
             icon.GetTransform().SetParent(&inner.GetTransform(), false);
         },
         {0, 0, 1080, 1920},
         &innerCanvas,
         1.f},
        {"the icon back under the holder",
         [&] { icon.GetTransform().SetParent(&holder.GetTransform(), false); }, inPanel,
         &rootCanvas, 1.f},
        {"a taller screen",
         [] {
             // The scaler still matches the height, hence 2400 / 1920 = 1.25. The icon's rect is
             // in canvas units and does not change.
             UIScreen::SetSize({1080, 2400});
         },
         inPanel, &rootCanvas, 1.25f},
        {"the scaler matching the width",
         [&] { root.GetComponent<CanvasScaler>()->SetMatchWidthOrHeight(0.f); }, inPanel,
         &rootCanvas, 1.f},
        {"an authored factor beside the scaler",
         [&] { root.GetComponent<Canvas>()->SetScaleFactor(2.f); }, inPanel, &rootCanvas, 1.f},
        {"the scaler going: the authored factor",
         [&] { world().Destroy(*root.GetComponent<CanvasScaler>()); }, inPanel, &rootCanvas, 2.f},
        {"the root canvas going: the icon's canvas is a root and covers the screen",
         [&] { world().Destroy(*root.GetComponent<Canvas>()); },
         {0, 0, 1080, 2400},
         &none,
         1.f},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // No frame runs between the change and the checks, so a component just destroyed may still
        // be waiting for the sweep but must not count any more.
        step.change();
        ExpectRect(iconRect.RectInCanvas(), step.iconRect);
        EXPECT_EQ(iconCanvas.ParentCanvas(), *step.iconParentCanvas);
        EXPECT_FLOAT_EQ(iconCanvas.ScaleFactor(), step.iconScale);
    }
}

// The area comes from the canvas's own RectTransform, with the pivot as the origin, and not from
// the screen: a centred pivot puts a 4 by 2 rect at (-2, -1).
TEST_F(UILayoutTest, WorldSpaceCanvasUsesItsOwnRect) {
    GameObject& root = GameObject::Create("WorldCanvas");
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.SetRenderMode(Engine::RenderMode::WorldSpace);
    auto& rootRect = root.AddComponent<RectTransform>();
    rootRect.SetSizeDelta({4, 2});
    GameObject& label = GameObject::Create("Label", &root.GetTransform());
    auto& labelRect = label.AddComponent<RectTransform>();
    labelRect.StretchOverParent();
    ExpectRect(canvas.CanvasRect(), {-2, -1, 4, 2});
    ExpectRect(labelRect.RectInCanvas(), {-2, -1, 4, 2});
}

}  // namespace
