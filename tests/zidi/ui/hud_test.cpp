/*
 * Checks the labels that float over objects on the HUD and the object pool they come from. The
 * fixture sets up a camera, a canvas and template files; a HUD component is then given its
 * template and root and needs a few frames before it can show anything. A request takes an item
 * from the pool and places it where the camera sees the world point. Money labels animate and go
 * back to the pool, while diamond labels stay. Both kinds of HUD component use the same pool name,
 * which the last tests rely on.
 */
#include "support/TestWorld.h"

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "framework/config/ConfigComponent.h"
#include "framework/object_pool/ObjectPoolComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "zidi/GameRegistration.h"
#include "zidi/ui/HUDComponent.h"
#include "zidi/ui/Register.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace ZIDI;

// Serves both as the file's path below a content directory and as the name the HUD loads it by.
constexpr const char* kBagItem = "Assets/GameMain/UI/UIItems/BagHudItem.template";
constexpr const char* kDiamondItem = "Assets/GameMain/UI/UIItems/DiamondHudItem.template";

// A main camera at the origin looking along +z, a full-screen HUD rect, the
// shipped item template, and "HUD.SubVisiable" as each test sets it.
class HudTest : public ::Test::WorldFixture {
protected:
    // The content root is a temporary directory with a copy of the shipped bag template and a
    // small diamond template written here, so one root serves both kinds of HUD component.
    HudTest() {
        RegisterGameComponents();
        RegisterFormComponents();
        ::Test::WriteFile(
            dir.Path() / kBagItem,
            ::Test::ReadFile(std::filesystem::path(ZIDI_TEST_CONTENT_DIR) / kBagItem));
        ::Test::WriteFile(dir.Path() / kDiamondItem,
                          R"({"objects": [{"name": "Diamond", "active": false,
          "components": [{"type": "RectTransform"}, {"type": "FadeGroup"}, {"type": "DiamondHudItem"}],
          "children": [{"name": "label", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]}]}]})");
        auto& services = Engine::GameObject::Create("Services");
        services.AddComponent<Framework::ResourceComponent>().SetContentRoot(dir.Path().string());
        pools = &services.AddComponent<Framework::ObjectPoolComponent>();
        config = &services.AddComponent<Framework::ConfigComponent>();
        auto& camera = Engine::GameObject::Create("Camera");
        // The tag lets Camera::Main() find this camera, which a later test uses to switch it off.
        camera.SetTag(Engine::Camera::kMainCameraTag);
        camera.AddComponent<Engine::Camera>();
        auto& canvas = Engine::GameObject::Create("HUD Canvas");
        canvas.AddComponent<Engine::Canvas>();
        canvas.AddComponent<Engine::RectTransform>().StretchOverParent();
        root = &Engine::GameObject::Create("HUD", &canvas.GetTransform())
                    .AddComponent<Engine::RectTransform>();
        // Covering the whole canvas makes a point straight ahead of the camera come out at (0, 0)
        // in this rect.
        root->StretchOverParent();
        npc = &Engine::GameObject::Create("Npc").GetTransform();
        // The anchor lies 3 above the object: -3 + 3 = 0, the height of the camera.
        npc->SetPosition({0, -3, 10});  // its label anchor is straight ahead
    }

    // The config value is added before the component exists, and the template and root are set
    // before the first frame runs, because the component needs them when it starts.
    HUDComponent& StartHud(bool subVisible) {
        config->AddConfig("HUD.SubVisiable", subVisible ? "true" : "false");
        auto& hud = Engine::GameObject::Create("HUDObject").AddComponent<HUDComponent>();
        hud.SetHPBarItemTemplate(kBagItem);
        hud.SetHPBarInstanceRoot(root);
        RunFrames(3);  // start, then the template arrives
        return hud;
    }
    // The rise moves the label inside its item, while following an object moves the item itself.
    // This reads the first and ItemLocal the second.
    static float LabelY(const BagHudItem& item) {
        return item.Text()
            ->GetGameObject()
            .GetComponent<Engine::RectTransform>()
            ->LocalPositionInParent()
            .y;
    }
    // Takes the common base so that it works for bag and diamond items alike.
    static Engine::Vec2 ItemLocal(const Engine::Behaviour& item) {
        return item.GetGameObject().GetComponent<Engine::RectTransform>()->LocalPositionInParent();
    }

    ::Test::TempDir dir;
    Framework::ConfigComponent* config = nullptr;
    Framework::ObjectPoolComponent* pools = nullptr;
    Engine::RectTransform* root = nullptr;
    Engine::Transform* npc = nullptr;
};

TEST_F(HudTest, LabelsRiseGrowFadeAndGoBackToThePool) {
    // Amounts from zero up get a plus sign. Only a positive amount rises the full 200; zero and
    // negative ones stop at 100. The -3 is visible only because its case turns subVisible on.
    const struct {
        int count;
        bool subVisible;
        const char* text;
        float riseTo;
    } cases[] = {{5, false, "+5", 200.f}, {0, false, "+0", 100.f}, {-3, true, "-3", 100.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // StartHud adds the same config name in each case, so the previous value is cleared first.
        config->RemoveAllConfigs();
        HUDComponent& hud = StartHud(c.subVisible);
        hud.ShowBagHud(*npc, c.count);
        ASSERT_EQ(hud.ActiveHPBarItems().size(), 1u);
        BagHudItem& item = *hud.ActiveHPBarItems().front();
        EXPECT_EQ(item.Text()->Text(), c.text);
        EXPECT_TRUE(item.Text()->GetGameObject().ActiveInHierarchy());
        EXPECT_NEAR(ItemLocal(item).x, 0.f, 1e-2f);
        EXPECT_NEAR(ItemLocal(item).y, 0.f, 1e-2f);
        // The checks follow one animation by its age: grown at 0.45 s, at full height by 0.55 s,
        // more than half faded at 0.9 s and gone just after 1.05 s.
        RunSeconds(0.45f);
        EXPECT_GT(item.Text()->GetTransform().LocalScale().x, 1.3f) << "grown";
        RunSeconds(0.1f);
        EXPECT_NEAR(LabelY(item), c.riseTo, 1e-2f);
        RunSeconds(0.35f);
        EXPECT_LT(item.Text()->GetColor().a, 0.5f) << "fading";
        EXPECT_TRUE(item.GetGameObject().ActiveSelf());
        RunSeconds(0.15f);
        RunFrames(1);
        EXPECT_TRUE(hud.ActiveHPBarItems().empty());
        // The reference is still good because the pool keeps the object and only deactivates it.
        // The label's height is back at 0, ready for the next use.
        EXPECT_FALSE(item.GetGameObject().ActiveSelf());
        EXPECT_EQ(LabelY(item), 0.f);
        EXPECT_TRUE(hud.HPBarItemObjectPool()->CanSpawn());
        // Takes the pool away with the component, so the next case can create its own under the
        // same name. The frame after it lets the destruction happen.
        Engine::World::Get().Destroy(hud.GetGameObject());
        RunFrames(1);
    }
}

// A hidden amount still takes an item from the pool, with its label switched off, and hands it
// back on the next frame without any animation.
TEST_F(HudTest, AHiddenNegativeAmountIsBackInThePoolOneFrameLater) {
    HUDComponent& hud = StartHud(false);
    hud.ShowBagHud(*npc, -3);
    ASSERT_EQ(hud.ActiveHPBarItems().size(), 1u);
    BagHudItem& item = *hud.ActiveHPBarItems().front();
    EXPECT_FALSE(item.Text()->GetGameObject().ActiveSelf());
    // The pool's one item is in use, so there is no idle one to hand out.
    EXPECT_FALSE(hud.HPBarItemObjectPool()->CanSpawn());
    RunFrames(1);
    EXPECT_TRUE(hud.ActiveHPBarItems().empty());
    EXPECT_FALSE(item.GetGameObject().ActiveSelf());
    EXPECT_TRUE(hud.HPBarItemObjectPool()->CanSpawn());
    EXPECT_TRUE(log.Contains("COUNT:::-3"));
}

TEST_F(HudTest, TwentyLabelsAtOnceEachHaveTheirOwnItemAndAreReused) {
    HUDComponent& hud = StartHud(false);
    for (int i = 0; i < 20; ++i)
        hud.ShowBagHud(*npc, i);
    // A copy of the list, so it keeps all twenty entries whatever the HUD does to its own.
    const auto items = hud.ActiveHPBarItems();
    ASSERT_EQ(items.size(), 20u);
    std::set<const BagHudItem*> distinct(items.begin(), items.end());
    EXPECT_EQ(distinct.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        // The list keeps the order of the calls, so entry i carries amount i.
        EXPECT_EQ(items[i]->Text()->Text(), "+" + std::to_string(i));
        EXPECT_TRUE(items[i]->GetGameObject().ActiveSelf());
    }
    // The capacity of 16 does not limit items in use; the pool grows to 20 and shrinks once they
    // are idle.
    EXPECT_EQ(hud.HPBarItemObjectPool()->Count(), 20u);
    RunSeconds(1.1f);
    EXPECT_TRUE(hud.ActiveHPBarItems().empty());
    // Idle items beyond the pool's capacity go, and their objects with them.
    EXPECT_EQ(hud.HPBarItemObjectPool()->Count(), 16u);
    RunFrames(1);
    // The four surplus objects, 20 - 16, have left the hierarchy after one more frame.
    EXPECT_EQ(root->GetTransform().ChildCount(), 16u);
    hud.ShowBagHud(*npc, 1);
    // Only addresses are compared, so it does not matter that four of the remembered items are
    // gone.
    EXPECT_TRUE(distinct.contains(hud.ActiveHPBarItems().front())) << "a pooled item is reused";
    EXPECT_EQ(hud.HPBarItemObjectPool()->Count(), 16u);
}

TEST_F(HudTest, ALabelFollowsItsMovingObjectAndStaysWhenTheObjectIsGone) {
    HUDComponent& hud = StartHud(false);
    hud.ShowBagHud(*npc, 5);
    BagHudItem& item = *hud.ActiveHPBarItems().front();
    npc->SetPosition({2, -3, 10});
    RunFrames(1);
    const float movedX = ItemLocal(item).x;
    EXPECT_GT(movedX, 50.f);
    // From here the label has nothing to follow. It must keep its last position exactly and still
    // finish its animation and return to the pool.
    Engine::World::Get().Destroy(npc->GetGameObject());
    RunFrames(2);
    EXPECT_EQ(hud.ActiveHPBarItems().size(), 1u);
    EXPECT_FLOAT_EQ(ItemLocal(item).x, movedX);
    RunSeconds(1.1f);
    EXPECT_TRUE(hud.ActiveHPBarItems().empty());
}

TEST_F(HudTest, AnItemHiddenMidAnimationStartsAfreshWhenReused) {
    HUDComponent& hud = StartHud(false);
    hud.ShowBagHud(*npc, 5);
    BagHudItem& item = *hud.ActiveHPBarItems().front();
    // The pointer is kept because a disabled camera no longer counts as the main one and could not
    // be looked up again.
    Engine::Camera* camera = Engine::Camera::Main();
    camera->SetEnabled(false);  // no main camera: the item goes back at once
    RunFrames(1);
    EXPECT_TRUE(hud.ActiveHPBarItems().empty());
    RunSeconds(0.5f);
    camera->SetEnabled(true);
    hud.ShowBagHud(*npc, 7);
    // The same item must come back, or the test would not show that its old animation was dropped.
    ASSERT_EQ(hud.ActiveHPBarItems().front(), &item);
    // The first animation would now be about 0.5 + 0.7 = 1.2 s old and over, while the new one, at
    // 0.7 s, is still running. A leftover of the first would have removed the item.
    RunSeconds(0.7f);  // past the end of the first, dropped animation
    EXPECT_EQ(hud.ActiveHPBarItems().size(), 1u);
    EXPECT_EQ(item.Text()->Text(), "+7");
}

TEST_F(HudTest, WithoutAnInstanceRootTheHudReportsAndShowsNothing) {
    // Built by hand because StartHud would set the root. Without one no pool is created, and a
    // later request shows nothing.
    auto& hud = Engine::GameObject::Create("HUDObject").AddComponent<HUDComponent>();
    hud.SetHPBarItemTemplate(kBagItem);
    RunFrames(2);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "You must set HP bar instance root first."));
    hud.ShowBagHud(*npc, 5);
    EXPECT_TRUE(hud.ActiveHPBarItems().empty());
    EXPECT_EQ(hud.HPBarItemObjectPool(), nullptr);
}

TEST_F(HudTest, DiamondLabelsArePlacedOnceAndStay) {
    auto& hud = Engine::GameObject::Create("Diamonds").AddComponent<DimondHUDComponent>();
    hud.SetHPBarItemTemplate(kDiamondItem);
    hud.SetHPBarInstanceRoot(root);
    RunFrames(3);
    // Takes a world point instead of an object and adds no height, so (0, 0, 10) lands in the
    // centre.
    hud.ShowDiamonHud({0, 0, 10});
    ASSERT_EQ(hud.ActiveHPBarItems().size(), 1u);
    DiamondHudItem& item = *hud.ActiveHPBarItems().front();
    EXPECT_NEAR(ItemLocal(item).x, 0.f, 1e-2f);
    EXPECT_NEAR(ItemLocal(item).y, 0.f, 1e-2f);
    // Almost twice the life of a money label, so an item that animated away would be gone.
    RunSeconds(2.f);
    EXPECT_EQ(hud.ActiveHPBarItems().size(), 1u);
    EXPECT_TRUE(item.GetGameObject().ActiveSelf());
}

TEST_F(HudTest, BothSetsKeepTheirPoolUnderTheOneNameHPBarItem) {
    HUDComponent& hud = StartHud(false);
    ASSERT_NE(hud.HPBarItemObjectPool(), nullptr);
    EXPECT_EQ(pools->GetObjectPool("HPBarItem"), hud.HPBarItemObjectPool());
    EXPECT_EQ(hud.HPBarItemObjectPool()->Capacity(), 16);
    // An item in use is not handed out a second time, which is why simultaneous labels each get
    // their own.
    EXPECT_FALSE(hud.HPBarItemObjectPool()->AllowMultiSpawn());
    Engine::World::Get().Destroy(hud.GetGameObject());
    RunFrames(1);
    EXPECT_FALSE(pools->HasObjectPool("HPBarItem")) << "the pool goes with its component";

    auto& diamonds = Engine::GameObject::Create("Diamonds").AddComponent<DimondHUDComponent>();
    diamonds.SetHPBarItemTemplate(kDiamondItem);
    diamonds.SetHPBarInstanceRoot(root);
    RunFrames(3);
    ASSERT_NE(diamonds.HPBarItemObjectPool(), nullptr);
    EXPECT_EQ(pools->GetObjectPool("HPBarItem"), diamonds.HPBarItemObjectPool());
    // One pool in total: the first was removed and not left beside the new one.
    EXPECT_EQ(pools->Count(), 1u);
}

TEST_F(HudTest, ASecondSetWantingTheNameIsRefusedAndTakesNothingWhenItGoes) {
    HUDComponent& hud = StartHud(false);
    // Kept to compare with later: the name must still lead to this very pool after the refused
    // component is destroyed.
    Framework::ObjectPool* const moneyPool = hud.HPBarItemObjectPool();
    ASSERT_NE(moneyPool, nullptr);
    auto& diamonds = Engine::GameObject::Create("Diamonds").AddComponent<DimondHUDComponent>();
    diamonds.SetHPBarItemTemplate(kDiamondItem);
    diamonds.SetHPBarInstanceRoot(root);
    RunFrames(3);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "'HPBarItem'"));
    EXPECT_EQ(diamonds.HPBarItemObjectPool(), nullptr);
    // Without a pool the request only logs a warning and adds no item.
    diamonds.ShowDiamonHud({0, 0, 10});
    EXPECT_TRUE(diamonds.ActiveHPBarItems().empty());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "the label is not shown"));

    // The refused component never owned the pool, so its destruction must not remove the one
    // registered under that name.
    Engine::World::Get().Destroy(diamonds.GetGameObject());
    RunFrames(1);
    EXPECT_EQ(pools->GetObjectPool("HPBarItem"), moneyPool) << "the money labels keep their pool";
    hud.ShowBagHud(*npc, 5);
    ASSERT_EQ(hud.ActiveHPBarItems().size(), 1u);
    EXPECT_EQ(hud.ActiveHPBarItems().front()->Text()->Text(), "+5");
    RunSeconds(1.1f);
    EXPECT_TRUE(hud.ActiveHPBarItems().empty());
    EXPECT_TRUE(moneyPool->CanSpawn());
}

}  // namespace
