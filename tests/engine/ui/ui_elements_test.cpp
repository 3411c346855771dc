/*
 * Exercises fade groups, images, sliders and text labels, first through their setters and then
 * through a JSON document that builds the same components. The setter tests feed clamped,
 * unchanged, NaN and malformed values and read the result back from the component. The document
 * test goes through Instantiate, which parses the text, puts its objects in the active scene and
 * returns the root objects. From there the test walks to the children by name and checks that
 * authored values obey the same limits as values set in code.
 */
#include "support/TestWorld.h"

#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Register.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Engine::FadeGroup;
using Engine::GameObject;
using Engine::Image;
using Engine::Slider;
using Engine::TextLabel;

class UIElementsTest : public Test::WorldFixture {
protected:
    // Registration runs before each test body, so the component type names in a document are known
    // by the time Instantiate builds from it.
    UIElementsTest() { Engine::RegisterUIComponents(); }

    // Builds a document's objects as roots of the active scene.
    std::vector<GameObject*> Instantiate(const std::string& json) {
        // A second call replaces the document held from the first one.
        doc_ = Engine::Document::Parse(json);
        EXPECT_TRUE(doc_ != nullptr);
        Engine::SceneManager& scenes = world().Scenes();
        // Reuses the active scene if the world has one; "Test" is created only when there is none.
        Engine::Scene& scene =
            scenes.ActiveScene() != nullptr ? *scenes.ActiveScene() : scenes.CreateScene("Test");
        return Engine::InstantiateObjects(doc_->Objects(), &scene, nullptr, "test");
    }

private:
    // Owned by the fixture rather than by Instantiate, so the parsed document stays alive while a
    // test looks at the objects built from it.
    std::unique_ptr<Engine::Document> doc_;
};

// The chain is Screen (outer group), Panel (no group), Row (inner group), Icon (image). The two
// groups are not on adjacent objects, so the walk up from the icon has to pass over objects that
// hold no group.
TEST_F(UIElementsTest, FadeAlphaMultipliesThroughNestingUntilAGroupIgnoresItsParents) {
    GameObject& screen = GameObject::Create("Screen");
    GameObject& panel = GameObject::Create("Panel", &screen.GetTransform());
    GameObject& row = GameObject::Create("Row", &panel.GetTransform());
    GameObject& icon = GameObject::Create("Icon", &row.GetTransform());
    FadeGroup& outer = screen.AddComponent<FadeGroup>();
    FadeGroup& inner = row.AddComponent<FadeGroup>();
    Image& image = icon.AddComponent<Image>();
    image.SetColor({1, 1, 1, .8f});

    // Both groups are present but untouched, so a new group must count as alpha 1.
    EXPECT_FLOAT_EQ(FadeGroup::EffectiveAlpha(icon), 1.f);
    outer.SetAlpha(.5f);
    inner.SetAlpha(.5f);
    EXPECT_FLOAT_EQ(FadeGroup::EffectiveAlpha(panel), .5f);  // no group of its own
    // Both groups govern the icon: .5 * .5 = .25.
    EXPECT_FLOAT_EQ(FadeGroup::EffectiveAlpha(icon), .25f);
    // The image's own alpha joins the product: .8 * .25 = .2.
    EXPECT_FLOAT_EQ(image.EffectiveColor().a, .2f);

    inner.SetIgnoreParentGroups(true);
    // The walk stops at the inner group, so only its own .5 is left.
    EXPECT_FLOAT_EQ(FadeGroup::EffectiveAlpha(icon), .5f);
    // Put back so that the outer group governs the icon again; the checks on the flags and on
    // alpha 0 below depend on it.
    inner.SetIgnoreParentGroups(false);

    // Interactable and raycast blocking need every governing group's consent.
    EXPECT_TRUE(FadeGroup::EffectiveInteractable(icon));
    // The inner group still allows interaction, so a single refusal further up is enough.
    outer.SetInteractable(false);
    EXPECT_FALSE(FadeGroup::EffectiveInteractable(icon));
    inner.SetBlocksRaycasts(false);
    EXPECT_FALSE(FadeGroup::EffectiveBlocksRaycasts(icon));
    // The refusing group sits on Row, below Panel. A group governs its own object and what lies
    // under it, not its ancestors.
    EXPECT_TRUE(FadeGroup::EffectiveBlocksRaycasts(panel));

    // Alpha stays in [0, 1]; not-a-number keeps the last alpha.
    outer.SetAlpha(3.f);
    EXPECT_EQ(outer.Alpha(), 1.f);
    outer.SetAlpha(-1.f);
    EXPECT_EQ(outer.Alpha(), 0.f);
    // The last alpha is 0 here, from the clamped -1, so a NaN that reset the group to its initial
    // 1 would show.
    outer.SetAlpha(NAN);
    EXPECT_EQ(outer.Alpha(), 0.f);
    EXPECT_FLOAT_EQ(FadeGroup::EffectiveAlpha(icon), 0.f);
}

// Fill amounts are limited to [0, 1], and the native size is taken from the sprite's rectangle,
// adding a RectTransform if the object has none.
TEST_F(UIElementsTest, FillAmountIsClampedAndNativeSizeComesFromTheSprite) {
    Image& image = GameObject::Create("Bar").AddComponent<Image>();
    const struct {
        // The rows run in order on one image. NaN therefore arrives when the amount is 1, left by
        // the 1.7 row, and the 0 row moves it away again so that the 1 expected for infinity has
        // to come from a new clamp.
        float in, out;
    } cases[] = {{.3f, .3f}, {-.5f, 0.f}, {1.7f, 1.f}, {NAN, 1.f}, {0.f, 0.f}, {INFINITY, 1.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        image.SetFillAmount(c.in);
        EXPECT_FLOAT_EQ(image.FillAmount(), c.out);
    }

    image.SetNativeSize();  // no sprite: nothing happens, no rect added
    EXPECT_EQ(image.GetGameObject().GetComponent<Engine::RectTransform>(), nullptr);
    image.SetSprite({"Assets/GameMain/UI/UISprites/bar.png", {0, 0, 320, 48}, {0, 0}});
    image.SetNativeSize();
    const auto* rect = image.GetGameObject().GetComponent<Engine::RectTransform>();
    // Stops the test here on failure, since the lines below dereference the pointer.
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->SizeDelta(), Engine::Vec2(320, 48));
    // With both anchors at one point the size delta is the whole size; with anchors apart it would
    // be added to a share of the parent's size.
    EXPECT_EQ(rect->AnchorMax(), rect->AnchorMin());
}

// One slider goes through all the steps, so each check starts from the range and value that the
// previous ones left.
TEST_F(UIElementsTest, SliderKeepsItsValueInRangeAndTellsListenersOfChanges) {
    Slider& slider = GameObject::Create("Slider").AddComponent<Slider>();
    std::vector<float> seen;
    // The token is kept because RemoveListener needs it further down.
    const auto token = slider.OnValueChanged().AddListener([&](float v) { seen.push_back(v); });

    slider.SetValue(.25f);
    slider.SetValue(.25f);  // unchanged: no notification
    slider.SetValue(4.f);
    slider.SetValue(-2.f);
    slider.SetValue(NAN);
    // Five calls give three notifications. Listeners hear the clamped value, 1 for 4 and 0 for -2,
    // while the repeated .25 and the NaN are silent.
    EXPECT_EQ(seen, (std::vector<float>{.25f, 1.f, 0.f}));
    EXPECT_EQ(slider.Value(), 0.f);

    slider.SetMaxValue(10.f);
    // Half of the range 0 to 10 gives 5.
    slider.SetNormalizedValue(.5f);
    EXPECT_FLOAT_EQ(slider.Value(), 5.f);
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), .5f);
    slider.SetMaxValue(2.f);  // shrinking the range pulls the value in and says so
    EXPECT_FLOAT_EQ(slider.Value(), 2.f);
    EXPECT_FLOAT_EQ(seen.back(), 2.f);

    // A reversed range still bounds the value; its fraction runs the other way.
    slider.SetMinValue(8.f);
    // The minimum is now 8 and the maximum 2, so the value may lie between 2 and 8. The fraction
    // of 5 is (5 - 8) / (2 - 8) = .5.
    slider.SetValue(5.f);
    EXPECT_FLOAT_EQ(slider.Value(), 5.f);
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), .5f);
    // The lower bound is the smaller end, 2, although that end is the maximum.
    slider.SetValue(0.f);
    EXPECT_FLOAT_EQ(slider.Value(), 2.f);

    slider.SetWholeNumbers(true);
    // Whole numbers round what is set: 3.4 becomes 3.
    slider.SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider.Value(), 3.f);

    // Taken before the silent set and before the listener is removed, so one comparison at the end
    // covers both. 6 and 7 are new values inside the range and would otherwise be reported.
    const std::size_t count = seen.size();
    slider.SetValueWithoutNotify(6.f);
    EXPECT_FLOAT_EQ(slider.Value(), 6.f);
    slider.OnValueChanged().RemoveListener(token);
    slider.SetValue(7.f);
    EXPECT_EQ(seen.size(), count);

    // The range is now empty, where the fraction would be 0 / 0; it is defined as 0 instead.
    slider.SetMinValue(2.f);
    slider.SetMaxValue(2.f);
    EXPECT_EQ(slider.NormalizedValue(), 0.f);
}

TEST_F(UIElementsTest, TextIsKeptAsValidUtf8) {
    // Each byte that cannot be part of a valid sequence is replaced by one U+FFFD (EF BF BD), not
    // each sequence: a character cut after two of its bytes gives two replacements, and an encoded
    // surrogate gives three.
    const struct {
        const char* label;
        std::string in, out;
    } cases[] = {
        {"ascii", "Level 7", "Level 7"},
        {"chinese", "\xE5\x85\xB3\xE5\x8D\xA1 7", "\xE5\x85\xB3\xE5\x8D\xA1 7"},
        {"emoji", "\xF0\x9F\x92\xB0", "\xF0\x9F\x92\xB0"},
        {"stray continuation", "a\x80z", "a\xEF\xBF\xBDz"},
        {"cut sequence", "ab\xE5\x85", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"above the last code point", "\xF4\x90\x80\x80", std::string(4, '?')},
    };
    TextLabel& label = GameObject::Create("Label").AddComponent<TextLabel>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        label.SetText(c.in);
        // Four question marks are a marker in the table, not expected text. That row is checked by
        // its character count and by the absence of the raw lead byte.
        if (c.out == std::string(4, '?')) {
            EXPECT_EQ(label.CharacterCount(), 4u);  // every byte replaced
            EXPECT_EQ(label.Text().find('\xF4'), std::string::npos);
        } else {
            EXPECT_EQ(label.Text(), c.out);
        }
    }
    label.SetText("\xE5\x85\xB3\xE5\x8D\xA1 7");
    // Characters are counted, not bytes: two of three bytes each, a space and a digit make 4 out
    // of 8 bytes.
    EXPECT_EQ(label.CharacterCount(), 4u);
    label.SetFontSize(0);
    // Font sizes have a floor of 1.
    EXPECT_EQ(label.FontSize(), 1);
}

// One document covers good values, values out of range (fillAmount 2.0, slider value 12) and
// values that cannot be read ("Spiral", "half", "Diagonal").
TEST_F(UIElementsTest, DocumentsAuthorEveryUIComponent) {
    const auto roots = Instantiate(R"({"objects": [
      {"name": "SplashCanvas", "components": [
         {"type": "Canvas", "sortingOrder": 7, "overrideSorting": true, "renderMode": "ScreenSpaceOverlay"},
         {"type": "CanvasScaler", "referenceResolution": [720, 1280], "matchWidthOrHeight": 0.5},
         {"type": "RectTransform"},
         {"type": "FadeGroup", "alpha": 0.5, "interactable": false}],
       "children": [
         {"name": "progressBar", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
             "sizeDelta": [-100, 40], "anchoredPosition": [0, 120]},
            {"type": "Image", "color": "#ff000080", "sprite": "bar.png", "spriteSize": [64, 8],
             "imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 2.0}]},
         {"name": "progressTip", "components": [
            {"type": "TextLabel", "text": "Loading", "font": "Assets/GameMain/Fonts/MainFont.font",
             "fontSize": 36, "alignment": "MiddleCenter", "color": [1, 1, 1]}]},
         {"name": "volume", "components": [
            {"type": "Slider", "minValue": 0, "maxValue": 10, "wholeNumbers": true, "value": 12}]},
         {"name": "bad", "components": [
            {"type": "Image", "fillMethod": "Spiral", "fillAmount": "half"},
            {"type": "TextLabel", "alignment": "Diagonal"}]}]}]})");
    // Only the canvas is a root; the four children are reached through its transform.
    ASSERT_EQ(roots.size(), 1u);
    const GameObject& canvas = *roots[0];
    const auto* c = canvas.GetComponent<Engine::Canvas>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->SortingOrder(), 7);
    EXPECT_TRUE(c->OverrideSorting());
    EXPECT_EQ(canvas.GetComponent<Engine::CanvasScaler>()->ReferenceResolution(),
              Engine::Vec2(720, 1280));
    EXPECT_FLOAT_EQ(canvas.GetComponent<FadeGroup>()->Alpha(), .5f);
    EXPECT_FALSE(canvas.GetComponent<FadeGroup>()->Interactable());

    const Engine::Transform& t = canvas.GetTransform();
    const auto& bar = *t.Find("progressBar")->GetGameObject().GetComponent<Image>();
    EXPECT_EQ(bar.Type(), Engine::ImageType::Filled);
    EXPECT_EQ(bar.GetFillMethod(), Engine::FillMethod::Horizontal);
    // The authored 2.0 goes through the same clamp as SetFillAmount.
    EXPECT_EQ(bar.FillAmount(), 1.f);
    EXPECT_EQ(bar.GetSprite().NativeSize(), Engine::Vec2(64, 8));
    // The colour's last byte, 0x80, is 128 of 255, and the canvas's fade group halves it: about
    // .251.
    EXPECT_NEAR(bar.EffectiveColor().a, 128.f / 255.f * .5f, 1e-3f);
    const auto& barRect = *bar.GetGameObject().GetComponent<Engine::RectTransform>();
    EXPECT_EQ(barRect.SizeDelta(), Engine::Vec2(-100, 40));
    EXPECT_EQ(barRect.AnchoredPosition(), Engine::Vec2(0, 120));

    const auto& tip = *t.Find("progressTip")->GetGameObject().GetComponent<TextLabel>();
    EXPECT_EQ(tip.Text(), "Loading");
    EXPECT_EQ(tip.FontSize(), 36);
    EXPECT_EQ(tip.Alignment(), Engine::TextAlignment::MiddleCenter);
    EXPECT_EQ(tip.Font(), "Assets/GameMain/Fonts/MainFont.font");

    const auto& volume = *t.Find("volume")->GetGameObject().GetComponent<Slider>();
    // The authored 12 is limited by the authored maximum of 10.
    EXPECT_EQ(volume.Value(), 10.f);

    // Bad fields are logged and keep their defaults.
    const GameObject& bad = t.Find("bad")->GetGameObject();
    EXPECT_EQ(bad.GetComponent<Image>()->GetFillMethod(), Engine::FillMethod::Radial360);
    // The text "half" is not a number, so the amount stays at its initial 1. Each bad field fails
    // alone and the components are still created.
    EXPECT_EQ(bad.GetComponent<Image>()->FillAmount(), 1.f);
    EXPECT_EQ(bad.GetComponent<TextLabel>()->Alignment(), Engine::TextAlignment::UpperLeft);
    // The warning has to quote the offending value so that an author can find it in the document.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Spiral"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Diagonal"));
}

}  // namespace
