// The pause overlay and the settings panel, driven as a player drives them:
// taps through the input layer on the real start-up scene. What is chosen on
// the panel is on disk at once, comes back after a restart on the same data
// folder, and holds over the next level; taps on either form never reach the
// player, and a pause holds game time until Resume.

#include "support/GameWorld.h"

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/UIScreen.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/platform/JavaBridge.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UISnapshot.h"
#include "framework/core/FrameworkComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/ui/UIComponent.h"
#include "zidi/StartUp.h"
#include "zidi/core/GameEntry.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/game/RunStats.h"
#include "zidi/services/NativeComponent.h"
#include "zidi/services/UserComponent.h"
#include "zidi/ui/PauseForm.h"
#include "zidi/ui/SoundExtension.h"
#include "zidi/ui/UGuiForm.h"
#include "zidi/ui/UIExtension.h"
#include "zidi/ui/UIFormId.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using Engine::InputEvent;
using Engine::Vec2;
using ZIDI::Game;
using ZIDI::GameState;
using ZIDI::UIFormId;

constexpr int kMouse = -1;
// Level 2: no bank opening, the level waits on the home screen for a tap.
constexpr const char* kLevelTwoRecord =
    R"({"LogicLevelId":1,"UILevelId":2,"SceneTheme":0,"GameCount":1})";

class ControlsTest : public ::Test::GameWorldFixture {
protected:
    ControlsTest() : script_(std::make_shared<Engine::ScriptedInputSource>()) {
        ZIDI::RunStats::Get().Reset();
        Engine::EngineRandom().Seed(1);
        Engine::InputSystem::GetOrCreate().AddSource(script_);
    }
    ~ControlsTest() override { ZIDI::RunStats::Get().Reset(); }

    void BootOnLevelTwo() {
        const nlohmann::json settings = {{"Setting.UserData", kLevelTwoRecord}};
        ::Test::WriteFile(SettingsPath(), settings.dump());
        Boot();
        ASSERT_TRUE(RunUntil(
            [&] { return LevelIs(GameState::Loaded) && IsOpen(UIFormId::HomeForm); }, 30.f));
    }
    // A new start on the same data folder, as the application does when the
    // framework asks for a restart: the old scene goes, a new run begins and
    // the start-up scene loads again.
    void Restart() {
        ZIDI::TakeRestartRequest();
        BeginNewRun(Engine::RunOptions{1});
        Engine::InputSystem::GetOrCreate().AddSource(script_);
        Boot();
        ASSERT_TRUE(RunUntil(
            [&] { return LevelIs(GameState::Loaded) && IsOpen(UIFormId::HomeForm); }, 30.f));
    }

    // Bounded by frames as well as by game time, which stands still while
    // the game is paused.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds = 10.f) {
        const double end = Now() + maxSeconds;
        for (int frames = static_cast<int>(maxSeconds * 60.f) + 60; !done(); --frames) {
            if (frames <= 0 || Now() >= end)
                return false;
            RunFrames(1);
        }
        return true;
    }

    ZIDI::PlayerRootEntity* Player() {
        const ZIDI::GameBase* mode = Game::Instance().CurrentGame();
        return mode ? mode->PlayerRoot() : nullptr;
    }
    bool LevelIs(GameState state) {
        return Game::Find() && Game::Instance().State == state && Player() != nullptr;
    }
    bool IsOpen(UIFormId form) {
        const Framework::UIComponent* ui = ZIDI::GameEntry::UI();
        return ui && ZIDI::UIExtension::HasUIForm(*ui, form);
    }
    double Now() { return world().GetTime().time; }

    // Waits until the named widget of the form is what a tap there would hit,
    // then taps it.
    ::testing::AssertionResult TapWidget(UIFormId formId, std::string_view name) {
        std::optional<Vec2> at;
        const bool hittable = RunUntil(
            [&] {
                const Engine::GameObject* widget = Widget(formId, name);
                at = widget ? ScreenCentre(*widget) : std::nullopt;
                return at && Engine::UIEventSystem::GetOrCreate().HandlerObjectAt(*at) == widget;
            },
            5.f);
        if (!hittable)
            return ::testing::AssertionFailure() << name << " never became hittable";
        Tap(*at);
        RunFrames(2);
        return ::testing::AssertionSuccess();
    }
    std::string LabelText(UIFormId formId, std::string_view name) {
        const Engine::GameObject* object = Widget(formId, name);
        const auto* label = object ? object->GetComponent<Engine::TextLabel>() : nullptr;
        return label ? label->Text() : "<no label " + std::string(name) + ">";
    }
    bool WidgetShown(UIFormId formId, std::string_view name) {
        const Engine::GameObject* object = Widget(formId, name);
        return object && object->ActiveInHierarchy();
    }

    // A point of the road, clear of every form.
    Vec2 RoadPoint() {
        const Vec2 screen = Engine::UIScreen::Size();
        for (const float fraction : {0.35f, 0.45f, 0.25f, 0.55f}) {
            const Vec2 at{std::round(screen.x * 0.5f), std::round(screen.y * fraction)};
            if (!Engine::Input::IsPointOverGui(at))
                return at;
        }
        ADD_FAILURE() << "every row of the screen is covered by a form";
        return screen * 0.5f;
    }
    void Tap(Vec2 at) {
        script_->Push(InputEvent::FingerDown(kMouse, at));
        script_->Push(InputEvent::FingerUp(kMouse, at));
    }

    nlohmann::json StoredSettings() const {
        return nlohmann::json::parse(::Test::ReadFile(SettingsPath()));
    }
    std::size_t VibratorCalls() const {
        const auto* bridge = dynamic_cast<const Engine::RecordingJavaBridge*>(
            &ZIDI::GameEntry::Native()->JavaBridge());
        if (!bridge) {
            ADD_FAILURE() << "the run has no recording bridge";
            return 0;
        }
        std::size_t n = 0;
        for (const Engine::JavaStaticCall& call : bridge->Calls())
            n += call.method == "Vibrator" ? 1 : 0;
        return n;
    }
    bool MusicMuted() { return ZIDI::SoundExtension::IsMuted(*ZIDI::GameEntry::Sound(), "Music"); }

private:
    static const Engine::GameObject* Widget(UIFormId formId, std::string_view name) {
        const Framework::UIComponent* ui = ZIDI::GameEntry::UI();
        const ZIDI::UGuiForm* form = ui ? ZIDI::UIExtension::GetUIForm(*ui, formId) : nullptr;
        const Engine::Transform* found = form ? form->GetTransform().FindDescendant(name) : nullptr;
        return found ? &found->GetGameObject() : nullptr;
    }

    std::shared_ptr<Engine::ScriptedInputSource> script_;
};

TEST_F(ControlsTest,
       MusicAndVibrationTurnedOffOnThePanelSurviveARestartAndTheNextLevelNeverVibrates) {
    BootOnLevelTwo();
    ASSERT_TRUE(TapWidget(UIFormId::HomeForm, "settingsBtn"));
    ASSERT_TRUE(RunUntil([&] { return IsOpen(UIFormId::SettingsForm); }, 2.f));
    EXPECT_EQ(LabelText(UIFormId::SettingsForm, "musicValue"), "On");
    EXPECT_EQ(LabelText(UIFormId::SettingsForm, "vibrationValue"), "On");

    ASSERT_TRUE(TapWidget(UIFormId::SettingsForm, "musicBtn"));
    ASSERT_TRUE(TapWidget(UIFormId::SettingsForm, "vibrationBtn"));
    EXPECT_EQ(LabelText(UIFormId::SettingsForm, "musicValue"), "Off");
    EXPECT_EQ(LabelText(UIFormId::SettingsForm, "soundValue"), "On");
    EXPECT_EQ(LabelText(UIFormId::SettingsForm, "vibrationValue"), "Off");
    EXPECT_TRUE(MusicMuted());
    // On disk at once, not at the end of the run.
    const nlohmann::json stored = StoredSettings();
    EXPECT_EQ(stored.value("Setting.MusicMuted", false), true);
    EXPECT_EQ(stored.value("Setting.Vibration", true), false);
    EXPECT_EQ(stored.value("Setting.SoundMuted", true), false);
    // The taps went to the panel: the level still waits on the home screen.
    EXPECT_EQ(Game::Instance().State, GameState::Loaded);

    // A new language restarts the framework; the record stays as it was.
    ASSERT_TRUE(TapWidget(UIFormId::SettingsForm, "chineseBtn"));
    EXPECT_EQ(Framework::PendingShutdown(), Framework::ShutdownType::Restart);
    Restart();
    EXPECT_EQ(ZIDI::GameEntry::Localization()->GetLanguage(),
              Framework::Language::ChineseSimplified);
    EXPECT_EQ(ZIDI::GameEntry::User()->GetUILevelId(), 2);
    EXPECT_TRUE(MusicMuted());
    EXPECT_FALSE(ZIDI::NativeComponent::VibrationEnabled());

    // The panel shows the stored choices, in the new language.
    ASSERT_TRUE(TapWidget(UIFormId::HomeForm, "settingsBtn"));
    ASSERT_TRUE(RunUntil([&] { return IsOpen(UIFormId::SettingsForm); }, 2.f));
    EXPECT_EQ(LabelText(UIFormId::SettingsForm, "musicValue"), "关");
    EXPECT_EQ(LabelText(UIFormId::SettingsForm, "soundValue"), "开");
    EXPECT_EQ(LabelText(UIFormId::SettingsForm, "vibrationValue"), "关");
    ASSERT_TRUE(TapWidget(UIFormId::SettingsForm, "closeBtn"));
    ASSERT_TRUE(RunUntil([&] { return !IsOpen(UIFormId::SettingsForm); }, 1.f));
    EXPECT_EQ(Game::Instance().State, GameState::Loaded);

    // A level played on: bystanders are hit, and not one vibration reaches
    // the bridge.
    const std::size_t before = VibratorCalls();
    Tap(RoadPoint());
    ASSERT_TRUE(RunUntil([&] { return LevelIs(GameState::Started); }, 1.f));
    EXPECT_FALSE(WidgetShown(UIFormId::HomeForm, "settingsBtn")) << "the run has started";
    RunUntil([&] { return Game::Instance().State == GameState::Finish; }, 60.f);
    EXPECT_GT(ZIDI::RunStats::Get().Current().npcsHit, 0) << "nothing was hit that could vibrate";
    EXPECT_EQ(VibratorCalls(), before);
}

TEST_F(ControlsTest, ThePauseButtonHoldsGameTimeUntilResumeAndTapsOnTheOverlayReachNoOne) {
    BootOnLevelTwo();
    Tap(RoadPoint());
    ASSERT_TRUE(RunUntil([&] { return LevelIs(GameState::Started); }, 1.f));
    RunSeconds(1.f);

    ASSERT_TRUE(TapWidget(UIFormId::GameForm, "pauseBtn"));
    EXPECT_TRUE(ZIDI::PauseForm::IsGamePaused());
    ASSERT_TRUE(RunUntil([&] { return IsOpen(UIFormId::PauseForm); }, 1.f));
    EXPECT_FALSE(WidgetShown(UIFormId::GameForm, "pauseBtn"));

    // Frames go on, game time and the player do not; a tap anywhere on the
    // overlay steers nothing.
    const double pausedAt = Now();
    const Engine::Vec3 where = Player()->GetTransform().Position();
    const std::int64_t steps = world().GetTime().physicsStepCount;
    const Vec2 screen = Engine::UIScreen::Size();
    Tap({screen.x * 0.5f, screen.y * 0.1f});  // the dimmed road below the panel
    RunFrames(120);
    EXPECT_EQ(Now(), pausedAt);
    EXPECT_EQ(world().GetTime().physicsStepCount, steps);
    EXPECT_EQ(Player()->GetTransform().Position(), where);

    // The platform gives time back when the window comes back; the overlay
    // keeps the level waiting for Resume.
    world().GetTime().timeScale = 1;
    ZIDI::PauseForm::OnApplicationResume();
    RunFrames(10);
    EXPECT_EQ(Player()->GetTransform().Position(), where);

    // Settings are reached from the pause and go back to it.
    ASSERT_TRUE(TapWidget(UIFormId::PauseForm, "settingsBtn"));
    ASSERT_TRUE(RunUntil([&] { return IsOpen(UIFormId::SettingsForm); }, 1.f));
    ASSERT_TRUE(TapWidget(UIFormId::SettingsForm, "closeBtn"));
    EXPECT_TRUE(IsOpen(UIFormId::PauseForm));
    EXPECT_TRUE(ZIDI::PauseForm::IsGamePaused());

    ASSERT_TRUE(TapWidget(UIFormId::PauseForm, "resumeBtn"));
    EXPECT_FALSE(ZIDI::PauseForm::IsGamePaused());
    EXPECT_FALSE(IsOpen(UIFormId::PauseForm));
    RunSeconds(0.5f);
    EXPECT_GT(Now(), pausedAt);
    EXPECT_GT(Player()->GetTransform().Position().z, where.z);
    EXPECT_EQ(Game::Instance().State, GameState::Started);
    EXPECT_TRUE(WidgetShown(UIFormId::GameForm, "pauseBtn"));
}

TEST_F(ControlsTest, LosingFocusPausesOnlyARunningLevelAndTheLevelsEndGivesTimeBack) {
    BootOnLevelTwo();
    // On the home screen the level is loaded: a focus loss pauses it too.
    ZIDI::PauseForm::OnApplicationPause();
    ASSERT_TRUE(RunUntil([&] { return IsOpen(UIFormId::PauseForm); }, 1.f));
    EXPECT_EQ(world().GetTime().timeScale, 0.f);
    ASSERT_TRUE(TapWidget(UIFormId::PauseForm, "resumeBtn"));
    EXPECT_EQ(world().GetTime().timeScale, 1.f);
    EXPECT_EQ(Game::Instance().State, GameState::Loaded) << "Resume is no tap on the road";

    Tap(RoadPoint());
    ASSERT_TRUE(RunUntil([&] { return LevelIs(GameState::Started); }, 1.f));
    ZIDI::PauseForm::OnApplicationPause();
    ASSERT_TRUE(RunUntil([&] { return IsOpen(UIFormId::PauseForm); }, 1.f));

    // The level ends under the overlay (a debug finish): closing every form
    // with it must not leave the next level frozen.
    Game::Instance().FinishGame(ZIDI::GameFinish::Fail, "DebugKey");
    ASSERT_TRUE(RunUntil([&] { return IsOpen(UIFormId::FailForm); }, 1.f));
    Game::Instance().ShutdownGame();
    ASSERT_TRUE(RunUntil([&] { return LevelIs(GameState::Loaded); }, 30.f));
    EXPECT_FALSE(ZIDI::PauseForm::IsGamePaused());
    EXPECT_EQ(world().GetTime().timeScale, 1.f);
    EXPECT_FALSE(IsOpen(UIFormId::PauseForm));

    // In the finish there is nothing to pause.
    Tap(RoadPoint());
    ASSERT_TRUE(RunUntil([&] { return LevelIs(GameState::Started); }, 1.f));
    Game::Instance().FinishGame(ZIDI::GameFinish::Fail, "DebugKey");
    EXPECT_FALSE(ZIDI::PauseForm::PauseGame());
    ZIDI::PauseForm::OnApplicationPause();
    RunFrames(10);
    EXPECT_FALSE(IsOpen(UIFormId::PauseForm));
    EXPECT_EQ(world().GetTime().timeScale, 1.f);
    EXPECT_FALSE(WidgetShown(UIFormId::GameForm, "pauseBtn"));
}

}  // namespace
