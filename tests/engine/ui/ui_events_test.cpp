// Raycasts of the UI and the pointer events they lead to, driven through the
// input system by a scripted source.

#include "support/TestWorld.h"

#include "engine/core/UIScreen.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Register.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRaycaster.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::GameObject;
using Engine::InputEvent;
using Engine::PointerEventData;
using Engine::UIEventSystem;
using Engine::Vec2;

// Writes what it hears as "<object>:<event>@<pointer>".
class PointerLog final : public Engine::Behaviour, public Engine::PointerHandler {
public:
    // The log is held by reference, so the handlers of a test append to one vector and the order
    // of events across objects is kept.
    explicit PointerLog(std::vector<std::string>& log) : log_(log) {}
    void OnPointerEnter(const PointerEventData& e) override { Add("enter", e); }
    void OnPointerExit(const PointerEventData& e) override { Add("exit", e); }
    void OnPointerDown(const PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Add("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Add("click", e); }

private:
    void Add(const char* what, const PointerEventData& e) {
        // A press of finger 0 on object A reads "A:down@0".
        log_.push_back(Name() + ":" + what + "@" + std::to_string(e.pointerId));
    }
    std::vector<std::string>& log_;
};

// Gives each test a half-size screen, a scripted input source and an event system. Tests place
// images in canvas units but point at them in screen pixels, so a pixel position is doubled to
// find the canvas point it hits.
class UIEventsTest : public Test::WorldFixture {
protected:
    UIEventsTest() {
        Engine::RegisterUIComponents();
        // Width and height are both half the reference, so the scale is .5 however the scaler
        // weighs the two.
        Engine::UIScreen::SetSize({540, 960});  // half the reference: 2 canvas units a pixel
        Engine::InputSystem::GetOrCreate().AddSource(script);
        // Made here and not left to a raycaster, which brings the event system only at the end of
        // a frame.
        UIEventSystem::GetOrCreate();
    }
    // The screen size is static state that outlives the world, so it is put back for the next
    // test.
    ~UIEventsTest() override { Engine::UIScreen::ResetSize(); }

    GameObject& MakeCanvas(const std::string& name, int sortingOrder, bool raycaster = true) {
        GameObject& root = GameObject::Create(name);
        root.AddComponent<Engine::Canvas>().SetSortingOrder(sortingOrder);
        root.AddComponent<Engine::CanvasScaler>();
        root.AddComponent<Engine::RectTransform>();
        // Without a raycaster the graphics of the canvas are not hit, which the splash test relies
        // on.
        if (raycaster)
            root.AddComponent<Engine::UIRaycaster>();
        return root;
    }

    // An image of `size` canvas units centred at `centre` (canvas units from
    // the lower-left corner of the canvas).
    GameObject& MakeImage(const std::string& name, GameObject& parent, Vec2 centre, Vec2 size,
                          bool handler = true) {
        GameObject& object = GameObject::Create(name, &parent.GetTransform());
        auto& rect = object.AddComponent<Engine::RectTransform>();
        // Both anchors sit on the parent's lower-left corner and the pivot stays at its initial
        // centre, so the anchored position is the centre itself. Centre (200, 200) with size (200,
        // 200) covers 100 to 300 units, which is pixels 50 to 150. Under another image the offset
        // counts from that image's corner, not from the canvas's.
        rect.SetAnchorMin({0, 0});
        rect.SetAnchorMax({0, 0});
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(centre);
        object.AddComponent<Engine::Image>();
        if (handler)
            object.AddComponent<PointerLog>(events);
        return object;
    }

    // Hands all the events to a single frame, in the order given. Use one call per event when each
    // should be seen in a frame of its own.
    void Frame(std::initializer_list<InputEvent> input) {
        for (const InputEvent& e : input)
            script->Push(e);
        RunFrames(1);
    }

    // Initialised before the constructor body runs, which passes it to the input system; Frame
    // pushes into the same object.
    std::shared_ptr<Engine::ScriptedInputSource> script =
        std::make_shared<Engine::ScriptedInputSource>();
    std::vector<std::string> events;
};

const std::string& NameOf(const Engine::UIGraphicEntry* hit) {
    // The function returns a reference, so the word for a miss needs static storage; a temporary
    // string would be gone on return.
    static const std::string none = "none";
    return hit != nullptr ? hit->object->Name() : none;
}

// In canvas units FrontImage spans x 440 to 640, BackImage 340 to 740 and BackLater 600 to 800.
// The pixels below are chosen to fall where these overlap or where one stands alone.
TEST_F(UIEventsTest, RaycastFindsTheTopmostGraphicBySortingOrderThenHierarchy) {
    GameObject& back = MakeCanvas("Back", 5);
    GameObject& front = MakeCanvas("Front", 10);
    MakeImage("FrontImage", front, {540, 960}, {200, 200});
    MakeImage("BackImage", back, {540, 960}, {400, 400});
    MakeImage("BackLater", back, {700, 960}, {200, 200});
    // Screen pixel (270, 480) is canvas point (540, 960).
    EXPECT_EQ(NameOf(UIEventSystem::GetOrCreate().Raycast({270, 480})), "FrontImage");
    // Canvas x is 680: past FrontImage, but inside both images of the back canvas.
    EXPECT_EQ(NameOf(UIEventSystem::GetOrCreate().Raycast({340, 480})), "BackLater")
        << "later in the hierarchy lies on top";
    // Canvas point (400, 800) lies in BackImage alone.
    EXPECT_EQ(NameOf(UIEventSystem::GetOrCreate().Raycast({200, 400})), "BackImage");
    EXPECT_EQ(NameOf(UIEventSystem::GetOrCreate().Raycast({10, 10})), "none");

    front.GetComponent<Engine::Canvas>()->SetSortingOrder(1);
    // No frame runs in this test, so it invalidates the event system itself between the change and
    // the next raycast.
    UIEventSystem::GetOrCreate().Invalidate();
    EXPECT_EQ(NameOf(UIEventSystem::GetOrCreate().Raycast({270, 480})), "BackImage");
    std::vector<std::string> all;
    for (const auto* hit : UIEventSystem::GetOrCreate().RaycastAll({270, 480}))
        all.push_back(hit->object->Name());
    // All hits are listed from the top down, and the front canvas, now at order 1, comes after the
    // one at 5.
    EXPECT_EQ(all, (std::vector<std::string>{"BackImage", "FrontImage"}));
}

// The walk starts from the canvases the run has made, in hierarchy order:
// one made after a first raycast counts, one going does not, a new order of
// siblings decides what lies on top, and a canvas below another (or a second
// one on the same object) adds no second walk of its graphics.
TEST_F(UIEventsTest, RootCanvasesAreFoundAsTheyComeAndGoInHierarchyOrder) {
    UIEventSystem& ui = UIEventSystem::GetOrCreate();
    GameObject& uiRoot = GameObject::Create("UIRoot");
    GameObject& first = MakeCanvas("First", 0);
    first.GetTransform().SetParent(&uiRoot.GetTransform(), false);
    MakeImage("FirstImage", first, {540, 960}, {200, 200});
    // The return type deduced by auto is a plain string, so the caller gets a copy that stays
    // valid when the hit object is destroyed later.
    const auto topmost = [&] {
        ui.Invalidate();
        return NameOf(ui.Raycast({270, 480}));
    };
    const auto hitCount = [&] {
        ui.Invalidate();
        return ui.RaycastAll({270, 480}).size();
    };
    EXPECT_EQ(topmost(), "FirstImage");

    // Both canvases have sorting order 0, which leaves the hierarchy alone to decide.
    GameObject& second = MakeCanvas("Second", 0);
    second.GetTransform().SetParent(&uiRoot.GetTransform(), false);
    MakeImage("SecondImage", second, {540, 960}, {200, 200});
    EXPECT_EQ(topmost(), "SecondImage") << "a canvas made later, later in the hierarchy";
    // Second becomes the first sibling, so First is now walked later and lies on top.
    second.GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(topmost(), "FirstImage") << "siblings swapped";

    GameObject& nested = GameObject::Create("Nested", &first.GetTransform());
    // Stretched over the canvas, so that the same centre puts NestedImage on the same point as the
    // others.
    nested.AddComponent<Engine::RectTransform>().StretchOverParent();
    nested.AddComponent<Engine::Canvas>();
    MakeImage("NestedImage", nested, {540, 960}, {200, 200});
    first.AddComponent<Engine::Canvas>();
    // FirstImage, NestedImage and SecondImage. Walking the nested canvas or the second Canvas on
    // First separately would count some of them again.
    EXPECT_EQ(hitCount(), 3u) << "every graphic once";
    EXPECT_EQ(topmost(), "NestedImage");

    // The nested canvas and its image go with their parent. No frame runs after the call, so an
    // object on its way out must already be left out of the walk.
    world().Destroy(first);
    EXPECT_EQ(topmost(), "SecondImage") << "a canvas going";
    EXPECT_EQ(hitCount(), 1u);
}

TEST_F(UIEventsTest, OnlyRaycastTargetsUnderARaycasterAndBlockingGroupsAreHit) {
    // The highest sorting order and an image over the whole canvas: it would win each raycast
    // below if it had a raycaster.
    GameObject& splash = MakeCanvas("Splash", 100, /*raycaster=*/false);
    MakeImage("SplashImage", splash, {540, 960}, {1080, 1920});
    GameObject& form = MakeCanvas("Form", 10);
    GameObject& panel = GameObject::Create("Panel", &form.GetTransform());
    panel.AddComponent<Engine::RectTransform>().StretchOverParent();
    auto& group = panel.AddComponent<Engine::FadeGroup>();
    MakeImage("Button", panel, {540, 960}, {200, 200});
    // A later sibling of the panel, so it lies over the button; with raycasts off it must let the
    // pointer through.
    GameObject& label = MakeImage("Label", form, {540, 960}, {100, 100});
    label.GetComponent<Engine::Image>()->SetRaycastTarget(false);

    // The panel's group lets the button be hit only if it blocks raycasts itself and, unless it
    // ignores its parents, the form's group does too. The last row differs from the third just in
    // ignoreParents, which turns "none" into "Button".
    struct Case {
        const char* label;
        bool blocks, ignoreParents, formBlocks;
        const char* expected;
    } cases[] = {
        {"all allow", true, false, true, "Button"},
        {"group lets through", false, false, true, "none"},
        {"parent group lets through", true, false, false, "none"},
        {"group ignores its parents", true, true, false, "Button"},
    };
    for (const Case& c : cases) {
        group.SetBlocksRaycasts(c.blocks);
        group.SetIgnoreParentGroups(c.ignoreParents);
        // The first row adds the form's group; later rows find and reuse it.
        form.GetOrAddComponent<Engine::FadeGroup>().SetBlocksRaycasts(c.formBlocks);
        UIEventSystem::GetOrCreate().Invalidate();
        EXPECT_EQ(NameOf(UIEventSystem::GetOrCreate().Raycast({270, 480})), c.expected) << c.label;
        // The input system's answer has to agree with the raycast for each row.
        EXPECT_EQ(Engine::InputSystem::GetOrCreate().IsPointOverGui({270, 480}),
                  std::string(c.expected) != "none")
            << c.label;
    }
    // The last row left the button hit, so the miss below can only come from the panel being
    // inactive.
    panel.SetActive(false);
    UIEventSystem::GetOrCreate().Invalidate();
    EXPECT_FALSE(Engine::InputSystem::GetOrCreate().IsPointOverGui({270, 480}))
        << "inactive objects";
}

// The mouse and finger 0 go through the same sequences and must give the same events, apart from
// the pointer number.
TEST_F(UIEventsTest, MouseAndTouchSequencesReachTheNearestHandler) {
    GameObject& form = MakeCanvas("Form", 0);
    MakeImage("A", form, {200, 200}, {200, 200});
    GameObject& b = MakeImage("B", form, {800, 200}, {200, 200});
    // A child graphic without a handler of its own passes events to B.
    MakeImage("BIcon", b, {100, 100}, {50, 50}, /*handler=*/false);
    // In pixels, A covers 50 to 150 on both axes and B covers x 350 to 450. BIcon is offset by
    // (100, 100) from B's corner and so sits on B's centre. onB and onIcon are the same pixel,
    // where the icon is on top and B has the handler.
    const Vec2 onA{100, 100}, onB{400, 100}, onIcon{400, 100}, off{270, 800};

    for (const int finger : {Engine::Finger::kMouseIndex, 0}) {
        const std::string f = "@" + std::to_string(finger);
        events.clear();
        Frame({InputEvent::FingerDown(finger, onA)});
        Frame({InputEvent::FingerMove(finger, off)});
        Frame({InputEvent::FingerMove(finger, onA)});
        Frame({InputEvent::FingerUp(finger, onA)});
        // Leaving A while pressed does not cancel the press: the finger comes back and the release
        // still clicks. The exit after the release closes the sequence for the mouse as well as
        // for a touch.
        EXPECT_EQ(events, (std::vector<std::string>{"A:enter" + f, "A:down" + f, "A:exit" + f,
                                                    "A:enter" + f, "A:up" + f, "A:click" + f,
                                                    "A:exit" + f}))
            << "finger " << finger;

        events.clear();
        Frame({InputEvent::FingerDown(finger, onA)});
        Frame({InputEvent::FingerMove(finger, onIcon)});
        Frame({InputEvent::FingerUp(finger, onIcon)});
        // The release goes to A, which took the press, although the pointer is over B by then. B
        // hears only enter and exit.
        EXPECT_EQ(events, (std::vector<std::string>{"A:enter" + f, "A:down" + f, "A:exit" + f,
                                                    "B:enter" + f, "A:up" + f, "B:exit" + f}))
            << "no click when the finger comes up elsewhere; finger " << finger;

        events.clear();
        Frame({InputEvent::FingerDown(finger, onB), InputEvent::FingerUp(finger, onB)});
        // Down and up arrive together, and still the handler gets the whole sequence in order.
        EXPECT_EQ(events, (std::vector<std::string>{"B:enter" + f, "B:down" + f, "B:up" + f,
                                                    "B:click" + f, "B:exit" + f}))
            << "a tap within one frame; finger " << finger;
    }
}

// Each finger remembers what it pressed, and disabling a handler silences it without making its
// graphic transparent to the pointer.
TEST_F(UIEventsTest, TwoFingersKeepTheirOwnPressesAndDisabledHandlersHearNothing) {
    GameObject& form = MakeCanvas("Form", 0);
    GameObject& a = MakeImage("A", form, {200, 200}, {200, 200});
    MakeImage("B", form, {800, 200}, {200, 200});
    Frame({InputEvent::FingerDown(0, {100, 100}), InputEvent::FingerDown(1, {400, 100})});
    // The second finger lifts first; the press of finger 0 on A must survive this and still end in
    // a click.
    Frame({InputEvent::FingerUp(1, {400, 100})});
    Frame({InputEvent::FingerUp(0, {100, 100})});
    EXPECT_EQ(events, (std::vector<std::string>{"A:enter@0", "A:down@0", "B:enter@1", "B:down@1",
                                                "B:up@1", "B:click@1", "B:exit@1", "A:up@0",
                                                "A:click@0", "A:exit@0"}));

    events.clear();
    // Only the handler is disabled. The image stays a raycast target, which the last check depends
    // on.
    a.GetComponent<PointerLog>()->SetEnabled(false);
    Frame({InputEvent::FingerDown(0, {100, 100})});
    Frame({InputEvent::FingerUp(0, {100, 100})});
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Engine::InputSystem::GetOrCreate().IsPointOverGui({100, 100}))
        << "the graphic still blocks the pointer";
}

// Kept apart from UIEventsTest, whose constructor would already have made the event system.
class UIEventSystemCreationTest : public Test::WorldFixture {};

TEST_F(UIEventSystemCreationTest, TheFirstRaycasterBringsTheEventSystemAtTheEndOfTheFrame) {
    Engine::RegisterUIComponents();
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    canvas.AddComponent<Engine::UIRaycaster>();
    // Adding the raycaster must not add a system on the spot, only ask for one.
    EXPECT_EQ(world().FindSystem<UIEventSystem>(), nullptr)
        << "the world may be walking its systems";
    RunFrames(1);
    ASSERT_NE(world().FindSystem<UIEventSystem>(), nullptr);
    // The test never asks for an input system; it has to come along with the event system.
    EXPECT_NE(world().FindSystem<Engine::InputSystem>(), nullptr);
}

TEST_F(UIEventsTest, ScreenPointsBecomeLocalPointsOfARect) {
    GameObject& form = MakeCanvas("Form", 0);
    GameObject& image = MakeImage("Image", form, {300, 500}, {200, 100});
    auto& rect = *image.GetComponent<Engine::RectTransform>();
    rect.SetPivot({0, 1});  // the upper-left corner at (300, 500)
    // With the pivot at the upper-left, the rect spans canvas x 300 to 500 and y 400 to 500. Pixel
    // (250, 200) is canvas point (500, 400), which is (200, -100) from the pivot: local y runs
    // upwards, so points in the rect have negative y. Points on the edge count as inside.
    struct Case {
        const char* label = nullptr;
        Vec2 screen, local;
        bool inside = false;
    } cases[] = {
        {"the pivot", {150, 250}, {0, 0}, true},
        {"the far corner", {250, 200}, {200, -100}, true},
        {"left of the rect", {100, 250}, {-100, 0}, false},
        {"above it", {150, 260}, {0, 20}, false},
    };
    for (const Case& c : cases) {
        Vec2 local;
        // Succeeds for points outside the rect too; only RectangleContainsScreenPoint tells in
        // from out.
        ASSERT_TRUE(Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            rect, c.screen, nullptr, local))
            << c.label;
        EXPECT_NEAR(local.x, c.local.x, 1e-3f) << c.label;
        EXPECT_NEAR(local.y, c.local.y, 1e-3f) << c.label;
        EXPECT_EQ(
            Engine::RectTransformUtility::RectangleContainsScreenPoint(rect, c.screen, nullptr),
            c.inside)
            << c.label;
    }
    // Scaled by 2 about its pivot, the rect reaches twice as far.
    image.GetTransform().SetLocalScale({2, 2, 1});
    Vec2 local;
    // Canvas point (700, 300) is (400, -200) from the pivot, and the scale of 2 divides that to
    // (200, -100), the far corner again.
    ASSERT_TRUE(Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {350, 150},
                                                                                 nullptr, local));
    EXPECT_NEAR(local.x, 200, 1e-3f);
    EXPECT_NEAR(local.y, -100, 1e-3f);
    UIEventSystem::GetOrCreate().Invalidate();
    // Canvas point (680, 320) is inside only because of the scale; unscaled, the rect ends at x
    // 500.
    EXPECT_EQ(NameOf(UIEventSystem::GetOrCreate().Raycast({340, 160})), "Image");

    GameObject& loose = GameObject::Create("Loose");
    auto& looseRect = loose.AddComponent<Engine::RectTransform>();
    // The conversion needs the canvas to relate pixels to units, so without one it reports
    // failure.
    EXPECT_FALSE(Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(looseRect, {0, 0},
                                                                                  nullptr, local))
        << "no canvas above it";
}

}  // namespace
