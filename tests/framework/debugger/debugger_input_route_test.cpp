// Which window events the debugger UI keeps from the game: presses at their
// own position against the windows last drawn, and the rest of a gesture
// with whoever took its start.

#include "engine/platform/ImGuiLayer.h"

#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::DebuggerInputRoute;

// The window size that SetFrame gets. SDL reports touch positions as fractions of the window, so
// Finger divides by these sizes and the tests can give mouse and touch positions in the same
// pixels.
constexpr float kWidth = 400.f;
constexpr float kHeight = 800.f;
// The debugger window over the top half, as the overlay first places it.
const DebuggerInputRoute::Area kDebuggerWindow{8.f, 8.f, 392.f, 400.f};

// The button defaults to the left one, and the position is part of the event itself, so a press
// can be judged without an earlier motion event.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event MouseMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// Carries a turn of one step and no position: the route has to place a wheel event by the last
// motion it was shown.
SDL_Event Wheel() {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 1;
    return event;
}

// Takes pixels and stores fractions: (200, 600) becomes (0.5, 0.75). The touch device is fixed at
// 1; a test that needs another device overwrites touchId afterwards.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = id;
    event.tfinger.x = x / kWidth;
    event.tfinger.y = y / kHeight;
    return event;
}

SDL_Event Key(Uint32 type, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    return event;
}

SDL_Event Window(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    return event;
}

// Each test starts with a new route that has seen no frame and holds no press. Open and Close
// stand for a frame having been drawn with or without the debugger, and may be called in the
// middle of a gesture, because they replace only the frame's state and not the presses the route
// remembers.
class DebuggerInputRouteTest : public ::testing::Test {
protected:
    void Open(bool wantsKeyboard = false) {
        route.SetFrame({kDebuggerWindow}, kWidth, kHeight, wantsKeyboard);
    }
    void Close() { route.SetFrame({}, kWidth, kHeight, false); }
    bool Takes(const SDL_Event& event) { return route.TakesEvent(&event); }

    DebuggerInputRoute route;
};

// SetFrame is never called here, so this covers the route's state before any frame. A null event
// must be answered with false as well.
TEST_F(DebuggerInputRouteTest, NothingIsTakenWhileTheDebuggerDrawsNoWindow) {
    const std::vector<SDL_Event> events = {
        MouseMotion(100, 100),
        MouseButton(SDL_MOUSEBUTTONDOWN, 100, 100),
        MouseButton(SDL_MOUSEBUTTONUP, 100, 100),
        Wheel(),
        Finger(SDL_FINGERDOWN, 1, 100, 100),
        Finger(SDL_FINGERUP, 1, 100, 100),
        Key(SDL_KEYDOWN, SDL_SCANCODE_P),
    };
    for (const SDL_Event& event : events)
        EXPECT_FALSE(Takes(event)) << "event type " << event.type;
    EXPECT_FALSE(route.TakesEvent(nullptr));
}

// Each row is one gesture of the mouse's left button, played from the start.
struct MouseGestureCase {
    std::string name;
    int downX, downY;
    int moveX, moveY;
    int upX, upY;
    bool taken;
};

// Reuses the fixture's route, so each row of the table gets a fresh one and no press leaks from
// one gesture into the next.
class MouseGestureTest : public DebuggerInputRouteTest,
                         public ::testing::WithParamInterface<MouseGestureCase> {};

TEST_P(MouseGestureTest, TheWholeGestureGoesWhereItsPressWent) {
    const MouseGestureCase& c = GetParam();
    Open();
    // The pointer was last seen elsewhere: the press is judged where it lands.
    EXPECT_FALSE(Takes(MouseMotion(c.upX, c.upY)));
    // This answer decides the gesture: the motion and the release after it must get the same one,
    // whatever their own positions are.
    EXPECT_EQ(Takes(MouseButton(SDL_MOUSEBUTTONDOWN, c.downX, c.downY)), c.taken);
    EXPECT_EQ(Takes(MouseMotion(c.moveX, c.moveY)), c.taken);
    EXPECT_EQ(Takes(MouseButton(SDL_MOUSEBUTTONUP, c.upX, c.upY)), c.taken);
    // The pointer returns to where the press landed, which for the taken rows is inside the
    // window. It is still not taken, since a motion with no button held belongs to the game.
    EXPECT_FALSE(Takes(MouseMotion(c.downX, c.downY))) << "hovering afterwards is the game's";
}

// The area is given as left, top, right and bottom, so its right edge is at 392 and a click at x =
// 396 misses it; were 392 a width, the edge would be at 400 and the click would hit. The corner
// row shows that the left and top edges themselves belong to the window.
INSTANTIATE_TEST_SUITE_P(
    Gestures, MouseGestureTest,
    ::testing::Values(
        MouseGestureCase{"ClickOnTheWindow", 200, 200, 201, 200, 201, 200, true},
        MouseGestureCase{"DragThatLeavesTheWindow", 200, 200, 200, 600, 200, 700, true},
        MouseGestureCase{"SteeringThatCrossesTheWindow", 200, 600, 200, 200, 200, 100, false},
        MouseGestureCase{"ClickBesideTheWindow", 396, 200, 396, 200, 396, 200, false},
        MouseGestureCase{"ClickOnItsTopLeftCorner", 8, 8, 8, 8, 8, 8, true}),
    [](const ::testing::TestParamInfo<MouseGestureCase>& info) { return info.param.name; });

// Once the window list is empty, position can no longer explain a taken release, so the route must
// remember that it took the press. After that release the same spot is free again.
TEST_F(DebuggerInputRouteTest, ThePressThatClosesTheWindowKeepsItsRelease) {
    Open();
    EXPECT_TRUE(Takes(MouseButton(SDL_MOUSEBUTTONDOWN, 380, 20)));
    Close();  // the close button hides the window before the release arrives
    EXPECT_TRUE(Takes(MouseButton(SDL_MOUSEBUTTONUP, 380, 20)));
    EXPECT_FALSE(Takes(MouseButton(SDL_MOUSEBUTTONDOWN, 380, 20))) << "the game's again";
}

// Ownership is kept per button: the left press lands below the window and is the game's, the right
// one lands on it and is the debugger's.
TEST_F(DebuggerInputRouteTest, TheGameKeepsItsDragWhileTheDebuggerHoldsAnotherButton) {
    Open();
    EXPECT_FALSE(Takes(MouseButton(SDL_MOUSEBUTTONDOWN, 200, 600)));
    EXPECT_TRUE(Takes(MouseButton(SDL_MOUSEBUTTONDOWN, 200, 200, SDL_BUTTON_RIGHT)));
    // A motion event serves both held buttons at once, and the game's drag wins. The debugger gets
    // motion only after the left button is up, even though the pointer is still outside its
    // window.
    EXPECT_FALSE(Takes(MouseMotion(220, 600)));
    EXPECT_FALSE(Takes(MouseButton(SDL_MOUSEBUTTONUP, 220, 600)));
    EXPECT_TRUE(Takes(MouseMotion(230, 600))) << "now only the debugger holds one";
    EXPECT_TRUE(Takes(MouseButton(SDL_MOUSEBUTTONUP, 230, 600, SDL_BUTTON_RIGHT)));
}

// The motions are sent only to move the remembered pointer, so their results are ignored.
TEST_F(DebuggerInputRouteTest, TheWheelGoesWithThePointerItTurnsUnder) {
    Open();
    Takes(MouseMotion(200, 200));
    EXPECT_TRUE(Takes(Wheel()));
    Takes(MouseMotion(200, 600));
    EXPECT_FALSE(Takes(Wheel()));
}

// Two fingers are down together and cross over: finger 1 leaves the window while finger 2 enters
// it. Each keeps the answer its landing got, so the route must look a finger up by id and not by
// where it is now.
TEST_F(DebuggerInputRouteTest, EachFingerGoesWhereItLanded) {
    Open();
    EXPECT_TRUE(Takes(Finger(SDL_FINGERDOWN, 1, 200, 200)));
    EXPECT_FALSE(Takes(Finger(SDL_FINGERDOWN, 2, 200, 600)));
    EXPECT_TRUE(Takes(Finger(SDL_FINGERMOTION, 1, 200, 700))) << "out of the window";
    EXPECT_FALSE(Takes(Finger(SDL_FINGERMOTION, 2, 200, 100))) << "into the window";
    EXPECT_TRUE(Takes(Finger(SDL_FINGERUP, 1, 200, 700)));
    EXPECT_FALSE(Takes(Finger(SDL_FINGERUP, 2, 200, 100)));
    EXPECT_FALSE(Takes(Finger(SDL_FINGERMOTION, 1, 200, 200))) << "a lifted finger is forgotten";
    // The same finger id from another device is another finger.
    EXPECT_TRUE(Takes(Finger(SDL_FINGERDOWN, 3, 200, 200)));
    // Finger 3 landed on device 1 and was taken. Its id with device 2 matches no held finger, so
    // the release goes to the game although its position is on the window.
    SDL_Event other = Finger(SDL_FINGERUP, 3, 200, 200);
    other.tfinger.touchId = 2;
    EXPECT_FALSE(Takes(other));
}

// A key follows the same rule as a button: whoever got the press gets its repeats and its release.
// Whether a widget wants the keyboard matters only for a key that is not yet held.
TEST_F(DebuggerInputRouteTest, KeysGoToTheDebuggerOnlyWhileAWidgetHoldsTheKeyboard) {
    Open(false);
    EXPECT_FALSE(Takes(Key(SDL_KEYDOWN, SDL_SCANCODE_P))) << "the player's debug keys still work";
    Open(true);
    EXPECT_FALSE(Takes(Key(SDL_KEYUP, SDL_SCANCODE_P))) << "its press went to the game";
    EXPECT_TRUE(Takes(Key(SDL_KEYDOWN, SDL_SCANCODE_Q)));
    EXPECT_FALSE(Takes(Key(SDL_KEYDOWN, SDL_SCANCODE_F1))) << "F1 always toggles the debugger";
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    EXPECT_TRUE(Takes(text));
    Open(false);
    EXPECT_TRUE(Takes(Key(SDL_KEYDOWN, SDL_SCANCODE_Q))) << "a repeat of a key it holds";
    EXPECT_TRUE(Takes(Key(SDL_KEYUP, SDL_SCANCODE_Q))) << "the release follows the press";
    EXPECT_FALSE(Takes(Key(SDL_KEYDOWN, SDL_SCANCODE_Q)));
}

// Puts one press of each kind in the debugger's hands, then loses the focus. The releases may
// never arrive after that, and a hold that stayed would go on taking events from the game.
TEST_F(DebuggerInputRouteTest, LosingFocusForgetsThePressesTheDebuggerHeld) {
    Open(true);
    EXPECT_TRUE(Takes(MouseButton(SDL_MOUSEBUTTONDOWN, 200, 200)));
    EXPECT_TRUE(Takes(Finger(SDL_FINGERDOWN, 1, 200, 200)));
    EXPECT_TRUE(Takes(Key(SDL_KEYDOWN, SDL_SCANCODE_Q)));
    EXPECT_FALSE(Takes(Window(SDL_WINDOWEVENT_FOCUS_LOST))) << "the game lifts its own";
    // With no window and no wish for the keyboard, only a remembered press could make the route
    // take the three events below.
    Close();
    EXPECT_FALSE(Takes(MouseMotion(200, 600)));
    EXPECT_FALSE(Takes(Finger(SDL_FINGERMOTION, 1, 200, 200)));
    EXPECT_FALSE(Takes(Key(SDL_KEYUP, SDL_SCANCODE_Q)));
}

}  // namespace
