/*
 * Tests how a form is opened, looked up, localized, sorted, faded and closed, using a form built
 * from a template on disk. Opening goes from a form number to its table row, then to the template
 * and the group the row names, and the form appears only after some frames. Most tests go through
 * OpenHome, which waits for that and returns the live form; the fade-step test needs just a bare
 * object to run its sequence on. Text and sorting order are then read from the form's child
 * objects.
 */
#include "support/TestWorld.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/ui/UIComponent.h"
#include "framework/ui/UIForm.h"
#include "zidi/core/GameEntry.h"
#include "zidi/data/DRUIForm.h"
#include "zidi/ui/UGuiForm.h"
#include "zidi/ui/UIExtension.h"

#include <gtest/gtest.h>

namespace {

using namespace ZIDI;

// Adds nothing of its own, so what the tests see is the behaviour of UGuiForm.
class TestForm final : public UGuiForm {};

// A UI manager with the group "Default", the UI-form table's home row, a
// dictionary, and a home form template whose canvas is authored at sorting
// order 3 with a nested canvas at 8 and three labels.
class UIFormTest : public ::Test::WorldFixture {
protected:
    UIFormTest() {
        // The template names its component by the string TestForm, so the type must be registered
        // before the form is loaded.
        Engine::ComponentTypeRegistry::Register<TestForm>("TestForm");
        ::Test::WriteFile(dir.Path() / "Assets/GameMain/UI/UIForms/HomeForm.template",
                          R"({"objects": [
          {"name": "HomeForm", "components": [{"type": "Canvas", "sortingOrder": 3}, {"type": "TestForm"}],
           "children": [
             {"name": "Nested", "components": [{"type": "Canvas", "sortingOrder": 8}]},
             {"name": "Level", "components": [{"type": "TextLabel", "text": "home_level"}]},
             {"name": "Unknown", "components": [{"type": "TextLabel", "text": "Authored text"}]},
             {"name": "Empty", "components": [{"type": "TextLabel", "text": ""}]}]}]})");
        auto& services = Engine::GameObject::Create("Services");
        services.AddComponent<Framework::EventComponent>();
        services.AddComponent<Framework::ResourceComponent>().SetContentRoot(dir.Path().string());
        auto& localization = services.AddComponent<Framework::LocalizationComponent>();
        // The only dictionary entry. The template's "Authored text" has none, which gives the
        // localization test its case of an unknown key.
        localization.AddRawString("home_level", "Level {0}");
        auto& tables = services.AddComponent<Framework::DataTableComponent>();
        // Number 100 leads to the asset HomeForm, the template written above, and to the group
        // Default.
        EXPECT_TRUE(tables.CreateDataTable<DRUIForm>()->AddDataRow(
            "\t100\tHome\tHomeForm\tDefault\tFalse\tFalse", {}));
        ui = &services.AddComponent<Framework::UIComponent>();
        // The group has to exist before a form opens, because the table row refers to it by name.
        ui->AddUIGroup("Default", 0);
        GameEntry::InitBuiltinComponents();
    }

    // Loading takes frames, so the form is fetched only after two of them. The result is null if
    // the form is not there or is of another type, which callers must check.
    TestForm* OpenHome() {
        EXPECT_TRUE(UIExtension::OpenUIForm(*ui, UIFormId::HomeForm).has_value());
        RunFrames(2);
        return dynamic_cast<TestForm*>(UIExtension::GetUIForm(*ui, UIFormId::HomeForm));
    }
    // Returns null both for a missing child and for a child without a canvas.
    static Engine::Canvas* CanvasOf(UGuiForm& form, const char* child) {
        Engine::Transform* t = form.GetTransform().Find(child);
        return t ? t->GetGameObject().GetComponent<Engine::Canvas>() : nullptr;
    }
    // Has no null checks, unlike CanvasOf: the child must exist and carry a label.
    static std::string TextOf(UGuiForm& form, const char* child) {
        return std::string(form.GetTransform()
                               .Find(child)
                               ->GetGameObject()
                               .GetComponent<Engine::TextLabel>()
                               ->Text());
    }

    ::Test::TempDir dir;
    Framework::UIComponent* ui = nullptr;
};

TEST_F(UIFormTest, OpeningTwiceWhileLoadingOpensOnce) {
    EXPECT_TRUE(UIExtension::OpenUIForm(*ui, UIFormId::HomeForm).has_value());
    log.Clear();
    // No frame has run since the first call, so the form is still loading. The refusal shows only
    // in the empty result; nothing is logged.
    EXPECT_FALSE(UIExtension::OpenUIForm(*ui, UIFormId::HomeForm).has_value());
    EXPECT_TRUE(log.Lines().empty());
    RunFrames(2);
    // Uses the plain number in place of the enum value; both mean the home row.
    EXPECT_FALSE(UIExtension::OpenUIForm(*ui, 100).has_value()) << "already shown";
    EXPECT_TRUE(UIExtension::HasUIForm(*ui, UIFormId::HomeForm));
    // With a group name, the form is found only if it is in that group.
    EXPECT_TRUE(UIExtension::HasUIForm(*ui, UIFormId::HomeForm, "Default"));
    EXPECT_FALSE(UIExtension::HasUIForm(*ui, UIFormId::HomeForm, "Other"));
}

TEST_F(UIFormTest, UnknownFormNumbersAreLoggedOnlyWhenOpening) {
    // The table has no row 103. Opening reports that, while the two lookups below treat it as an
    // ordinary "not there" and stay silent.
    EXPECT_FALSE(UIExtension::OpenUIForm(*ui, UIFormId::FailForm).has_value());
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Warning, "Can not load UI form '103' from data table."));
    log.Clear();
    EXPECT_FALSE(UIExtension::HasUIForm(*ui, UIFormId::FailForm));
    EXPECT_EQ(UIExtension::GetUIForm(*ui, UIFormId::FailForm), nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(UIFormTest, InitLocalizesLabelsThatHaveText) {
    TestForm* form = OpenHome();
    ASSERT_NE(form, nullptr);
    // The authored text served as the dictionary key. No argument is given at this point, so the
    // placeholder stays visible.
    EXPECT_EQ(TextOf(*form, "Level"), "Level {0}");
    EXPECT_EQ(TextOf(*form, "Unknown"), "Authored text");
    EXPECT_EQ(TextOf(*form, "Empty"), "");
    Engine::TextLabel& label =
        *form->GetTransform().Find("Level")->GetGameObject().GetComponent<Engine::TextLabel>();
    UIExtension::SetLocalText(label, "home_level", 7);
    EXPECT_EQ(label.Text(), "Level 7");
    // For an unknown key the label shows the key itself and the argument is dropped.
    UIExtension::SetLocalText(label, "missing_key", 7);
    EXPECT_EQ(label.Text(), "missing_key");
}

TEST_F(UIFormTest, DepthChangesMoveEveryCanvasOfTheForm) {
    TestForm* form = OpenHome();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->OriginalDepth(), 3);
    // The first number counts ten thousands and the second hundreds, added to the authored order:
    // 10000 + 200 + 3 = 10203, and 10208 for the nested canvas at 8.
    form->OnDepthChanged(1, 2);
    EXPECT_EQ(form->Depth(), 10203);
    EXPECT_EQ(CanvasOf(*form, "Nested")->SortingOrder(), 10208);
    // The new depth replaces the old one instead of adding to it: 20000 + 0 + 3 = 20003. The
    // nested canvas stays 5 above its parent throughout.
    form->OnDepthChanged(2, 0);
    EXPECT_EQ(form->Depth(), 20003);
    EXPECT_EQ(CanvasOf(*form, "Nested")->SortingOrder(), 20008);
}

TEST_F(UIFormTest, FadeStepsAndZeroDuration) {
    auto& host = Engine::GameObject::Create("Host");
    auto& group = host.AddComponent<Engine::FadeGroup>();
    // The form is here only to run the sequence; it is not opened through the UI manager.
    auto& runner = host.AddComponent<TestForm>();
    group.SetAlpha(0.2f);
    runner.StartSequence(UIExtension::FadeToAlpha(group, 1.f, 0.3f));
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        // Each 0.1 s step covers a third of the 0.8 still to go at the start: 0.2 + 0.267 = 0.467,
        // then 0.733, then 1. The fourth frame shows that the value stays there.
        RunFrames(1, 0.1f);
        seen.push_back(group.Alpha());
    }
    EXPECT_NEAR(seen[0], 0.467f, 0.005f);
    EXPECT_NEAR(seen[1], 0.733f, 0.005f);
    EXPECT_FLOAT_EQ(seen[2], 1.f);
    EXPECT_FLOAT_EQ(seen[3], 1.f);

    group.SetAlpha(0.5f);
    // The sequence runs up to its first wait inside StartSequence, so with zero duration the final
    // alpha is set before the call returns.
    runner.StartSequence(UIExtension::FadeToAlpha(group, 0.f, 0.f));
    EXPECT_FLOAT_EQ(group.Alpha(), 0.f) << "no frame is waited";
}

TEST_F(UIFormTest, FormsFadeInOnOpenAndOutOnClose) {
    TestForm* form = OpenHome();
    ASSERT_NE(form, nullptr);
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(form->GetGameObject().GetComponent<Engine::FadeGroup>()->Alpha(), 1.f);
    // Close only begins the fade. The manager still lists the form 0.1 s later and has let go of
    // it by 0.5 s, so code that needs it gone has to wait.
    form->Close();
    RunSeconds(0.1f);
    EXPECT_TRUE(UIExtension::HasUIForm(*ui, UIFormId::HomeForm)) << "still fading out";
    RunSeconds(0.4f);
    EXPECT_FALSE(UIExtension::HasUIForm(*ui, UIFormId::HomeForm));
}

}  // namespace
