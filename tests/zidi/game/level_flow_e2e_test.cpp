// Whole levels of the real game, played through the input layer as a player
// would: the first level's opening, a steering drag to the end line, the
// success and fail forms' next buttons, and what the game writes to disk on
// the way (the saved record and the progression events).

#include "support/GameWorld.h"

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/UIScreen.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UISnapshot.h"
#include "framework/ui/UIComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/game/RunStats.h"
#include "zidi/services/UserComponent.h"
#include "zidi/ui/UGuiForm.h"
#include "zidi/ui/UIExtension.h"
#include "zidi/ui/UIFormId.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Engine::InputEvent;
using Engine::Vec2;
using ZIDI::Game;
using ZIDI::GameState;
using ZIDI::UIFormId;

constexpr int kMouse = -1;
constexpr float kPixelsPerUnit = ZIDI::PlayerRootEntity::kPixelsPerUnit;

class LevelFlowE2ETest : public ::Test::GameWorldFixture {
protected:
    LevelFlowE2ETest() : script_(std::make_shared<Engine::ScriptedInputSource>()) {
        ZIDI::RunStats::Get().Reset();
        // As the application does from its seed: the outcome of a level must
        // not hang on what earlier tests drew.
        Engine::EngineRandom().Seed(1);
        Engine::InputSystem::GetOrCreate().AddSource(script_);
    }
    ~LevelFlowE2ETest() override { ZIDI::RunStats::Get().Reset(); }

    // Boots on a stored record; none boots on a fresh one.
    void BootOn(std::optional<std::string> storedRecord) {
        if (storedRecord) {
            const nlohmann::json settings = {{"Setting.UserData", *storedRecord}};
            ::Test::WriteFile(SettingsPath(), settings.dump());
        }
        Boot();
    }

    double Now() { return world().GetTime().time; }
    ZIDI::PlayerRootEntity* Player() {
        const ZIDI::GameBase* mode = Game::Instance().CurrentGame();
        return mode ? mode->PlayerRoot() : nullptr;
    }
    float PlayerX() { return Player()->GetTransform().Position().x; }
    // The level is in with its player on the track, in `state`.
    bool LevelIs(GameState state) {
        return Game::Find() && Game::Instance().State == state && Player() != nullptr;
    }
    bool IsOpen(UIFormId form) {
        const Framework::UIComponent* ui = ZIDI::GameEntry::UI();
        return ui && ZIDI::UIExtension::HasUIForm(*ui, form);
    }
    int UILevelId() { return ZIDI::GameEntry::User()->GetUILevelId(); }

    // A point of the screen where a drag across the road touches no form.
    Vec2 RoadPoint() {
        const Vec2 screen = Engine::UIScreen::Size();
        const float reach = 4.f * kPixelsPerUnit;
        for (const float fraction : {0.35f, 0.45f, 0.25f, 0.55f}) {
            const float y = std::round(screen.y * fraction);
            if (!Engine::Input::IsPointOverGui({screen.x * 0.5f - reach, y}) &&
                !Engine::Input::IsPointOverGui({screen.x * 0.5f, y}) &&
                !Engine::Input::IsPointOverGui({screen.x * 0.5f + reach, y}))
                return {std::round(screen.x * 0.5f), y};
        }
        ADD_FAILURE() << "every row of the screen is covered by a form";
        return screen * 0.5f;
    }
    void Press(Vec2 at) { script_->Push(InputEvent::FingerDown(kMouse, at)); }
    void Release(Vec2 at) { script_->Push(InputEvent::FingerUp(kMouse, at)); }
    void Tap(Vec2 at) {
        Press(at);
        Release(at);
    }
    void PressKey(Engine::Key key) {
        script_->Push(InputEvent::KeyPress(key));
        script_->Push(InputEvent::KeyRelease(key));
    }
    // Moves a held finger sideways a frame at a time, as a hand would.
    Vec2 DragBy(Vec2 from, float dx) {
        constexpr float kPerFrame = 30.f;
        const int steps = static_cast<int>(std::ceil(std::abs(dx) / kPerFrame));
        Vec2 at = from;
        for (int i = 1; i <= steps; ++i) {
            at = {from.x + dx * static_cast<float>(i) / static_cast<float>(steps), from.y};
            script_->Push(InputEvent::FingerMove(kMouse, at));
            RunFrames(1);
        }
        return at;
    }

    // Waits until the form's next button is what a click there would hit,
    // then clicks it.
    ::testing::AssertionResult ClickNextButton(UIFormId formId) {
        const Engine::GameObject* button = nullptr;
        std::optional<Vec2> at;
        const bool hittable = RunUntil(
            [&] {
                button = NextButton(formId);
                at = button ? ScreenCentre(*button) : std::nullopt;
                return at && Engine::UIEventSystem::GetOrCreate().HandlerObjectAt(*at) == button;
            },
            5.f);
        if (!hittable)
            return ::testing::AssertionFailure() << "the next button never became hittable";
        Tap(*at);
        return ::testing::AssertionSuccess();
    }

    // The user record as the settings file on disk holds it.
    nlohmann::json StoredRecord() const {
        const nlohmann::json settings = nlohmann::json::parse(::Test::ReadFile(SettingsPath()));
        return nlohmann::json::parse(settings.at("Setting.UserData").get<std::string>());
    }

private:
    static const Engine::GameObject* NextButton(UIFormId formId) {
        const Framework::UIComponent* ui = ZIDI::GameEntry::UI();
        const ZIDI::UGuiForm* form = ui ? ZIDI::UIExtension::GetUIForm(*ui, formId) : nullptr;
        const Engine::Transform* button =
            form ? form->GetTransform().FindDescendant("nextBtn") : nullptr;
        return button && button->GetGameObject().ActiveInHierarchy() ? &button->GetGameObject()
                                                                     : nullptr;
    }

    std::shared_ptr<Engine::ScriptedInputSource> script_;
};

TEST_F(LevelFlowE2ETest,
       AFreshRecordOpensAtTheBankWinsLevelOneSavesAndTheNextButtonStartsLevelTwo) {
    BootOn(std::nullopt);
    ASSERT_TRUE(RunUntil([&] { return LevelIs(GameState::Loaded); }, 30.f));
    const double shown = Now();
    EXPECT_EQ(UILevelId(), 1);

    // The opening plays: no form is up and a tap starts nothing.
    RunSeconds(1.f);
    const Vec2 road = RoadPoint();
    Tap(road);
    RunSeconds(2.f);
    EXPECT_EQ(Game::Instance().State, GameState::Loaded);
    EXPECT_FALSE(IsOpen(UIFormId::GameForm));
    EXPECT_FALSE(IsOpen(UIFormId::HomeForm));

    // ... and then starts the run by itself with the game and home forms up.
    ASSERT_TRUE(RunUntil([&] { return LevelIs(GameState::Started); }, 5.f));
    EXPECT_NEAR(Now() - shown, 5.2, 0.1);
    EXPECT_TRUE(
        RunUntil([&] { return IsOpen(UIFormId::GameForm) && IsOpen(UIFormId::HomeForm); }, 0.5f));

    // One held drag steers: two units right, then one unit left of the middle.
    const Vec2 start = RoadPoint();
    Press(start);
    RunFrames(1);
    Vec2 finger = DragBy(start, 2.f * kPixelsPerUnit);
    EXPECT_TRUE(RunUntil([&] { return PlayerX() > 1.8f; }, 5.f)) << PlayerX();
    finger = DragBy(finger, -3.f * kPixelsPerUnit);
    EXPECT_TRUE(RunUntil([&] { return PlayerX() < -0.8f; }, 5.f)) << PlayerX();

    // Holding on, the player runs over the end line and wins.
    ASSERT_TRUE(RunUntil([&] { return Game::Instance().State == GameState::Finish; }, 90.f));
    Release(finger);
    ASSERT_FALSE(ZIDI::RunStats::Get().Finished().empty());
    EXPECT_EQ(ZIDI::RunStats::Get().Finished().back().cause, "EndLine");
    ASSERT_TRUE(RunUntil([&] { return IsOpen(UIFormId::SuccessForm); }, 0.5f));
    EXPECT_FALSE(IsOpen(UIFormId::FailForm));

    // The record advanced and is on disk before the button is pressed.
    EXPECT_EQ(UILevelId(), 2);
    EXPECT_EQ(
        StoredRecord(),
        nlohmann::json::parse(R"({"LogicLevelId":1,"UILevelId":2,"SceneTheme":0,"GameCount":1})"));

    // The next button loads level 2, which has no opening and waits for a tap.
    const ZIDI::GameBase* levelOne = Game::Instance().CurrentGame();
    ASSERT_TRUE(ClickNextButton(UIFormId::SuccessForm));
    ASSERT_TRUE(RunUntil([&] { return LevelIs(GameState::Loaded); }, 30.f));
    EXPECT_NE(Game::Instance().CurrentGame(), levelOne);
    EXPECT_FALSE(IsOpen(UIFormId::SuccessForm));
    EXPECT_TRUE(IsOpen(UIFormId::GameForm));
    EXPECT_TRUE(IsOpen(UIFormId::HomeForm));
    EXPECT_EQ(ZIDI::RunStats::Get().Current().scene, "Level2");
    RunSeconds(1.f);
    EXPECT_EQ(Game::Instance().State, GameState::Loaded) << "no tap yet, no start";
    Tap(RoadPoint());
    ASSERT_TRUE(RunUntil([&] { return LevelIs(GameState::Started); }, 1.f));

    // A second win, from the pooled success form this time, is reported as
    // the level just played and only once the next level is saved.
    EXPECT_EQ(Progressions(),
              (std::vector<std::string>{"Start Level1", "Complete Level1", "Start Level2"}));
    PressKey(Engine::Key::P);  // the debug key that wins the level
    ASSERT_TRUE(RunUntil([&] { return IsOpen(UIFormId::SuccessForm); }, 1.f));
    EXPECT_EQ(UILevelId(), 3);
    EXPECT_EQ(StoredRecord()["UILevelId"], 3);
    EXPECT_EQ(Progressions(), (std::vector<std::string>{"Start Level1", "Complete Level1",
                                                        "Start Level2", "Complete Level2"}));
    ASSERT_TRUE(ClickNextButton(UIFormId::SuccessForm));
    ASSERT_TRUE(RunUntil([&] { return LevelIs(GameState::Loaded); }, 30.f));
    EXPECT_EQ(Progressions().back(), "Start Level3");
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, ""));
}

// The gear-wheel level, with the player steered into the first wheel's swing
// along a lane of bystanders.
TEST_F(LevelFlowE2ETest, ALossOpensTheFailFormWhoseNextButtonReplaysTheSameLevel) {
    const std::string record = R"({"LogicLevelId":7,"UILevelId":8,"SceneTheme":1,"GameCount":2})";
    BootOn(record);
    ASSERT_TRUE(RunUntil([&] { return LevelIs(GameState::Loaded); }, 30.f));
    ASSERT_EQ(ZIDI::RunStats::Get().Current().scene, "Level8");
    const Vec2 start = RoadPoint();
    Press(start);
    ASSERT_TRUE(RunUntil([&] { return LevelIs(GameState::Started); }, 1.f));
    const Vec2 finger = DragBy(start, -3.f * kPixelsPerUnit);

    ASSERT_TRUE(RunUntil([&] { return Game::Instance().State == GameState::Finish; }, 90.f));
    Release(finger);
    ASSERT_FALSE(ZIDI::RunStats::Get().Finished().empty());
    EXPECT_EQ(ZIDI::RunStats::Get().Finished().back().result, "Fail");
    // The wheel, or a bystander knocked over on the way leaping back.
    const std::string cause = ZIDI::RunStats::Get().Finished().back().cause;
    EXPECT_TRUE(cause == "Gearwheel" || cause == "Leap") << cause;
    ASSERT_TRUE(RunUntil([&] { return IsOpen(UIFormId::FailForm); }, 0.5f));
    EXPECT_FALSE(IsOpen(UIFormId::SuccessForm));

    // The button can be hit only once the form has shown it, 1.3 s after it
    // opened; then the same level loads again, with the record as it was.
    const double opened = Now();
    const ZIDI::GameBase* first = Game::Instance().CurrentGame();
    ASSERT_TRUE(ClickNextButton(UIFormId::FailForm));
    EXPECT_GE(Now() - opened, 1.3 - 1.0 / 60);
    ASSERT_TRUE(RunUntil([&] { return LevelIs(GameState::Loaded); }, 30.f));
    EXPECT_NE(Game::Instance().CurrentGame(), first);
    EXPECT_FALSE(IsOpen(UIFormId::FailForm));
    EXPECT_EQ(ZIDI::RunStats::Get().Current().scene, "Level8");
    EXPECT_EQ(UILevelId(), 8);
    EXPECT_EQ(StoredRecord(), nlohmann::json::parse(record));
    Tap(RoadPoint());
    ASSERT_TRUE(RunUntil([&] { return LevelIs(GameState::Started); }, 1.f));

    EXPECT_EQ(Progressions(),
              (std::vector<std::string>{"Start Level8", "Fail Level8", "Start Level8"}));
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, ""));
}

}  // namespace
