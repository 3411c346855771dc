/*
 * Opens, covers, closes and reuses UI forms, and checks the order of their hooks, the events fired
 * and what stays below the group. The fixture writes two form templates whose logic is
 * RecordingForm, and that logic notes its hooks through a global pointer into the fixture's own
 * list. Forms are built from templates, so the tests never hold the logic before it exists, which
 * is why the pointer is global. Loading takes frames: a test opens a form, runs a few frames, then
 * looks at the result.
 */
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Document.h"
#include "engine/scene/World.h"
#include "framework/ui/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Framework::UIForm;

// Every form logic of these tests writes its hooks here.
std::vector<std::string>* g_hooks = nullptr;

// Updates are counted instead of noted, since their number depends on the frames run and would
// break the exact comparisons of hook lists.
class RecordingForm : public Framework::UIFormLogic {
public:
    // Does nothing while no test list is set, as happens when forms are taken down after the
    // test's destructor body.
    void Note(const std::string& hook) const {
        if (g_hooks)
            g_hooks->push_back(Name() + ":" + hook);
    }
    void OnInit(const Framework::UserData& u) override {
        UIFormLogic::OnInit(u);
        Note("init");
    }
    void OnRecycle() override { Note("recycle"); }
    void OnOpen(const Framework::UserData& u) override {
        UIFormLogic::OnOpen(u);
        Note("open");
    }
    void OnClose(bool shutdown, const Framework::UserData& u) override {
        UIFormLogic::OnClose(shutdown, u);
        Note(shutdown ? "close(shutdown)" : "close");
    }
    void OnPause() override {
        UIFormLogic::OnPause();
        Note("pause");
    }
    void OnResume() override {
        UIFormLogic::OnResume();
        Note("resume");
    }
    void OnCover() override { Note("cover"); }
    void OnReveal() override { Note("reveal"); }
    void OnRefocus(const Framework::UserData&) override { Note("refocus"); }
    void OnUpdate(float, float) override { ++updates; }
    void OnDepthChanged(int groupDepth, int depth) override {
        // The group's depth comes first, then the form's place inside the group: "depth 3/1" is
        // the first form of a group at depth 3.
        Note("depth " + std::to_string(groupDepth) + "/" + std::to_string(depth));
    }
    int updates = 0;
};

class RecordingGroupHelper : public Framework::UIGroupHelperBase {
public:
    void SetDepth(int d) override { depth = d; }
    // Starts at a value no test sets, so a depth that was never passed on can't look like a right
    // one.
    int depth = -1;
};

// The root object takes the given name, and that name becomes the prefix of the hook lines:
// FormTemplate("HomeForm") leads to "HomeForm:open".
std::string FormTemplate(const std::string& name) {
    return R"({"objects": [{"name": ")" + name + R"(", "components": [
        {"type": "Canvas", "sortingOrder": 3}, {"type": "RectTransform"}, {"type": "RecordingForm"}]}]})";
}

constexpr const char* kHome = "Assets/GameMain/UI/UIForms/HomeForm.template";
constexpr const char* kGame = "Assets/GameMain/UI/UIForms/GameForm.template";

class UIComponentTest : public Test::ManagerFixture {
protected:
    UIComponentTest() {
        // Both types are registered under the names that the templates and the helper setting use,
        // before anything is built from those names.
        Engine::ComponentTypeRegistry::Register<RecordingForm>("RecordingForm");
        Engine::ComponentTypeRegistry::Register<RecordingGroupHelper>("RecordingGroupHelper");
        g_hooks = &hooks;
        WriteAsset(kHome, FormTemplate("HomeForm"));
        WriteAsset(kGame, FormTemplate("GameForm"));
        // Set before the group is added, so that "Default" gets the helper whose depth the tests
        // read.
        ui->SetUIGroupHelperTypeName("RecordingGroupHelper");
        EXPECT_TRUE(ui->AddUIGroup("Default", 1));
    }
    // The list dies right after this body, while the world lives on until the base destructor.
    // Clearing the pointer keeps late hooks from writing into a dead list.
    ~UIComponentTest() override { g_hooks = nullptr; }

    // Null both when no form with this id is open and when its logic is of another type.
    RecordingForm* Logic(int serialId) const {
        const UIForm* form = ui->GetUIForm(serialId);
        return form ? dynamic_cast<RecordingForm*>(form->Logic()) : nullptr;
    }

    std::vector<std::string> hooks;
};

TEST_F(UIComponentTest, OpensAFormFromItsTemplateOnALaterFrameAndReportsItWithTheUserData) {
    // The id is handed out at once, while the form itself does not exist yet; until it arrives,
    // the id and the asset name both answer as loading.
    const int serial = ui->OpenUIForm(kHome, "Default", 50, false, Framework::UserData(42));
    EXPECT_TRUE(ui->IsLoadingUIForm(serial));
    EXPECT_TRUE(ui->IsLoadingUIForm(std::string_view(kHome)));
    EXPECT_FALSE(ui->HasUIForm(serial));

    RunFrames(3);
    EXPECT_FALSE(ui->IsLoadingUIForm(serial));
    ASSERT_TRUE(ui->HasUIForm(serial));
    const UIForm& form = *ui->GetUIForm(serial);
    EXPECT_EQ(ui->GetUIForm(std::string_view(kHome)), &form);
    EXPECT_EQ(form.UIFormAssetName(), kHome);
    EXPECT_EQ(form.DepthInUIGroup(), 1);
    const Framework::UIGroup& group = *ui->GetUIGroup("Default");
    EXPECT_EQ(form.Handle()->GetTransform().Parent(), &group.GroupObject()->GetTransform());
    EXPECT_EQ(group.CurrentUIForm(), &form);
    EXPECT_EQ(dynamic_cast<RecordingGroupHelper*>(group.Helper())->depth, 1);
    // The form is initialised and opened before the group places it. Being the first form in a
    // group of depth 1 gives "1/1", and with nothing above it the form is then resumed and
    // revealed.
    EXPECT_EQ(hooks,
              (std::vector<std::string>{"HomeForm:init", "HomeForm:open", "HomeForm:depth 1/1",
                                        "HomeForm:resume", "HomeForm:reveal"}));
    EXPECT_GT(Logic(serial)->updates, 0);

    const auto succeeded = Fired<Framework::OpenUIFormSuccessEventArgs>();
    ASSERT_EQ(succeeded.size(), 1u);
    EXPECT_EQ(succeeded[0]->serialId, serial);
    EXPECT_EQ(succeeded[0]->logic.Get(), form.Logic());
    EXPECT_EQ(std::any_cast<int>(succeeded[0]->userData), 42);
}

TEST_F(UIComponentTest, FailuresFireTheFailureEventWithTheUserDataAndLeaveNoForm) {
    // The array is never closed, so the file is found and read but can't be parsed.
    WriteAsset("Assets/GameMain/UI/UIForms/Broken.template", "{\"objects\": [");
    WriteAsset("Assets/GameMain/UI/UIForms/TwoRoots.template",
               R"({"objects": [{"name": "A"}, {"name": "B"}]})");
    WriteAsset("Assets/GameMain/UI/UIForms/NoLogic.template",
               R"({"objects": [{"name": "Plain"}]})");
    // `why` is a fragment to be found in the error message, so the rest of the wording may change
    // without breaking a case.
    const struct {
        std::string asset, group, why;
    } cases[] = {
        {"Assets/GameMain/UI/UIForms/Missing.template", "Default", "Missing.template"},
        {"Assets/GameMain/UI/UIForms/Broken.template", "Default", "not valid JSON"},
        {"Assets/GameMain/UI/UIForms/TwoRoots.template", "Default", "exactly one root object"},
        {"Assets/GameMain/UI/UIForms/NoLogic.template", "Default", "can not get UI form logic"},
        {"../outside.template", "Default", "not valid"},
        {kHome, "NoSuchGroup", "UI group 'NoSuchGroup' is not exist."},
        {"", "Default", "asset name is invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asset + " in " + c.group);
        // Emptied for each case, so that the count of one below speaks of this case alone.
        fired.clear();
        // Even a request with an empty name or an unknown group gets an id, and the failure event
        // must carry that same id.
        const int serial =
            ui->OpenUIForm(c.asset, c.group, 0, false, Framework::UserData(std::string("mine")));
        RunFrames(3);
        EXPECT_FALSE(ui->HasUIForm(serial));
        EXPECT_FALSE(ui->IsLoadingUIForm(serial));
        const auto failed = Fired<Framework::OpenUIFormFailureEventArgs>();
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0]->serialId, serial);
        EXPECT_EQ(std::any_cast<std::string>(failed[0]->userData), "mine");
        EXPECT_NE(failed[0]->errorMessage.find(c.why), std::string::npos)
            << failed[0]->errorMessage;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Open UI form failure"));
    }
    // Nothing half-built is left below the group.
    EXPECT_EQ(ui->GetUIGroup("Default")->GroupObject()->GetTransform().ChildCount(), 0u);
    EXPECT_TRUE(Fired<Framework::OpenUIFormSuccessEventArgs>().empty());
}

// Home opens at place 1 and game above it at place 2. Since game was opened with the pausing flag,
// home is covered and then paused.
TEST_F(UIComponentTest, AFormThatPausesCoveredFormsPausesThemUntilItCloses) {
    const int home = ui->OpenUIForm(kHome, "Default", 0, true);
    RunFrames(3);
    const int game = ui->OpenUIForm(kGame, "Default", 0, true);
    RunFrames(3);
    const UIForm& homeForm = *ui->GetUIForm(home);
    const UIForm& gameForm = *ui->GetUIForm(game);
    EXPECT_EQ(gameForm.DepthInUIGroup(), 2);
    EXPECT_EQ(homeForm.DepthInUIGroup(), 1);
    EXPECT_EQ(ui->GetUIGroup("Default")->CurrentUIForm(), &gameForm);
    EXPECT_FALSE(homeForm.Handle()->ActiveSelf());  // paused forms are hidden
    const std::vector<std::string> coverHome{"HomeForm:depth 1/1", "HomeForm:cover",
                                             "HomeForm:pause"};
    // Looks for the three lines as one unbroken run, because the hooks of both openings stand in
    // the same list around them.
    EXPECT_NE(std::search(hooks.begin(), hooks.end(), coverHome.begin(), coverHome.end()),
              hooks.end());

    // Taken while home is already paused, so any later growth would be an update that reached a
    // paused form.
    const int homeUpdates = Logic(home)->updates;
    RunFrames(2);
    EXPECT_EQ(Logic(home)->updates, homeUpdates);  // paused forms get no updates

    hooks.clear();
    ui->CloseUIForm(game, Framework::UserData(7));
    // Compared before another frame runs, so these hooks must come from within the close call.
    // Game is covered, paused and closed first; then home, still at 1/1, is told its depth again,
    // resumed and revealed.
    EXPECT_EQ(hooks, (std::vector<std::string>{"GameForm:cover", "GameForm:pause", "GameForm:close",
                                               "HomeForm:depth 1/1", "HomeForm:resume",
                                               "HomeForm:reveal"}));
    EXPECT_TRUE(homeForm.Handle()->ActiveSelf());
    EXPECT_FALSE(ui->HasUIForm(game));
    // The close event, unlike the hooks, is looked for after some frames have run.
    RunFrames(2);
    const auto closed = Fired<Framework::CloseUIFormCompleteEventArgs>();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0]->serialId, game);
    EXPECT_EQ(std::any_cast<int>(closed[0]->userData), 7);
}

TEST_F(UIComponentTest, AClosedFormIsRecycledAndItsInstanceReusedWithoutAnotherInit) {
    const int first = ui->OpenUIForm(kHome, "Default");
    RunFrames(3);
    // Kept to compare with the second opening: the id must differ while the object stays the same.
    Engine::GameObject* instance = ui->GetUIForm(first)->Handle();
    ui->CloseUIForm(first);
    RunFrames(1);
    EXPECT_EQ(hooks.back(), "HomeForm:recycle");
    // The pool counts instances by asset name, and the closed one now waits there under the home
    // template.
    EXPECT_EQ(ui->InstancePool().Count(kHome), 1u);

    hooks.clear();
    fired.clear();
    const int second = ui->OpenUIForm(kHome, "Default", 0, false, Framework::UserData(5));
    EXPECT_NE(second, first);
    ASSERT_TRUE(ui->HasUIForm(second));  // no load: opened at once
    EXPECT_EQ(ui->GetUIForm(second)->Handle(), instance);
    EXPECT_TRUE(instance->ActiveSelf());
    // The list was emptied before reopening, so "open" at its front proves that no second "init"
    // came before it.
    EXPECT_EQ(hooks.front(), "HomeForm:open");
    RunFrames(1);
    ASSERT_EQ(Fired<Framework::OpenUIFormSuccessEventArgs>().size(), 1u);
    EXPECT_EQ(std::any_cast<int>(Fired<Framework::OpenUIFormSuccessEventArgs>()[0]->userData), 5);

    // Without room in the pool a closed instance is destroyed instead.
    ui->InstancePool().SetCapacity(0);
    // A raw pointer couldn't tell that the object is gone; this reference turns to none once it is
    // destroyed.
    const Engine::Ref<Engine::GameObject> handle(instance);
    ui->CloseUIForm(second);
    RunFrames(2);
    EXPECT_TRUE(handle.IsNone());
}

TEST_F(UIComponentTest, ClosingWhileLoadingDropsTheFormWhenItArrives) {
    // The last two requests name the same asset, yet each has its own id and stays a load of its
    // own.
    const int a = ui->OpenUIForm(kHome, "Default");
    const int b = ui->OpenUIForm(kGame, "Default");
    const int c = ui->OpenUIForm(kGame, "Default");
    ui->CloseUIForm(a);
    EXPECT_FALSE(ui->IsLoadingUIForm(a));
    // The ids come back in the order of the requests, with the closed one left out.
    EXPECT_EQ(ui->GetAllLoadingUIFormSerialIds(), (std::vector<int>{b, c}));
    ui->CloseAllLoadingUIForms();
    RunFrames(3);
    EXPECT_FALSE(ui->HasUIForm(a));
    EXPECT_FALSE(ui->HasUIForm(b));
    EXPECT_FALSE(ui->HasUIForm(c));
    // The dropped forms never reach "init", and none of the recorded events fires for them,
    // neither failure nor close.
    EXPECT_TRUE(hooks.empty());
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(ui->GetUIGroup("Default")->GroupObject()->GetTransform().ChildCount(), 0u);

    // An id that belongs to no form ends in a warning, not in an event or a crash.
    ui->CloseUIForm(12345);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Can not find UI form '12345'."));
}

TEST_F(UIComponentTest, CloseAllAndGroupDepthReachEveryForm) {
    // The fixture has already added "Default", so a second one is refused, as is a group without a
    // name.
    EXPECT_FALSE(ui->AddUIGroup("Default"));
    EXPECT_FALSE(ui->AddUIGroup(""));
    ASSERT_TRUE(ui->AddUIGroup("Popup", 2));
    const int home = ui->OpenUIForm(kHome, "Default");
    const int game = ui->OpenUIForm(kGame, "Popup");
    RunFrames(3);
    ASSERT_TRUE(ui->HasUIForm(home) && ui->HasUIForm(game));

    hooks.clear();
    ui->GetUIGroup("Popup")->SetDepth(3);
    EXPECT_EQ(dynamic_cast<RecordingGroupHelper*>(ui->GetUIGroup("Popup")->Helper())->depth, 3);
    // Just the form in "Popup" hears of the new depth. The home form sits in "Default", so it adds
    // no line.
    EXPECT_EQ(hooks, (std::vector<std::string>{"GameForm:depth 3/1"}));

    ui->RefocusUIForm(*ui->GetUIForm(home), {});
    EXPECT_EQ(hooks.back(), "HomeForm:refocus");

    ui->CloseAllLoadedUIForms(Framework::UserData(1));
    EXPECT_TRUE(ui->GetAllLoadedUIForms().empty());
    RunFrames(1);
    // One event for each of the two forms, though they were in different groups.
    EXPECT_EQ(Fired<Framework::CloseUIFormCompleteEventArgs>().size(), 2u);
}

TEST_F(UIComponentTest, TheManagerIsAuthoredInADocument) {
    // The document names the group parent, the helper type and two groups, so the component has to
    // set up its groups without any AddUIGroup call.
    const auto doc =
        Engine::Document::Parse(R"({"objects": [{"name": "UI", "children": [{"name": "UIRoot"}],
        "components": [{"type": "UIComponent", "instanceRoot": "UIRoot", "instanceCapacity": 4,
                        "uiGroupHelperTypeName": "RecordingGroupHelper",
                        "uiGroups": [{"name": "Base", "depth": 0}, {"name": "Top", "depth": 5}]}]}]})");
    ASSERT_NE(doc, nullptr);
    const auto roots = Engine::InstantiateObjects(
        doc->Objects(), nullptr, &Engine::GameObject::Create("Holder").GetTransform(), "test");
    const auto* authored = roots[0]->GetComponent<Framework::UIComponent>();
    ASSERT_NE(authored, nullptr);
    EXPECT_EQ(authored->UIGroupCount(), 2);
    const Framework::UIGroup& top = *authored->GetUIGroup("Top");
    EXPECT_EQ(top.Depth(), 5);
    // The group object must hang below the child named by "instanceRoot", not directly below the
    // component's own object.
    EXPECT_EQ(top.GroupObject()->GetTransform().Parent()->GetGameObject().Name(), "UIRoot");
    EXPECT_EQ(dynamic_cast<RecordingGroupHelper*>(top.Helper())->depth, 5);
}

}  // namespace
