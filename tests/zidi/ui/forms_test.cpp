/*
 * Tests the home, success and fail forms by opening them from templates written to a temporary
 * folder, and checks the shipped dictionaries for the texts the result forms use. The fixture
 * builds the services, tables, texts and user record a form reaches when it opens. Opening a
 * result form is itself a step of the game: the success form shows the level won, then advances
 * and saves the record, while the fail form leaves the record alone. Forms are reused after
 * closing, so several tests open one twice and look for leftovers.
 */
#include "zidi/ui/Forms.h"

#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/TextLabel.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/SceneComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/ui/UIComponent.h"
#include "zidi/GameRegistration.h"
#include "zidi/core/GameEntry.h"
#include "zidi/data/DRLevel.h"
#include "zidi/data/DRNpc.h"
#include "zidi/data/DRUIForm.h"
#include "zidi/data/XmlLocalizationHelper.h"
#include "zidi/game/Game.h"
#include "zidi/game/LevelSceneManager.h"
#include "zidi/npc/SceneNpcComp.h"
#include "zidi/services/UserComponent.h"
#include "zidi/ui/CommonButton.h"
#include "zidi/ui/UIExtension.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace ZIDI;

// Holds the children of all three forms, so one text serves each of them. Both placeholders take
// the form's name: once for the object, once for the component type created on it. The buttons
// carry no component here; the form adds what a click needs.
constexpr const char* kButtonForm =
    R"({"objects": [{"name": "%s", "components": [{"type": "%s"}], "children": [
  {"name": "levelText", "components": [{"type": "TextLabel", "text": "level"}]},
  {"name": "title", "components": [{"type": "TextLabel", "text": "title"}]},
  {"name": "causeText", "components": [{"type": "TextLabel", "text": "cause"}]},
  {"name": "moneyText", "components": [{"type": "TextLabel", "text": "money"}]},
  {"name": "stars", "children": [
    {"name": "star1", "components": [{"type": "TextLabel", "text": "*", "color": "#ffd23fff"}]},
    {"name": "star2", "components": [{"type": "TextLabel", "text": "*", "color": "#ffd23fff"}]},
    {"name": "star3", "components": [{"type": "TextLabel", "text": "*", "color": "#ffd23fff"}]}]},
  {"name": "nextBtn"}, {"name": "gmSkinBtn"}, {"name": "mask"},
  {"name": "skinTips", "components": [{"type": "TextLabel", "text": "tips"}]}]}]})";

// What ended a lost level, and what the fail form's title and sentence say.
struct CauseCase {
    const char* cause;
    const char* title;
    const char* reason;
};
// The last two rows, an empty cause and an unknown one, must both end in the general texts.
constexpr CauseCase kCauses[] = {{"Leap", "Tackled", "A follower leapt"},
                                 {"Gearwheel", "Crushed", "A gear wheel"},
                                 {"Bullet", "Shot", "A bullet"},
                                 {"Arrest", "Busted", "A police car"},
                                 {"", "Failed", "Stopped"},
                                 {"Meteor", "Failed", "Stopped"}};

// The name is passed twice, once for each placeholder. snprintf cuts off a text longer than the
// buffer, so a template that grows past 2047 characters would become broken JSON.
std::string FormTemplate(const char* name) {
    char text[2048];
    std::snprintf(text, sizeof text, kButtonForm, name, name);
    return text;
}

// The services the forms reach, a user record, and the three forms' templates.
class FormsTest : public ::Test::WorldFixture {
protected:
    FormsTest() {
        // The templates name their components by type, so the types have to be registered before a
        // form is opened.
        ZIDI::RegisterGameComponents();
        for (const char* form : {"HomeForm", "SuccessForm", "FailForm"}) {
            ::Test::WriteFile(
                dir.Path() / "Assets/GameMain/UI/UIForms" / (std::string(form) + ".template"),
                FormTemplate(form));
        }
        auto& services = Engine::GameObject::Create("Services");
        services.AddComponent<Framework::EventComponent>();
        services.AddComponent<Framework::ResourceComponent>().SetContentRoot(dir.Path().string());
        services.AddComponent<Framework::SceneComponent>();
        auto& localization = services.AddComponent<Framework::LocalizationComponent>();
        localization.AddRawString("success_level", "Level {0} cleared");
        localization.AddRawString("fail_level", "Level {0} failed");
        localization.AddRawString("success_money", "Money {0}");
        // CauseCase is reused here with the key suffix in its first member. Suffixes are lower
        // case, unlike the causes the game reports, and "other" serves every cause without texts
        // of its own.
        for (const auto& [suffix, title, reason] :
             {CauseCase{"leap", "Tackled", "A follower leapt"},
              CauseCase{"gearwheel", "Crushed", "A gear wheel"},
              CauseCase{"bullet", "Shot", "A bullet"},
              CauseCase{"arrest", "Busted", "A police car"},
              CauseCase{"other", "Failed", "Stopped"}}) {
            localization.AddRawString(std::string("fail_title_") + suffix, title);
            localization.AddRawString(std::string("fail_cause_") + suffix, reason);
        }
        auto& settings = services.AddComponent<Framework::SettingComponent>();
        settings.SetFilePath(dir.File("settings.json"));
        settings.Load();
        auto& tables = services.AddComponent<Framework::DataTableComponent>();
        auto* forms = tables.CreateDataTable<DRUIForm>();
        // Columns are separated by tabs, and the first one is empty. The row ties the id to the
        // template's file name and to the group "Default", which is added to the UI component
        // below.
        EXPECT_TRUE(forms->AddDataRow("\t100\tHome\tHomeForm\tDefault\tFalse\tFalse", {}));
        EXPECT_TRUE(forms->AddDataRow("\t102\tSuccess\tSuccessForm\tDefault\tFalse\tFalse", {}));
        EXPECT_TRUE(forms->AddDataRow("\t103\tFail\tFailForm\tDefault\tFalse\tFalse", {}));
        EXPECT_TRUE(tables.CreateDataTable<DRNpc>()->AddDataRow("\t1\tNormal\t1\t10\t0.5", {}));
        auto* levels = tables.CreateDataTable<DRLevel>();
        // Three rows, with ids from 0 and scenes from 1: row 1 stands for Level2, which the
        // preload check relies on.
        for (int id = 0; id < 3; ++id) {
            EXPECT_TRUE(levels->AddDataRow(
                "\t" + std::to_string(id) + "\tLevel\t" + std::to_string(id + 1), {}));
        }
        ui = &services.AddComponent<Framework::UIComponent>();
        ui->AddUIGroup("Default", 0);
        user = &services.AddComponent<UserComponent>();
        // Comes after all the services are added, so the lookups find them.
        GameEntry::InitBuiltinComponents();
        GameEntry::InitCustomComponents();
        RunFrames(1);
    }

    // Gives null when the form is not open after two frames or is of another type, so callers
    // check the result before using it.
    template <class Form>
    Form* Open(UIFormId id) {
        EXPECT_TRUE(UIExtension::OpenUIForm(*ui, id).has_value());
        RunFrames(2);
        return dynamic_cast<Form*>(UIExtension::GetUIForm(*ui, id));
    }
    // Suits names directly under the form. The stars sit one level deeper and are reached through
    // Label. Neither helper checks for a missing name, so a name used in a test must be in the
    // template.
    static Engine::GameObject& Child(UGuiForm& form, const char* name) {
        return form.GetTransform().Find(name)->GetGameObject();
    }
    static std::string LevelText(UGuiForm& form) {
        return std::string(Child(form, "levelText").GetComponent<Engine::TextLabel>()->Text());
    }
    // Calls the click handler directly, without a pointer passing over the button. A default event
    // is enough.
    static void Click(UGuiForm& form, const char* button) {
        Child(form, button).GetComponent<CommonButton>()->OnPointerClick({});
    }
    static Engine::TextLabel& Label(UGuiForm& form, std::string_view name) {
        return *form.GetTransform()
                    .FindDescendant(name)
                    ->GetGameObject()
                    .GetComponent<Engine::TextLabel>();
    }
    // Bystanders standing in the level, each paying the table's 10.
    void PlaceBystanders(int count) {
        for (int i = 0; i < count; ++i)
            Engine::GameObject::Create("Npc" + std::to_string(i)).AddComponent<SceneNpcComp>();
        // A frame has to pass before the bystanders are counted in the money on offer.
        RunFrames(1);
    }

    ::Test::TempDir dir;
    Framework::UIComponent* ui = nullptr;
    UserComponent* user = nullptr;
};

TEST_F(FormsTest, TheSkinSwitchFlipsOnEveryEleventhClick) {
    auto* home = Open<HomeForm>(UIFormId::HomeForm);
    ASSERT_NE(home, nullptr);
    Engine::GameObject& tips = Child(*home, "skinTips");
    EXPECT_FALSE(tips.ActiveSelf());
    // Ten clicks are one short of the flip, so the next single click shows the exact threshold.
    for (int i = 0; i < 10; ++i)
        Click(*home, "gmSkinBtn");
    EXPECT_FALSE(Game::Instance().IsSkin);
    Click(*home, "gmSkinBtn");
    EXPECT_TRUE(Game::Instance().IsSkin);
    EXPECT_EQ(Game::Instance().SkinType, "2");
    EXPECT_TRUE(tips.ActiveSelf());
    EXPECT_EQ(tips.GetComponent<Engine::TextLabel>()->Text(), "下一关皮肤类型：2");
    // The tip hides itself again within this time.
    RunSeconds(1.6f);
    EXPECT_FALSE(tips.ActiveSelf());
    for (int i = 0; i < 11; ++i)
        Click(*home, "gmSkinBtn");
    EXPECT_EQ(Game::Instance().SkinType, "3");
}

// The form is reused, so a click listener added at every opening would pile up. After four
// openings the second five clicks would then count twenty, and 5 + 20 is far past the eleven
// needed for a flip.
TEST_F(FormsTest, EachSkinClickCountsOnceHoweverOftenTheHomeFormWasOpened) {
    HomeForm* first = Open<HomeForm>(UIFormId::HomeForm);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 5; ++i)
        Click(*first, "gmSkinBtn");
    HomeForm* home = first;
    for (int reopening = 0; reopening < 3; ++reopening) {
        UIExtension::CloseUIForm(*ui, *home);
        RunFrames(2);
        home = Open<HomeForm>(UIFormId::HomeForm);
        ASSERT_NE(home, nullptr);
    }
    ASSERT_EQ(home, first) << "the closed form is reused, with the clicks it has counted";
    for (int i = 0; i < 5; ++i)
        Click(*home, "gmSkinBtn");
    EXPECT_FALSE(Game::Instance().IsSkin) << "ten clicks over four openings change nothing";
    Click(*home, "gmSkinBtn");
    EXPECT_TRUE(Game::Instance().IsSkin);
    EXPECT_EQ(Game::Instance().SkinType, "2");
    // Ten clicks from a fresh count fall one short again. Had the count gone on from eleven, the
    // type could have changed already.
    for (int i = 0; i < 10; ++i)
        Click(*home, "gmSkinBtn");
    EXPECT_EQ(Game::Instance().SkinType, "2") << "the count starts again after a flip";
}

// The order inside the opening matters: the label is filled before the advance, so it says level 1
// while the record already stands at level 2.
TEST_F(FormsTest, SuccessShowsTheLevelWonThenAdvancesAndSavesTheRecord) {
    ASSERT_EQ(user->GetUILevelId(), 1);
    auto* success = Open<SuccessForm>(UIFormId::SuccessForm);
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(LevelText(*success), "Level 1 cleared");
    EXPECT_EQ(user->GetUILevelId(), 2);
    EXPECT_EQ(user->GetCurLogicLevelId(), 1);
    // The file is read from disk, which shows that the win was written and not just held in
    // memory.
    EXPECT_NE(::Test::ReadFile(dir.File("settings.json")).find("Setting.UserData"),
              std::string::npos);
    // The advance moved the record to row 1, whose scene is Level2, and the preload follows the
    // advanced record.
    EXPECT_EQ(LevelSceneManager::Instance().PreloadScene().path,
              "Assets/GameMain/Scenes/Level/Level2.scene");
}

TEST_F(FormsTest, FailShowsItsMaskAfterADelayAndKeepsTheProgress) {
    auto* fail = Open<FailForm>(UIFormId::FailForm);
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(LevelText(*fail), "Level 1 failed");
    Engine::GameObject& mask = Child(*fail, "mask");
    EXPECT_FALSE(mask.ActiveSelf());
    // The two checks put the mask's delay between about 1.2 and 1.4 seconds after the opening.
    RunSeconds(1.2f);
    EXPECT_FALSE(mask.ActiveSelf());
    RunSeconds(0.2f);
    EXPECT_TRUE(mask.ActiveSelf());
    EXPECT_EQ(user->GetUILevelId(), 1);
}

TEST_F(FormsTest, AWinEarnsStarsFromTheShareOfTheLevelsMoneyItCollected) {
    // Two stars need half of the money on offer and three need 85 percent. Of 130, 60 is about 46
    // percent, 70 about 54, 110 about 84.6 and 120 about 92. When nothing is on offer the result
    // is three stars whatever was collected, so there is no division by zero.
    const struct {
        int money;
        int onOffer;
        int stars;
    } cases[] = {// the thresholds, at and just under them
                 {49, 100, 1},
                 {50, 100, 2},
                 {84, 100, 2},
                 {85, 100, 3},
                 // a level of thirteen bystanders paying 10 each
                 {0, 130, 1},
                 {60, 130, 1},
                 {70, 130, 2},
                 {110, 130, 2},
                 {120, 130, 3},
                 // more than the level seemed to offer, less than nothing, nothing on offer
                 {250, 100, 3},
                 {-20, 100, 1},
                 {0, 0, 3},
                 {5, -10, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(SuccessForm::StarsFor(c.money, c.onOffer), c.stars)
            << c.money << " of " << c.onOffer;
    }
}

TEST_F(FormsTest, SuccessShowsTheLevelsMoneyAndItsStarsAndPopsThemInWithoutHoldingTheButton) {
    // The bystanders must stand in the level before the form opens, because the money on offer is
    // taken from them: 4 times 10 is 40.
    PlaceBystanders(4);
    ASSERT_EQ(SuccessForm::LevelMoneyOnOffer(), 40);
    auto* success = Open<SuccessForm>(UIFormId::SuccessForm);
    ASSERT_NE(success, nullptr);
    // No player in this world: nothing collected out of the 40 on offer.
    EXPECT_EQ(success->Money(), 0);
    EXPECT_EQ(success->Stars(), 1);
    const Engine::Color gold = Label(*success, "star1").GetColor();
    // The template's colour ffd23fff has d2 as its green part, which is 210 of 255.
    EXPECT_NEAR(gold.g, 210 / 255.f, 1e-3f) << "the earned star keeps its authored gold";
    for (const char* missed : {"star2", "star3"}) {
        const Engine::Color dim = Label(*success, missed).GetColor();
        // Dimming is measured as the sum of the three colour parts, which must be under half that
        // of the earned star.
        EXPECT_LT(dim.r + dim.g + dim.b, 0.5f * (gold.r + gold.g + gold.b)) << missed;
    }
    // The earned star is still popping in while the next button already
    // leads on: the win was saved at the opening.
    EXPECT_LT(Label(*success, "star1").GetTransform().LocalScale().x, 0.5f);
    EXPECT_EQ(user->GetUILevelId(), 2);
    RunSeconds(1.5f);
    EXPECT_FLOAT_EQ(Label(*success, "star1").GetTransform().LocalScale().x, 1.f);
    EXPECT_FLOAT_EQ(Label(*success, "title").GetTransform().LocalScale().x, 1.f);
    EXPECT_EQ(Label(*success, "moneyText").Text(), "Money 0");
    Click(*success, "nextBtn");
    EXPECT_EQ(Game::Instance().State, GameState::Shutdown);
}

TEST_F(FormsTest, AReopenedSuccessFormStartsItsCelebrationAfreshFromItsLayout) {
    auto* success = Open<SuccessForm>(UIFormId::SuccessForm);
    ASSERT_NE(success, nullptr);
    // No bystanders were placed, so the money on offer is 0 and all three stars count as earned.
    EXPECT_EQ(success->Stars(), 3) << "a level that offers no money leaves nothing to collect";
    // A few frames start the pops without finishing them, so the form closes while its labels are
    // scaled down.
    RunFrames(3);
    UIExtension::CloseUIForm(*ui, *success);
    RunFrames(2);
    for (const char* name : {"title", "star1", "star2", "star3"}) {
        EXPECT_FLOAT_EQ(Label(*success, name).GetTransform().LocalScale().x, 1.f)
            << name << " is left at its authored size when the form closes mid-celebration";
    }
    // Now 20 is on offer and nothing is collected, so one star is earned. Stars 2 and 3 have to
    // lose both the colour and the scale of the last opening.
    PlaceBystanders(2);
    auto* again = Open<SuccessForm>(UIFormId::SuccessForm);
    ASSERT_EQ(again, success);
    EXPECT_EQ(again->Stars(), 1);
    EXPECT_NE(Label(*again, "star3").GetColor(), Label(*again, "star1").GetColor())
        << "the stars of the last opening are gone";
    RunSeconds(1.5f);
    EXPECT_FLOAT_EQ(Label(*again, "star1").GetTransform().LocalScale().x, 1.f);
    EXPECT_FLOAT_EQ(Label(*again, "star2").GetTransform().LocalScale().x, 1.f)
        << "a missed star is not left shrunk by the last opening's pop";
}

TEST_F(FormsTest, FailNamesWhatEndedTheRun) {
    FailForm* form = nullptr;
    for (const CauseCase& c : kCauses) {
        // The cause is recorded before the form opens, because the opening picks the texts from
        // it.
        Game::Instance().FinishGame(GameFinish::Fail, c.cause);
        // On the first pass no form is open yet. Later the old one is closed first, so each cause
        // is read by a new opening.
        if (form) {
            UIExtension::CloseUIForm(*ui, *form);
            RunFrames(2);
        }
        form = Open<FailForm>(UIFormId::FailForm);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(Label(*form, "title").Text(), c.title) << "'" << c.cause << "'";
        EXPECT_EQ(Label(*form, "causeText").Text(), c.reason) << "'" << c.cause << "'";
    }
}

using ShippedDictionariesTest = ::Test::WorldFixture;

// Every key the result forms ask for is in both shipped dictionaries, with a
// text of its own in each language.
TEST_F(ShippedDictionariesTest, NameEveryCauseOfALossAndTheMoneyOfAWin) {
    // A set, because causes that share the general texts give the same keys twice.
    std::set<std::string> keys{"success_money"};
    for (const CauseCase& c : kCauses) {
        const FailCauseKeys cause = FailCauseKeysFor(c.cause);
        keys.insert(cause.title);
        keys.insert(cause.reason);
    }
    std::map<std::string, std::vector<std::string>> texts;
    for (const auto& [language, folder] :
         {std::pair{Framework::Language::English, "English"},
          std::pair{Framework::Language::ChineseSimplified, "ChineseSimplified"}}) {
        // Each language gets its own component, so a key missing from one dictionary can not be
        // answered by the other.
        auto& localization =
            Engine::GameObject::Create(folder).AddComponent<Framework::LocalizationComponent>();
        localization.SetLanguage(language);
        const std::string xml =
            ::Test::ReadFile(std::filesystem::path(ZIDI_TEST_CONTENT_DIR) /
                             "Assets/GameMain/Localization" / folder / "Dictionaries/Default.xml");
        ASSERT_TRUE(XmlLocalizationHelper::ParseData(localization, xml, {})) << folder;
        for (const std::string& key : keys) {
            EXPECT_TRUE(localization.HasRawString(key)) << folder << " lacks " << key;
            // Stored even when the key is missing, so every key has exactly two texts, English at
            // 0 and Chinese at 1, and the lookups below stay in range.
            texts[key].push_back(localization.GetRawString(key));
        }
    }
    // Without the placeholder the amount would be dropped from the text shown.
    EXPECT_NE(texts["success_money"][0].find("{0}"), std::string::npos);
    EXPECT_NE(texts["success_money"][1].find("{0}"), std::string::npos);
    for (const auto& [key, both] : texts)
        EXPECT_NE(both[0], both[1]) << key << " is not translated";
}

}  // namespace
