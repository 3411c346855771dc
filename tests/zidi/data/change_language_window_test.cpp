/*
 * Drives the debugger page that switches the game's language, from the drawn buttons to the saved
 * setting and the request for a restart. A press is noted while the page is drawn and acted on in
 * its update, so tests must draw first and update second. The request is global state read through
 * PendingShutdown(), which tests clear between presses and the fixture clears at the end. One test
 * goes the whole way through the debugger component and the F1 key.
 */
#include "support/TestWorld.h"

#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/scene/GameObject.h"
#include "framework/core/FrameworkComponent.h"
#include "framework/debugger/DebuggerComponent.h"
#include "framework/debugger/ScriptedDebuggerGui.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/setting/SettingComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/data/ChangeLanguageDebuggerWindow.h"

#include <gtest/gtest.h>

namespace {

using Framework::Language;
using Framework::PendingShutdown;
using Framework::ShutdownType;
using ZIDI::ChangeLanguageDebuggerWindow;

class ChangeLanguageWindowTest : public ::Test::WorldFixture {
protected:
    ChangeLanguageWindowTest() {
        // The settings go to a file in this test's own temporary directory, so that saving can be
        // checked by reading it back.
        settings.SetFilePath(dir.File("settings.json"));
        localization.SetLanguage(Language::English);
        // The members below are built before this body runs, so both components already exist when
        // GameEntry looks for them.
        ZIDI::GameEntry::InitBuiltinComponents();
    }
    // The request outlives the world, and without this the next test would begin with a restart
    // pending.
    ~ChangeLanguageWindowTest() override { Framework::ClearPendingShutdown(); }

    // Draws the page with the named button pressed, then runs its update.
    void PressAndUpdate(ChangeLanguageDebuggerWindow& page, std::string_view button) {
        // An empty name matches no button and stands for a frame without a press.
        gui.pressButton = button;
        page.OnDraw(gui);
        page.OnUpdate(1.f / 60, 1.f / 60);
    }

    ::Test::TempDir dir;
    // Must stay above the two components, as members are initialised in order and both are added
    // to this object.
    Engine::GameObject& host = Engine::GameObject::Create("Framework");
    Framework::SettingComponent& settings = host.AddComponent<Framework::SettingComponent>();
    Framework::LocalizationComponent& localization =
        host.AddComponent<Framework::LocalizationComponent>();
    ::Test::ScriptedDebuggerGui gui;
};

TEST_F(ChangeLanguageWindowTest, DrawsTheTitleAndThreeButtonsInABoxedRow) {
    ChangeLanguageDebuggerWindow page;
    PressAndUpdate(page, "");
    // The whole journal is compared, so a widget that is added, dropped or moved fails the test.
    EXPECT_EQ(gui.journal, (std::vector<std::string>{
                               "begin scroll", "label <b>Change Language</b>", "begin box row",
                               "button Chinese Simplified 30", "button Chinese Traditional 30",
                               "button English 30", "end row", "end scroll"}));
    EXPECT_EQ(PendingShutdown(), ShutdownType::None);
    EXPECT_FALSE(settings.HasSetting("Setting.Language"));
}

TEST_F(ChangeLanguageWindowTest, APressStoresAndSavesTheLanguageThenRestartsOnce) {
    const struct {
        const char* button;
        Language language;
        const char* stored;
    } cases[] = {
        {"Chinese Simplified", Language::ChineseSimplified, "ChineseSimplified"},
        {"Chinese Traditional", Language::ChineseTraditional, "ChineseTraditional"},
        {"English", Language::English, "English"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // A new page for each button, so no press is carried over from the case before.
        ChangeLanguageDebuggerWindow page;
        PressAndUpdate(page, c.button);
        EXPECT_EQ(localization.GetLanguage(), c.language);
        EXPECT_EQ(settings.GetString("Setting.Language"), c.stored);
        EXPECT_NE(::Test::ReadFile(dir.File("settings.json")).find(c.stored), std::string::npos)
            << "saved to the file";
        EXPECT_EQ(PendingShutdown(), ShutdownType::Restart);

        // After the request is cleared, a second draw and update without a press must not raise it
        // again; a page that kept its press would restart the game over and over.
        Framework::ClearPendingShutdown();
        PressAndUpdate(page, "");
        EXPECT_EQ(PendingShutdown(), ShutdownType::None) << "one press, one restart";
    }
}

TEST_F(ChangeLanguageWindowTest, NoRestartWhenTheLanguageCannotBeSaved) {
    // A restart would read the old language back from the file.
    settings.SetFilePath("");
    ChangeLanguageDebuggerWindow page;
    PressAndUpdate(page, "English");
    EXPECT_EQ(PendingShutdown(), ShutdownType::None);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Can not save language 'English'"));

    // Takes away the component that would change the language, to reach the other refusal with its
    // own warning. The frame lets the destruction take effect, and the fixture's localization
    // reference must not be used afterwards.
    world().Destroy(localization);
    RunFrames(1);
    PressAndUpdate(page, "English");
    EXPECT_EQ(PendingShutdown(), ShutdownType::None);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Can not change language to 'English'"));
}

TEST_F(ChangeLanguageWindowTest, F1ThenAPressOnThePageRestartsInTheChosenLanguage) {
    // Comes before the debugger is created, so that the page is already on the list of start-up
    // windows.
    ZIDI::RegisterDebuggerWindows();
    auto& debugger =
        Engine::GameObject::Create("Debugger").AddComponent<Framework::DebuggerComponent>();
    auto keys = std::make_shared<Engine::ScriptedInputSource>();
    Engine::InputSystem::GetOrCreate().AddSource(keys);
    keys->Push(Engine::InputEvent::KeyPress(Engine::Key::F1));
    // The scripted key press is handled in this frame; in development builds it opens the debugger
    // window.
    RunFrames(1);
    // The list is shared beyond this test. Removing the page here, before the ASSERT lines that
    // may leave the test early, keeps it out of later ones.
    Framework::DebuggerComponent::RemoveStartupWindow(ChangeLanguageDebuggerWindow::kPath);
#if ZIDI_DEVELOPMENT
    ASSERT_TRUE(debugger.ActiveWindow());
    ASSERT_TRUE(debugger.SelectDebuggerWindow(ChangeLanguageDebuggerWindow::kPath));
    gui.pressButton = "Chinese Simplified";
    debugger.DrawSelectedWindow(gui);
    EXPECT_EQ(PendingShutdown(), ShutdownType::None) << "the restart waits for the update";
    // The debugger's own update passes the frame on to the selected page, which now acts on the
    // noted press.
    RunFrames(1);
    EXPECT_EQ(PendingShutdown(), ShutdownType::Restart);
    EXPECT_EQ(settings.GetString("Setting.Language"), "ChineseSimplified");
#else
    // Outside development builds the page is not available, even though the registration function
    // was called.
    EXPECT_EQ(debugger.GetDebuggerWindow(ChangeLanguageDebuggerWindow::kPath), nullptr);
#endif
    world().DestroyImmediate(debugger.GetGameObject());
}

}  // namespace
