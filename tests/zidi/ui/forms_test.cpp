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
#include "zidi/data/DRUIForm.h"
#include "zidi/game/Game.h"
#include "zidi/game/LevelSceneManager.h"
#include "zidi/services/UserComponent.h"
#include "zidi/ui/CommonButton.h"
#include "zidi/ui/UIExtension.h"

#include <gtest/gtest.h>

namespace {

using namespace ZIDI;

constexpr const char* kButtonForm =
    R"({"objects": [{"name": "%s", "components": [{"type": "%s"}], "children": [
  {"name": "levelText", "components": [{"type": "TextLabel", "text": "level"}]},
  {"name": "nextBtn"}, {"name": "gmSkinBtn"}, {"name": "mask"},
  {"name": "skinTips", "components": [{"type": "TextLabel", "text": "tips"}]}]}]})";

std::string FormTemplate(const char* name) {
    char text[1024];
    std::snprintf(text, sizeof text, kButtonForm, name, name);
    return text;
}

// The services the forms reach, a user record, and the three forms' templates.
class FormsTest : public ::Test::WorldFixture {
protected:
    FormsTest() {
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
        auto& settings = services.AddComponent<Framework::SettingComponent>();
        settings.SetFilePath(dir.File("settings.json"));
        settings.Load();
        auto& tables = services.AddComponent<Framework::DataTableComponent>();
        auto* forms = tables.CreateDataTable<DRUIForm>();
        EXPECT_TRUE(forms->AddDataRow("\t100\tHome\tHomeForm\tDefault\tFalse\tFalse", {}));
        EXPECT_TRUE(forms->AddDataRow("\t102\tSuccess\tSuccessForm\tDefault\tFalse\tFalse", {}));
        EXPECT_TRUE(forms->AddDataRow("\t103\tFail\tFailForm\tDefault\tFalse\tFalse", {}));
        auto* levels = tables.CreateDataTable<DRLevel>();
        for (int id = 0; id < 3; ++id) {
            EXPECT_TRUE(levels->AddDataRow(
                "\t" + std::to_string(id) + "\tLevel\t" + std::to_string(id + 1), {}));
        }
        ui = &services.AddComponent<Framework::UIComponent>();
        ui->AddUIGroup("Default", 0);
        user = &services.AddComponent<UserComponent>();
        GameEntry::InitBuiltinComponents();
        GameEntry::InitCustomComponents();
        RunFrames(1);
    }
    ~FormsTest() override { GameEntry::Clear(); }

    template <class Form>
    Form* Open(UIFormId id) {
        EXPECT_TRUE(UIExtension::OpenUIForm(*ui, id).has_value());
        RunFrames(2);
        return dynamic_cast<Form*>(UIExtension::GetUIForm(*ui, id));
    }
    static Engine::GameObject& Child(UGuiForm& form, const char* name) {
        return form.GetTransform().Find(name)->GetGameObject();
    }
    static std::string LevelText(UGuiForm& form) {
        return std::string(Child(form, "levelText").GetComponent<Engine::TextLabel>()->Text());
    }
    static void Click(UGuiForm& form, const char* button) {
        Child(form, button).GetComponent<CommonButton>()->OnPointerClick({});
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
    for (int i = 0; i < 10; ++i)
        Click(*home, "gmSkinBtn");
    EXPECT_FALSE(Game::Instance().IsSkin);
    Click(*home, "gmSkinBtn");
    EXPECT_TRUE(Game::Instance().IsSkin);
    EXPECT_EQ(Game::Instance().SkinType, "2");
    EXPECT_TRUE(tips.ActiveSelf());
    EXPECT_EQ(tips.GetComponent<Engine::TextLabel>()->Text(), "下一关皮肤类型：2");
    RunSeconds(1.6f);
    EXPECT_FALSE(tips.ActiveSelf());
    for (int i = 0; i < 11; ++i)
        Click(*home, "gmSkinBtn");
    EXPECT_EQ(Game::Instance().SkinType, "3");
}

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
    for (int i = 0; i < 10; ++i)
        Click(*home, "gmSkinBtn");
    EXPECT_EQ(Game::Instance().SkinType, "2") << "the count starts again after a flip";
}

TEST_F(FormsTest, SuccessShowsTheLevelWonThenAdvancesAndSavesTheRecord) {
    ASSERT_EQ(user->GetUILevelId(), 1);
    auto* success = Open<SuccessForm>(UIFormId::SuccessForm);
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(LevelText(*success), "Level 1 cleared");
    EXPECT_EQ(user->GetUILevelId(), 2);
    EXPECT_EQ(user->GetCurLogicLevelId(), 1);
    EXPECT_NE(::Test::ReadFile(dir.File("settings.json")).find("Setting.UserData"),
              std::string::npos);
    EXPECT_EQ(LevelSceneManager::Instance().PreloadScene().path,
              "Assets/GameMain/Scenes/Level/Level2.scene");
}

TEST_F(FormsTest, FailShowsItsMaskAfterADelayAndKeepsTheProgress) {
    auto* fail = Open<FailForm>(UIFormId::FailForm);
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(LevelText(*fail), "Level 1 failed");
    Engine::GameObject& mask = Child(*fail, "mask");
    EXPECT_FALSE(mask.ActiveSelf());
    RunSeconds(1.2f);
    EXPECT_FALSE(mask.ActiveSelf());
    RunSeconds(0.2f);
    EXPECT_TRUE(mask.ActiveSelf());
    EXPECT_EQ(user->GetUILevelId(), 1);
}

}  // namespace
