/*
 * Tests how the debugger component manages its windows and what opens it. Test windows write each
 * lifecycle call to a journal shared with the fixture, so a test can compare the exact order of
 * calls. Input is pushed into a scripted source and takes effect when the world runs a frame.
 * Registering and selecting windows act at once, while updates and start-up happen only in frames.
 * Availability and the startup windows are static state, so the tests that change them must put
 * them back.
 */
#include "support/TestWorld.h"

#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/scene/GameObject.h"
#include "framework/debugger/DebuggerComponent.h"
#include "framework/debugger/ScriptedDebuggerGui.h"

#include <gtest/gtest.h>

namespace {

// Writes each call to the journal together with its name. Updates are only counted, so the journal
// does not depend on how many frames a test runs.
class Window final : public Framework::DebuggerWindow {
public:
    Window(std::string name, std::vector<std::string>& journal)
        : name_(std::move(name)), journal_(journal) {}
    void OnInitialize(const std::vector<std::string>& args) override {
        journal_.push_back("init " + name_ + (args.empty() ? "" : " " + args[0]));
    }
    void OnShutdown() override { journal_.push_back("shutdown " + name_); }
    void OnEnter() override { journal_.push_back("enter " + name_); }
    void OnLeave() override { journal_.push_back("leave " + name_); }
    void OnUpdate(float, float) override { ++updates; }
    void OnDraw(Framework::DebuggerGui&) override { journal_.push_back("draw " + name_); }
    int updates = 0;

private:
    std::string name_;
    // A reference to the fixture's list, which must outlive the window because OnLeave and
    // OnShutdown still write to it.
    std::vector<std::string>& journal_;
};

// The debugger is created in the constructor but starts in the first frame, so a test can still
// register windows ahead of the built-in pages.
class DebuggerTest : public ::Test::WorldFixture {
protected:
    DebuggerTest() {
        debugger =
            &Engine::GameObject::Create("Debugger").AddComponent<Framework::DebuggerComponent>();
    }
    // The windows write to the journal until the debugger goes.
    ~DebuggerTest() override { world().DestroyImmediate(debugger->GetGameObject()); }
    // Not owned: the world holds the object, and the destructor above destroys it while the
    // journal still exists.
    Framework::DebuggerComponent* debugger = nullptr;
    std::vector<std::string> journal;
    ::Test::ScriptedDebuggerGui gui;
};

// The first window registered is selected and entered at once, even though the debugger is hidden.
// Being shown decides only whether the selected window is updated and drawn.
TEST_F(DebuggerTest, TheSelectedWindowRunsOnlyWhileTheWindowIsShown) {
    auto language = std::make_unique<Window>("Language", journal);
    Window* const languageWindow = language.get();
    ASSERT_TRUE(
        debugger->RegisterDebuggerWindow("Other/Change Language", std::move(language), {"zh"}));
    ASSERT_TRUE(debugger->RegisterDebuggerWindow("Profiler/Memory",
                                                 std::make_unique<Window>("Memory", journal)));
    // A taken path and a malformed one are both refused, and the refused window is never
    // initialised: no "init X" appears in the journal at the end.
    EXPECT_FALSE(debugger->RegisterDebuggerWindow("Other/Change Language",
                                                  std::make_unique<Window>("X", journal)));
    for (const char* bad : {"", "/Lead", "Trail/", "Two//Slashes"})
        EXPECT_FALSE(debugger->RegisterDebuggerWindow(bad, std::make_unique<Window>("X", journal)))
            << bad;
    EXPECT_EQ(debugger->SelectedWindowPath(), "Other/Change Language");

    // The same two frames and one draw are run hidden and then shown. Only the second round
    // counts: two updates and a single "draw Language".
    RunFrames(2);
    debugger->DrawSelectedWindow(gui);
    EXPECT_EQ(languageWindow->updates, 0) << "the window is hidden";
    debugger->SetActiveWindow(true);
    RunFrames(2);
    debugger->DrawSelectedWindow(gui);
    EXPECT_EQ(languageWindow->updates, 2);

    EXPECT_TRUE(debugger->SelectDebuggerWindow("Profiler/Memory"));
    EXPECT_FALSE(debugger->SelectDebuggerWindow("No/Such"));
    // Removing the selected window leaves it before shutting it down, and nothing is selected in
    // its place.
    EXPECT_TRUE(debugger->UnregisterDebuggerWindow("Profiler/Memory"));
    EXPECT_EQ(debugger->SelectedWindowPath(), "");
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "init Language zh", "enter Language", "init Memory", "draw Language",
                           "leave Language", "enter Memory", "leave Memory", "shutdown Memory"}));
}

// Each helper pushes one event and runs one frame, so every change of the key is seen in a frame
// of its own. Only a fresh press toggles, which is why the key has to be released between two of
// them.
TEST_F(DebuggerTest, F1FromTheInputLayerShowsAndHidesTheWindow) {
    auto keys = std::make_shared<Engine::ScriptedInputSource>();
    Engine::InputSystem::GetOrCreate().AddSource(keys);
    const auto press = [&] {
        keys->Push(Engine::InputEvent::KeyPress(Engine::Key::F1));
        RunFrames(1);
    };
    const auto release = [&] {
        keys->Push(Engine::InputEvent::KeyRelease(Engine::Key::F1));
        RunFrames(1);
    };

    press();
    EXPECT_TRUE(debugger->ActiveWindow());
    RunFrames(3);
    EXPECT_TRUE(debugger->ActiveWindow()) << "holding the key is one press";
    release();
    press();
    EXPECT_FALSE(debugger->ActiveWindow());
    release();

    // This switches off the component itself, not its window, which was already hidden by the
    // second press.
    debugger->SetActive(false);
    press();
    EXPECT_FALSE(debugger->ActiveWindow()) << "an inactive debugger ignores the key";
}

TEST_F(DebuggerTest, WhereDebuggersAreUnavailableNothingOpensOrDrawsOne) {
    // Availability is static and would carry over into other tests. The destructor restores it
    // even when an ASSERT returns early.
    struct Restore {
        ~Restore() { Framework::DebuggerComponent::SetAvailable(true); }
    } restore;
    auto language = std::make_unique<Window>("Language", journal);
    Window* const languageWindow = language.get();
    ASSERT_TRUE(debugger->RegisterDebuggerWindow("Other/Change Language", std::move(language)));
    auto input = std::make_shared<Engine::ScriptedInputSource>();
    Engine::InputSystem::GetOrCreate().AddSource(input);

    Framework::DebuggerComponent::SetAvailable(false);
    input->Push(Engine::InputEvent::KeyPress(Engine::Key::F1));
    RunFrames(1);
    input->Push(Engine::InputEvent::KeyRelease(Engine::Key::F1));
    for (const int finger : {0, 1, 2})
        input->Push(Engine::InputEvent::FingerDown(finger, {100.f + 50.f * finger, 400.f}));
    RunFrames(1);
    EXPECT_FALSE(debugger->ActiveWindow()) << "neither F1 nor three fingers open it";
    EXPECT_FALSE(debugger->IsActive());
    // The request is remembered but has no effect yet. Once debuggers are available again, the
    // window runs without a second call.
    debugger->SetActiveWindow(true);  // as the launch may, from the game settings
    RunFrames(1);
    debugger->DrawSelectedWindow(gui);
    EXPECT_EQ(languageWindow->updates, 0);
    // Registering still initialises and enters the window; only drawing and updating are held
    // back.
    EXPECT_EQ(journal, (std::vector<std::string>{"init Language", "enter Language"}));

    Framework::DebuggerComponent::SetAvailable(true);
    RunFrames(1);
    EXPECT_EQ(languageWindow->updates, 1) << "the same component runs where it may";
}

// The window toggles when the number of fingers down reaches three, whether they land in one frame
// or over several. A finger pushed at index 2 lands at x = 100 + 50 * 2 = 200.
TEST_F(DebuggerTest, ThreeFingersLandingShowAndHideTheWindowOnATouchScreen) {
    auto touch = std::make_shared<Engine::ScriptedInputSource>();
    Engine::InputSystem::GetOrCreate().AddSource(touch);
    const auto down = [&](std::initializer_list<int> fingers) {
        for (const int finger : fingers)
            touch->Push(Engine::InputEvent::FingerDown(finger, {100.f + 50.f * finger, 400.f}));
        RunFrames(1);
    };
    const auto up = [&](std::initializer_list<int> fingers) {
        for (const int finger : fingers)
            touch->Push(Engine::InputEvent::FingerUp(finger, {100.f + 50.f * finger, 400.f}));
        RunFrames(1);
    };

    down({0, 1});
    EXPECT_FALSE(debugger->ActiveWindow()) << "two fingers are a game gesture";
    down({2});
    EXPECT_TRUE(debugger->ActiveWindow()) << "the third finger landing toggles";
    RunFrames(3);
    down({3});
    EXPECT_TRUE(debugger->ActiveWindow()) << "holding them or a fourth finger does not";
    up({0, 1, 2, 3});

    down({0, 1, 2});
    EXPECT_FALSE(debugger->ActiveWindow()) << "three landing together toggle back";
    up({0, 1, 2});

    // The mouse arrives as a finger with an index of its own. With fingers 0 and 1 that makes
    // three pointers down but only two touches, so the window stays hidden.
    touch->Push(Engine::InputEvent::FingerDown(Engine::Finger::kMouseIndex, {10.f, 10.f}));
    down({0, 1});
    EXPECT_FALSE(debugger->ActiveWindow()) << "the mouse is no touch finger";
}

// The factories are used when the debugger starts, in the first frame. Adding the same path twice
// makes one window, and a path removed before the start makes none, so the factory runs once.
TEST_F(DebuggerTest, AStartingDebuggerCarriesItsOwnPagesAndTheStartupWindows) {
    int made = 0;
    const auto factory = [&] {
        ++made;
        return std::make_unique<Window>("Startup", journal);
    };
    Framework::DebuggerComponent::AddStartupWindow("Test/Startup", factory);
    Framework::DebuggerComponent::AddStartupWindow("Test/Startup", factory);
    Framework::DebuggerComponent::AddStartupWindow("Test/Removed", factory);
    Framework::DebuggerComponent::RemoveStartupWindow("Test/Removed");
    RunFrames(1);
    // The list is static and the factory refers to locals of this test, so the entry must not
    // outlive it. The window already made stays registered.
    Framework::DebuggerComponent::RemoveStartupWindow("Test/Startup");

    EXPECT_EQ(made, 1);
    EXPECT_EQ(debugger->GetAllDebuggerWindowPaths(),
              (std::vector<std::string>{
                  std::string(Framework::DebuggerComponent::kConsoleWindowPath),
                  std::string(Framework::DebuggerComponent::kProfilerWindowPath), "Test/Startup"}));
    // No window was registered before the start, so the first built-in page becomes the selected
    // one.
    EXPECT_EQ(debugger->SelectedWindowPath(), Framework::DebuggerComponent::kConsoleWindowPath);
}

}  // namespace
