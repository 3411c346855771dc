/*
 * Opens the game form in a small test world and checks its level text, hint finger and money
 * counter. The fixture builds the services, opens the form and keeps a pointer to it. Tests then
 * change the global game state, fire a money event or push scripted touches, advance some frames
 * and read the widgets back by name. The frames in between matter, because the form's reaction is
 * looked for only after it has had time to update.
 */
#include "support/TestWorld.h"

#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/ui/UIComponent.h"
#include "zidi/GameRegistration.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/GameSetting.h"
#include "zidi/data/DRUIForm.h"
#include "zidi/entities/PlayerEvents.h"
#include "zidi/game/Game.h"
#include "zidi/services/UserComponent.h"
#include "zidi/ui/GameForm.h"
#include "zidi/ui/Register.h"
#include "zidi/ui/UIExtension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ZIDI;

// A step short enough to time the counter with: 0.1 s is five frames and 0.3 s is fifteen.
constexpr float kFrame = 0.02f;

// The shipped game form layout opened through the UI manager, with a user
// record at level 1 and no current game (so no player).
class GameFormTest : public ::Test::WorldFixture {
protected:
    // Order matters here: the services exist before GameEntry is initialised, and the UI group
    // exists before a form is opened into it. A constructor cannot use the ASSERT macros, so
    // problems are only recorded here and each test checks form for null first.
    GameFormTest() {
        RegisterGameComponents();
        RegisterFormComponents();
        auto& services = Engine::GameObject::Create("Services");
        services.AddComponent<Framework::EventComponent>();
        services.AddComponent<Framework::ResourceComponent>().SetContentRoot(ZIDI_TEST_CONTENT_DIR);
        services.AddComponent<Framework::LocalizationComponent>().AddRawString("home_level",
                                                                               "Level {0}");
        auto& settings = services.AddComponent<Framework::SettingComponent>();
        // Settings live in the temporary directory, so no saved value from elsewhere reaches a
        // test.
        settings.SetFilePath(dir.File("settings.json"));
        settings.Load();
        auto& tables = services.AddComponent<Framework::DataTableComponent>();
        // The cells are separated by tabs, with an empty one in front. "Default" is the group that
        // AddUIGroup registers below.
        EXPECT_TRUE(tables.CreateDataTable<DRUIForm>()->AddDataRow(
            "\t101\tGame\tGameForm\tDefault\tFalse\tFalse", {}));
        ui = &services.AddComponent<Framework::UIComponent>();
        ui->AddUIGroup("Default", 0);
        services.AddComponent<UserComponent>();
        GameEntry::InitBuiltinComponents();
        GameEntry::InitCustomComponents();
        RunFrames(1);
        EXPECT_TRUE(UIExtension::OpenUIForm(*ui, UIFormId::GameForm).has_value());
        RunFrames(2);
        // The cast yields null when the form did not open or has another type.
        form = dynamic_cast<GameForm*>(UIExtension::GetUIForm(*ui, UIFormId::GameForm));
    }

    // Call it only while form is set and with a name the layout contains, since both lookups are
    // dereferenced directly.
    Engine::GameObject& Widget(const char* name) const {
        return form->GetTransform().FindDescendant(name)->GetGameObject();
    }
    std::string Money() const {
        return Widget("moneyText").GetComponent<Engine::TextLabel>()->Text();
    }
    // The hint is shown and hidden as a whole through the finger's parent, so tests look at that
    // object and not at the finger.
    Engine::GameObject& Guide() const {
        return Widget("finger").GetTransform().Parent()->GetGameObject();
    }
    // The form as it opens on the first level, whose run the bank opening
    // starts by itself.
    void ReopenOnTheBankLevel() {
        // The fixture's form was opened without this flag, so the flag is set first and the form
        // is then closed and opened again. The pointer is fetched anew because the second opening
        // may give another instance.
        auto& setting = Engine::GameObject::Create("Settings").AddComponent<GameSetting>();
        setting.Setting()->OpenBankView = true;
        form->Close(true);
        RunFrames(1);
        EXPECT_TRUE(UIExtension::OpenUIForm(*ui, UIFormId::GameForm).has_value());
        RunFrames(2);
        form = dynamic_cast<GameForm*>(UIExtension::GetUIForm(*ui, UIFormId::GameForm));
    }
    // Creates and registers the source on the first call only; later calls return the same one, so
    // touches are not delivered by two sources.
    Engine::ScriptedInputSource& Script() {
        if (!script) {
            script = std::make_shared<Engine::ScriptedInputSource>();
            Engine::InputSystem::GetOrCreate().AddSource(script);
        }
        return *script;
    }
    float FingerX() const {
        return Widget("finger").GetComponent<Engine::RectTransform>()->LocalPositionInParent().x;
    }

    // Repeated values are folded together. The first entry is what the text showed after one
    // frame, which can still be the old total.
    struct Count {
        std::vector<int> shown;  // each value the counter showed, in order
        float seconds = 0;       // until it showed its last one
    };
    // Fires the event and follows the counter frame by frame.
    Count CountMoney(int amount) {
        GameEntry::Event()->Fire<PlayerAddMoneyEvent>(nullptr, amount);
        Count count;
        // Forty frames are 0.8 s, well past the longest expected count of 0.3 s, so the last value
        // has settled.
        for (int frame = 1; frame <= 40; ++frame) {
            RunFrames(1, kFrame);
            const int value = std::stoi(Money());
            if (count.shown.empty() || count.shown.back() != value) {
                count.shown.push_back(value);
                // Overwritten at each change, so the last change wins: one seen in frame 15 gives
                // 15 * 0.02 = 0.3 s.
                count.seconds = static_cast<float>(frame) * kFrame;
            }
        }
        return count;
    }

    ::Test::TempDir dir;
    Framework::UIComponent* ui = nullptr;
    GameForm* form = nullptr;
    std::shared_ptr<Engine::ScriptedInputSource> script;
};

TEST_F(GameFormTest, OpensOnTheLevelAndTheHintAndHidesThemOnceTheRunStarts) {
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Widget("levelText").GetComponent<Engine::TextLabel>()->Text(), "Level 1");
    Engine::GameObject& guide = Widget("finger").GetTransform().Parent()->GetGameObject();
    EXPECT_TRUE(guide.ActiveSelf());
    EXPECT_TRUE(Widget("levelText").ActiveSelf());
    EXPECT_EQ(Money(), "0");
    EXPECT_FALSE(Widget("tipsMoney").ActiveSelf());
    EXPECT_FALSE(Widget("progressSpeed").ActiveSelf());
    EXPECT_EQ(Widget("speedFg").GetComponent<Engine::Image>()->FillAmount(), 0.f);
    EXPECT_GT(form->ElapseSecondsAddit(), 0.f);

    // Setting the state shows nothing by itself; the form needs the next frame to act on it.
    Game::Instance().State = GameState::Started;
    RunFrames(1);
    EXPECT_FALSE(guide.ActiveSelf());
    EXPECT_FALSE(Widget("levelText").ActiveSelf());
    EXPECT_FALSE(Widget("tipsMoney").ActiveSelf()) << "no player to follow";
}

// The path is linear between x = 90 and x = 300. At 0.25 s it is 90 + 0.25 * 210 = 142.5, and at
// 1.25 s it is 300 - 52.5 = 247.5. A negative time gives the left end, not a mirrored position.
TEST_F(GameFormTest, TheFingerSweepsRightInOneSecondAndBackInTheNext) {
    ASSERT_NE(form, nullptr);
    const struct {
        float t;
        float x;
    } cases[] = {{0.f, 90.f},     {0.25f, 142.5f}, {1.f, 300.f},
                 {1.25f, 247.5f}, {2.f, 90.f},     {-1.f, 90.f}};
    for (const auto& c : cases) {
        form->UpdateFinger(c.t);
        EXPECT_NEAR(FingerX(), c.x, 1e-3f) << "t = " << c.t;
    }
}

TEST_F(GameFormTest, MoneyCountsOverATenthOrThreeTenthsOfASecond) {
    ASSERT_NE(form, nullptr);
    // The cases build on each other, so their order is fixed: the total goes 0, 5, 6, 6, 3, 5, 15.
    // Adding 2 or more takes 0.3 s, while adding 1 or taking money away takes 0.1 s.
    const struct {
        int amount;
        int from;
        float seconds;
    } cases[] = {{5, 0, 0.3f},  {1, 5, 0.1f}, {0, 6, 0.f},
                 {-3, 6, 0.1f}, {2, 3, 0.3f}, {10, 5, 0.3f}};
    for (const auto& c : cases) {
        const Count count = CountMoney(c.amount);
        ASSERT_FALSE(count.shown.empty());
        EXPECT_EQ(count.shown.back(), c.from + c.amount) << c.amount;
        // Within three frames of the duration: the count steps once a frame, and
        // whole parts rounded down reach a lower goal a little early.
        if (c.seconds > 0) {
            // The margin is 0.06 s, so 0.24 to 0.36 passes for the long count and 0.04 to 0.16 for
            // the short one; the two cannot be confused.
            EXPECT_NEAR(count.seconds, c.seconds, 3 * kFrame) << c.amount;
        }
        // An amount of 0 leaves a single entry, so nothing is compared for it.
        for (std::size_t i = 1; i < count.shown.size(); ++i) {
            EXPECT_EQ(count.shown[i] > count.shown[i - 1], c.amount > 0)
                << c.amount << " counts one way";
        }
    }
}

TEST_F(GameFormTest, ClosingStopsCountingNewMoney) {
    ASSERT_NE(form, nullptr);
    form->Close(true);
    RunFrames(1);
    GameEntry::Event()->Fire<PlayerAddMoneyEvent>(nullptr, 7);
    // Longer than the longest count, so a form still listening would show 7 by now.
    RunSeconds(0.5f);
    EXPECT_EQ(Money(), "0");
}

TEST_F(GameFormTest, OnTheBankLevelTheHintStaysForTheFirstThreeSecondsOfTheRun) {
    ReopenOnTheBankLevel();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->TeachesSteering());
    Game::Instance().State = GameState::Started;
    RunSeconds(GameForm::kTeachSeconds - 0.1f, kFrame);
    EXPECT_TRUE(Guide().ActiveSelf());
    EXPECT_TRUE(Widget("levelText").ActiveSelf());
    EXPECT_EQ(Game::Instance().State, GameState::Started) << "the hint does not hold the run";
    // Moves from 0.1 s before the limit to 0.1 s after it.
    RunSeconds(0.2f, kFrame);
    EXPECT_FALSE(Guide().ActiveSelf());
    EXPECT_FALSE(Widget("levelText").ActiveSelf());
}

TEST_F(GameFormTest, OnTheBankLevelTheFirstDragOfTheRunEndsTheHintAtOnce) {
    ReopenOnTheBankLevel();
    ASSERT_NE(form, nullptr);
    // A drag during the opening teaches nothing: the run has not started.
    Game::Instance().State = GameState::Loaded;
    Script().Push(Engine::InputEvent::FingerDown(-1, {500, 500}));
    RunFrames(1, kFrame);
    Script().Push(Engine::InputEvent::FingerMove(-1, {560, 500}));
    RunFrames(1, kFrame);
    Script().Push(Engine::InputEvent::FingerUp(-1, {560, 500}));
    // The lift is still queued when the state changes, so the end of the old drag falls into the
    // first frame of the run and must not dismiss the hint.
    Game::Instance().State = GameState::Started;
    RunFrames(3, kFrame);
    EXPECT_TRUE(Guide().ActiveSelf());
    // A finger that rests is no drag yet.
    Script().Push(Engine::InputEvent::FingerDown(-1, {500, 500}));
    RunFrames(5, kFrame);
    EXPECT_TRUE(Guide().ActiveSelf());
    Script().Push(Engine::InputEvent::FingerMove(-1, {530, 500}));
    RunFrames(2, kFrame);
    // Only ten frames, 0.2 s, of the run have passed, so the drag has hidden the hint and not the
    // time limit.
    EXPECT_FALSE(Guide().ActiveSelf());
    Script().Push(Engine::InputEvent::FingerUp(-1, {530, 500}));
    RunSeconds(1.f, kFrame);
    EXPECT_FALSE(Guide().ActiveSelf()) << "once dismissed it stays hidden";
}

}  // namespace
