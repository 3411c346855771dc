/*
 * Drives the input system from simulated SDL events and scripted events, runs whole frames, and
 * checks the fingers and keys that the game then sees. Events gathered before a frame take effect
 * when RunFrames or RunFrame runs it, so the tests feed or push first, then run, then read.
 * EventLog turns what handlers and key queries report into text lines that can be compared whole.
 * The timing cases pin down which frame a timed event lands in, and the recording test relies on
 * that rule: a recorded session, replayed through a script over two worlds, must give the same
 * lines and the same file.
 */
#include "engine/input/Input.h"

#include "support/TestWorld.h"

#include "engine/input/InputRecorder.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_touch.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::Finger;
using Engine::Input;
using Engine::InputEvent;
using Engine::InputSystem;
using Engine::Key;
using Engine::ScriptedInputSource;
using Engine::Vec2;

// Coordinates are SDL's window pixels with y growing downwards. Pass SDL_TOUCH_MOUSEID as `which`
// to imitate a click that SDL makes from a touch.
SDL_Event MouseButton(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Here x and y are fractions of the window from 0 to 1, not pixels, again with y downwards. The
// default device only has to differ from SDL_MOUSE_TOUCHID, which marks touches made from the
// mouse.
SDL_Event Touch(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event KeyEvent(bool down, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// The two data fields carry the new width and height for a size change; the focus event leaves
// them at 0.
SDL_Event WindowEvent(SDL_WindowEventID id, int w = 0, int h = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

// Writes down every finger handler call and every key press as a line naming
// the frame, so that two runs can be compared whole.
class EventLog {
public:
    // The handlers capture `this`, so a log must stay at one address while subscribed. Create it
    // once the world it listens to exists, because it subscribes to the input system found at that
    // moment.
    EventLog() {
        InputSystem& input = InputSystem::GetOrCreate();
        subscriptions_.push_back(
            input.OnFingerDown().Subscribe([this](const Finger& f) { Add("down", f); }));
        subscriptions_.push_back(
            input.OnFingerUpdate().Subscribe([this](const Finger& f) { Add("update", f); }));
        subscriptions_.push_back(
            input.OnFingerUp().Subscribe([this](const Finger& f) { Add("up", f); }));
    }
    // Call after each frame: keys keep their state until the next input phase.
    void NoteKeys() {
        // Down is asked before up, so a key pressed and released within one frame gives two lines
        // in that order.
        for (std::size_t k = 1; k < Engine::kKeyCount; ++k) {
            const Key key = static_cast<Key>(k);
            if (Input::GetKeyDown(key))
                lines.push_back(fmt::format("{} key {} down", Frame(), Engine::KeyName(key)));
            if (Input::GetKeyUp(key))
                lines.push_back(fmt::format("{} key {} up", Frame(), Engine::KeyName(key)));
        }
    }
    std::vector<std::string> lines;

private:
    // The first frame of a fresh world is number 1, and handlers inside a frame read the same
    // number as NoteKeys called straight after it.
    static long Frame() { return static_cast<long>(Engine::World::Get().GetTime().frameCount); }
    // fmt prints floats in their shortest round-trip form, so equal lines mean equal coordinates
    // and not merely close ones.
    void Add(const char* what, const Finger& f) {
        lines.push_back(fmt::format("{} {} {} at {},{} moved {},{} gui {}/{} tap {}", Frame(), what,
                                    f.Index(), f.ScreenPosition().x, f.ScreenPosition().y,
                                    f.ScreenDelta().x, f.ScreenDelta().y, f.IsOverGui(),
                                    f.StartedOverGui(), f.IsTap()));
    }
    // Members are destroyed in reverse order of declaration, so the subscriptions go before
    // `lines`, which their handlers write to.
    std::vector<Engine::Subscription> subscriptions_;
};

class InputTest : public Test::WorldFixture {
protected:
    InputSystem& input() { return InputSystem::GetOrCreate(); }
    void Feed(const SDL_Event& e) { input().HandlePlatformEvent(&e); }
    // The script is shared with the input system, so a test can keep the returned pointer and push
    // more events between frames.
    std::shared_ptr<ScriptedInputSource> AddScript() {
        auto script = std::make_shared<ScriptedInputSource>();
        input().AddSource(script);
        return script;
    }
};

// Follows one mouse finger through hover, press, drag, rest and release, then a second press that
// ends by loss of focus. SDL's y is flipped against the window height: a press at y 200 in 960
// pixels reads as 960 - 200 = 760.
TEST_F(InputTest, MouseIsFingerMinusOneWithItsDeltaInWindowPixelsYUp) {
    std::vector<Finger> downs, updates, ups;
    const Engine::Subscription onDown =
        input().OnFingerDown().Subscribe([&](const Finger& f) { downs.push_back(f); });
    const Engine::Subscription onUpdate =
        input().OnFingerUpdate().Subscribe([&](const Finger& f) { updates.push_back(f); });
    const Engine::Subscription onUp =
        input().OnFingerUp().Subscribe([&](const Finger& f) { ups.push_back(f); });

    Feed(MouseMotion(10, 10));  // hovering is no finger
    RunFrames(1);
    EXPECT_TRUE(Input::Fingers().empty());

    Feed(MouseButton(true, 100, 200));
    RunFrames(1);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].Index(), Finger::kMouseIndex);
    EXPECT_EQ(downs[0].ScreenPosition(), Vec2(100, 760));  // 960-pixel window, y up
    EXPECT_EQ(downs[0].ScreenDelta(), Vec2(0, 0));

    // Two motions before one frame add up to a single delta: from (100, 760) to (130, 780) is (30,
    // 20).
    Feed(MouseMotion(120, 190));
    Feed(MouseMotion(130, 180));
    RunFrames(1);
    ASSERT_NE(Input::FindFinger(-1), nullptr);
    EXPECT_EQ(Input::FindFinger(-1)->ScreenDelta(), Vec2(30, 20));
    RunFrames(1);
    EXPECT_EQ(Input::FindFinger(-1)->ScreenDelta(), Vec2(0, 0)) << "still finger, no delta";
    // The three updates come from the pressing frame, the dragging frame and the frame at rest.
    EXPECT_EQ(updates.size(), 3u) << "an update every frame the finger touches";

    // Touches that SDL mirrors as mouse clicks must not make a second finger.
    Feed(MouseButton(true, 5, 5, SDL_TOUCH_MOUSEID));
    // The release itself carries a position, 10 pixels right of the last motion at x 130, and no
    // separate motion event is needed for it to count.
    Feed(MouseButton(false, 140, 180));
    RunFrames(1);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].ScreenDelta(), Vec2(10, 0)) << "the lifting frame's move counts";
    EXPECT_FALSE(ups[0].IsTap()) << "a drag of 40 pixels";
    EXPECT_EQ(downs.size(), 1u);
    // A lifted finger can still be found during the frame in which it goes up; it is gone one
    // frame later.
    RunFrames(1);
    EXPECT_EQ(Input::FindFinger(-1), nullptr);

    // A window that loses focus may never hear the release.
    Feed(MouseButton(true, 50, 50));
    RunFrames(1);
    // No button release is fed here, so the second up must come from the focus event alone.
    Feed(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    RunFrames(1);
    EXPECT_EQ(ups.size(), 2u);
}

TEST_F(InputTest, TouchFingersTakeTheLowestFreeIndexFromZeroAndScaleByTheWindow) {
    // The size has to be known before the touches are scaled. With 1080 by 1920, the touch at
    // (0.5, 0.25) becomes 0.5 * 1080 = 540 and (1 - 0.25) * 1920 = 1440.
    Feed(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1080, 1920));
    Feed(Touch(SDL_FINGERDOWN, 1000, 0.5f, 0.25f));
    Feed(Touch(SDL_FINGERDOWN, 2000, 0.1f, 0.9f));
    Feed(Touch(SDL_FINGERDOWN, 3, 0.f, 0.f, SDL_MOUSE_TOUCHID));  // the mouse, mirrored
    RunFrames(1);
    ASSERT_EQ(Input::Fingers().size(), 2u);
    EXPECT_EQ(Input::FindFinger(0)->ScreenPosition(), Vec2(540, 1440));
    EXPECT_NEAR(Input::FindFinger(1)->ScreenPosition().x, 108.f, 1e-3f);
    EXPECT_NEAR(Input::FindFinger(1)->ScreenPosition().y, 192.f, 1e-3f);

    // Motion and lift fall in one frame, so index 0 is still taken in it and reports the whole
    // move, 0.1 * 1080 = 108 pixels.
    Feed(Touch(SDL_FINGERMOTION, 1000, 0.6f, 0.25f));
    Feed(Touch(SDL_FINGERUP, 1000, 0.6f, 0.25f));
    RunFrames(1);
    EXPECT_TRUE(Input::FindFinger(0)->WentUpThisFrame());
    EXPECT_NEAR(Input::FindFinger(0)->ScreenDelta().x, 108.f, 1e-3f);

    // The SDL id 4000 has nothing to do with the index: the new touch gets 0, while the finger
    // still down keeps 1.
    Feed(Touch(SDL_FINGERDOWN, 4000, 0.2f, 0.5f));
    Feed(Touch(SDL_FINGERMOTION, 5000, 0.2f, 0.5f));  // never went down: nothing to follow
    RunFrames(1);
    ASSERT_EQ(Input::Fingers().size(), 2u);
    EXPECT_TRUE(Input::FindFinger(0)->WentDownThisFrame()) << "index 0 was free again";
    EXPECT_FALSE(Input::FindFinger(1)->WentDownThisFrame());
}

TEST_F(InputTest, StartedOverGuiIsKeptWhileTheFingerMovesOffTheUi) {
    input().SetOverGuiQuery([](Vec2 p) { return p.x < 100; });  // a panel on the left
    auto script = AddScript();
    script->Push(InputEvent::FingerDown(0, {50, 500}));
    script->Push(InputEvent::FingerDown(1, {300, 500}));
    RunFrames(1);
    EXPECT_TRUE(Input::FindFinger(0)->StartedOverGui());
    EXPECT_TRUE(Input::FindFinger(0)->IsOverGui());
    EXPECT_FALSE(Input::FindFinger(1)->StartedOverGui());

    // The two fingers swap sides of the edge at x 100. IsOverGui follows the current position,
    // while StartedOverGui keeps the answer from the moment of going down.
    script->Push(InputEvent::FingerMove(0, {300, 500}));
    script->Push(InputEvent::FingerMove(1, {60, 500}));
    RunFrames(1);
    EXPECT_TRUE(Input::FindFinger(0)->StartedOverGui());
    EXPECT_FALSE(Input::FindFinger(0)->IsOverGui());
    EXPECT_FALSE(Input::FindFinger(1)->StartedOverGui());
    EXPECT_TRUE(Input::FindFinger(1)->IsOverGui());
}

TEST_F(InputTest, KeyDownOnlyInItsFrameHeldUntilReleased) {
    Feed(KeyEvent(true, SDLK_q));
    RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(Key::Q));
    EXPECT_TRUE(Input::GetKey(Key::Q));
    EXPECT_FALSE(Input::GetKeyDown(Key::W));

    Feed(KeyEvent(true, SDLK_q, /*repeat=*/true));
    RunFrames(1);
    EXPECT_FALSE(Input::GetKeyDown(Key::Q)) << "auto-repeat is not a press";
    EXPECT_TRUE(Input::GetKey(Key::Q));

    Feed(KeyEvent(false, SDLK_q));
    Feed(KeyEvent(true, SDLK_F12));
    Feed(KeyEvent(true, SDLK_TAB));  // not a key the game reads
    RunFrames(1);
    EXPECT_TRUE(Input::GetKeyUp(Key::Q));
    EXPECT_FALSE(Input::GetKey(Key::Q));
    EXPECT_TRUE(Input::GetKeyDown(Key::F12));
    RunFrames(1);
    EXPECT_FALSE(Input::GetKeyUp(Key::Q));
    EXPECT_FALSE(Input::GetKeyDown(Key::F12));
}

TEST_F(InputTest, RepeatedPressesAndTouchesInOneFrameAreSeenOneFrameApart) {
    // A fast double tap (or a bot) can press, release and press again before
    // a frame begins; neither press may be lost.
    EventLog seen;
    auto script = AddScript();
    for (const InputEvent& e :
         {InputEvent::KeyPress(Key::P), InputEvent::KeyRelease(Key::P),
          InputEvent::KeyPress(Key::P), InputEvent::FingerDown(0, {10, 10}),
          InputEvent::FingerUp(0, {12, 10}), InputEvent::FingerDown(0, {40, 10}),
          InputEvent::FingerUp(0, {40, 10})})
        script->Push(e);
    // The seven events spread over three frames as two, three and two: P down and up; P down with
    // the first touch; then the second touch, held back because finger 0 was already used in frame
    // 2.
    RunFrames(1);
    seen.NoteKeys();
    RunFrames(1);
    seen.NoteKeys();
    RunFrames(1);
    seen.NoteKeys();
    // Events keep their order: the second press of P holds back all that
    // follows it. A finger that goes down and up in one frame is told both
    // with the frame's final state.
    const std::vector<std::string> expected = {
        "1 key P down",
        "1 key P up",
        "2 down 0 at 12,10 moved 2,0 gui false/false tap true",
        "2 update 0 at 12,10 moved 2,0 gui false/false tap true",
        "2 up 0 at 12,10 moved 2,0 gui false/false tap true",
        "2 key P down",
        "3 down 0 at 40,10 moved 0,0 gui false/false tap true",
        "3 update 0 at 40,10 moved 0,0 gui false/false tap true",
        "3 up 0 at 40,10 moved 0,0 gui false/false tap true",
    };
    EXPECT_EQ(seen.lines, expected);
}

TEST_F(InputTest, HandlerRemovedDuringDeliveryIsNotCalled) {
    int firstCalls = 0, secondCalls = 0;
    // Declared before `first`, whose handler refers to both. `second` is still empty when that
    // handler is subscribed, but is filled before any finger arrives.
    Engine::Subscription second, third;
    const Engine::Subscription first = input().OnFingerDown().Subscribe([&](const Finger&) {
        ++firstCalls;
        second.Reset();  // its owner went away
        third = input().OnFingerDown().Subscribe([&](const Finger&) { ++secondCalls; });
    });
    // The removed handler and the one added during delivery share this counter, so a zero shows
    // that neither was called.
    second = input().OnFingerDown().Subscribe([&](const Finger&) { ++secondCalls; });
    AddScript()->Push(InputEvent::FingerDown(0, {1, 1}));
    RunFrames(1);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0) << "removed before its turn; the added one waits for the next finger";
}

// Frames are counted from 1, so frame n begins after n - 1 steps. With steps of 0.25, an event at
// 0.3 misses frame 2 (time 0.25) and goes in frame 3 (time 0.5).
struct ReplayCase {
    const char* name;  // of the test case
    float frameDt;
    double eventTime;
    long expectedFrame;
};

class ScriptTimingTest : public InputTest, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(ScriptTimingTest, EventGoesAtTheFirstInputPhaseAtOrAfterItsTime) {
    const ReplayCase c = GetParam();
    auto script = AddScript();
    // The doubled braces are fmt's escape for literal ones. The time is printed in round-trip
    // form, so the script reads back the very double of the case.
    ASSERT_EQ(
        script->LoadText(
            fmt::format(R"({{"t": {}, "type": "down", "finger": 3, "x": 1, "y": 2}})", c.eventTime),
            "timing"),
        1u);
    // Stays 0 if the event never arrives, which no case expects.
    long frameSeen = 0;
    const Engine::Subscription onDown = input().OnFingerDown().Subscribe(
        [&](const Finger&) { frameSeen = world().GetTime().frameCount; });
    // Two frames more than needed, so an event that comes slightly late shows up with its wrong
    // frame number.
    RunFrames(static_cast<int>(c.expectedFrame) + 2, c.frameDt);
    EXPECT_EQ(frameSeen, c.expectedFrame);
    EXPECT_TRUE(script->IsFinished());
}

// Six steps of 1.f/60.f sum to about 0.1000000052, a little less than 0.10000000801, yet frame 7
// is still expected: an event a few billionths of a second past the frame's time is not put off to
// the next. The names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Frames, ScriptTimingTest,
    ::testing::Values(ReplayCase{"QuarterSteps_AtTheStart", 0.25f, 0.0, 1},
                      ReplayCase{"QuarterSteps_OnAStep", 0.25f, 0.25, 2},
                      ReplayCase{"QuarterSteps_BetweenSteps", 0.25f, 0.3, 3},
                      ReplayCase{"QuarterSteps_AfterOneSecond", 0.25f, 1.0, 5},
                      // Sums of float steps land a hair off 0.1 and 0.5.
                      ReplayCase{"SixtiethSteps_AtATenth", 1.f / 60.f, 0.1, 7},
                      ReplayCase{"SixtiethSteps_AtAHalf", 1.f / 60.f, 0.5, 31},
                      ReplayCase{"SixtiethSteps_AHairPastATenth", 1.f / 60.f, 0.10000000801, 7}),
    [](const ::testing::TestParamInfo<ReplayCase>& info) { return std::string(info.param.name); });

TEST_F(InputTest, BrokenScriptLinesAreLoggedAndSkipped) {
    const std::string text =
        "{\"t\": 0, \"type\": \"down\", \"finger\": 0, \"x\": 10, \"y\": 20}\n"
        "not json\n"
        "[1, 2]\n"
        "{\"type\": \"down\", \"finger\": 0, \"x\": 1, \"y\": 2}\n"
        "{\"t\": -1, \"type\": \"down\", \"finger\": 0, \"x\": 1, \"y\": 2}\n"
        "{\"t\": 1, \"type\": \"jump\", \"finger\": 0, \"x\": 1, \"y\": 2}\n"
        "\n"
        "{\"t\": 1, \"type\": \"move\", \"finger\": 1.5, \"x\": 1, \"y\": 2}\n"
        "{\"t\": 1, \"type\": \"move\", \"finger\": -2, \"x\": 1, \"y\": 2}\n"
        "{\"t\": 1, \"type\": \"move\", \"finger\": 0, \"x\": \"1\", \"y\": 2}\n"
        "{\"t\": 1, \"type\": \"move\", \"finger\": 0, \"x\": 1e39, \"y\": 2}\n"
        "{\"t\": 1, \"type\": \"key\", \"key\": \"Tab\"}\n"
        "{\"t\": 1, \"type\": \"key\", \"key\": \"Q\", \"down\": \"yes\"}\n"
        "{\"t\": 0, \"type\": \"key\", \"key\": \"q\"}\r\n"
        "{\"t\": 0, \"type\": \"up\", \"finger\": 0, \"x\": 15, \"y\": 20}";
    auto script = AddScript();
    EXPECT_EQ(script->LoadText(text, "broken.jsonl"), 3u);
    for (const int line : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13})
        EXPECT_TRUE(
            log.Contains(Engine::LogLevel::Warning,
                         fmt::format("Skipping line {} of the input script 'broken.jsonl'", line)))
            << "line " << line;
    EXPECT_EQ(log.Count("Skipping line"), 11u) << "blank lines are no events and no errors";

    EventLog seen;
    RunFrames(1);
    seen.NoteKeys();
    EXPECT_EQ(seen.lines,
              (std::vector<std::string>{"1 down 0 at 15,20 moved 5,0 gui false/false tap true",
                                        "1 update 0 at 15,20 moved 5,0 gui false/false tap true",
                                        "1 up 0 at 15,20 moved 5,0 gui false/false tap true",
                                        "1 key Q down"}));
}

TEST_F(InputTest, MissingScriptFileIsAnError) {
    ScriptedInputSource script;
    EXPECT_FALSE(script.LoadFile("/nonexistent/input.jsonl"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Can not read the input script"));
}

// A session of two worlds (the application restarts in the middle), driven
// by `drive` before each frame; answers what the game saw.
std::vector<std::string> RunSession(const std::shared_ptr<Engine::InputSource>& source,
                                    const std::shared_ptr<Engine::InputRecorder>& recorder,
                                    const std::function<void(int world, int frame)>& drive) {
    std::vector<std::string> seen;
    // The same source and recorder serve both worlds, and the script's time runs on between them.
    // Each world lasts 30 / 60 = 0.5 seconds, so an event at 0.6 falls in the second.
    for (int w = 0; w < 2; ++w) {
        Engine::World world;
        InputSystem::GetOrCreate().AddSource(source);
        InputSystem::GetOrCreate().SetRecorder(recorder);
        // Declared after the world and so destroyed before it; its lines are copied out at the end
        // of each round.
        EventLog log;
        for (int frame = 0; frame < 30; ++frame) {
            // Must come before RunFrame, so that what it feeds belongs to this frame.
            drive(w, frame);
            world.RunFrame(1.f / 60.f);
            log.NoteKeys();
        }
        seen.insert(seen.end(), log.lines.begin(), log.lines.end());
    }
    // Closed before returning, since the caller goes on to read the recorded file.
    recorder->Close();
    return seen;
}

TEST(InputRecordingTest, RecordThenReplayGivesTheSameEventStreamAcrossARestart) {
    ::Test::LogCapture logs;
    Engine::Log::SetConsoleEnabled(false);
    const ::Test::TempDir dir;

    // The recorded run: a bot's pushes plus live mouse, touch and key events.
    auto bot = std::make_shared<ScriptedInputSource>();
    // Some coordinates are fractions, such as 281.5 and 1.25, so the comparison also covers how
    // they survive being written as text and read back.
    bot->Push(InputEvent::FingerDown(-1, {270, 700}, 0.05));
    bot->Push(InputEvent::FingerMove(-1, {281.5f, 700}, 0.1));
    bot->Push(InputEvent::FingerUp(-1, {290, 650}, 0.2));
    bot->Push(InputEvent::KeyPress(Key::R, 0.3));
    bot->Push(InputEvent::FingerDown(0, {1.25f, 2.5f}, 0.6));  // in the second world
    bot->Push(InputEvent::FingerUp(0, {3, 4}, 0.7));
    auto recorder = std::make_shared<Engine::InputRecorder>();
    ASSERT_TRUE(recorder->Open(dir.File("first.jsonl")));
    const auto live = [](int w, int frame) {
        // Looks the input system up on each call, because the second world has a different one
        // from the first.
        const auto feed = [](const SDL_Event& e) {
            InputSystem::GetOrCreate().HandlePlatformEvent(&e);
        };
        // Frames count from 0 here, so frame 3 begins after three steps, at about 0.05 seconds,
        // together with the bot's first event.
        if (w == 0 && frame == 3) {
            feed(Touch(SDL_FINGERDOWN, 77, 0.25f, 0.5f));
            feed(KeyEvent(true, SDLK_SPACE));
        }
        if (w == 0 && frame == 4)
            feed(Touch(SDL_FINGERMOTION, 77, 0.3f, 0.45f));
        if (w == 0 && frame == 8) {
            feed(Touch(SDL_FINGERUP, 77, 0.3f, 0.45f));
            feed(KeyEvent(false, SDLK_SPACE));
        }
        if (w == 1 && frame == 5)
            feed(MouseButton(true, 33, 44));
        if (w == 1 && frame == 6)
            feed(MouseMotion(35, 40));
    };
    const std::vector<std::string> recorded = RunSession(bot, recorder, live);
    // Guards the comparison below, which two nearly empty streams would pass as well.
    ASSERT_GT(recorded.size(), 20u);

    auto replay = std::make_shared<ScriptedInputSource>();
    ASSERT_TRUE(replay->LoadFile(dir.File("first.jsonl")));
    auto again = std::make_shared<Engine::InputRecorder>();
    ASSERT_TRUE(again->Open(dir.File("second.jsonl")));
    // Nothing is fed live this time: touches, keys and mouse must all come from the recording.
    const std::vector<std::string> replayed = RunSession(replay, again, [](int, int) {});

    EXPECT_EQ(replayed, recorded);
    // Recording the replay must give the same bytes, which holds only if each event, stamped with
    // its frame's time, goes back into that same frame.
    EXPECT_EQ(::Test::ReadFile(dir.Path() / "second.jsonl"),
              ::Test::ReadFile(dir.Path() / "first.jsonl"));
    EXPECT_FALSE(logs.Contains(Engine::LogLevel::Warning, "Skipping"));
    const std::string first = ::Test::ReadFile(dir.Path() / "first.jsonl");
    // Platform events come first; each is stamped with the time of the frame that saw it.
    EXPECT_EQ(first.substr(0, first.find('\n')),
              R"({"t": 0.05000000260770321, "type": "down", "finger": 0, "x": 135, "y": 480})");
    // The bot asked for 0.05, but the file holds the time of the frame that delivered the event,
    // three float steps of 1.f/60.f.
    EXPECT_NE(
        first.find(
            R"({"t": 0.05000000260770321, "type": "down", "finger": -1, "x": 270, "y": 700})"),
        std::string::npos);
}

}  // namespace
