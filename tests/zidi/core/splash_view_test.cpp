/*
 * Checks the splash screen's progress block, its simulated and real progress, the health notice
 * and the final fade against a small object tree built by hand. The fixture's constructor
 * assembles the tree, activates it and runs one frame, so a test starts with a live view. Tests
 * then call the view directly, advance game time where the effect needs it, and read the result
 * from the widgets the fixture points to.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "framework/localization/LocalizationComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/SplashView.h"

#include <gtest/gtest.h>

namespace {

using Engine::GameObject;

// A splash canvas with the widgets the view looks for, and a dictionary that
// knows the percentage text.
class SplashViewTest : public ::Test::WorldFixture {
protected:
    SplashViewTest() {
        auto& services = GameObject::Create("Localization");
        auto& localization = services.AddComponent<Framework::LocalizationComponent>();
        // The view puts a whole percentage in place of {0}, so a progress of 0.9 reads "90%"
        // below.
        localization.AddRawString("Loading.progress", "{0}%");
        ZIDI::GameEntry::InitBuiltinComponents();

        auto& root = GameObject::Create("Splash");
        // Stays inactive until the children and the view are in place, so the view comes to life
        // on a complete canvas.
        root.SetActive(false);
        root.AddComponent<Engine::FadeGroup>();
        auto& health = GameObject::Create("splash_health", &root.GetTransform());
        health.AddComponent<Engine::FadeGroup>();
        progress = &GameObject::Create("progress", &root.GetTransform());
        bar = &GameObject::Create("progressBar", &progress->GetTransform())
                   .AddComponent<Engine::Image>();
        tip = &GameObject::Create("progressTip", &progress->GetTransform())
                   .AddComponent<Engine::TextLabel>();
        // A marker: if it survives the first frame, the view wrote no text while there was no
        // progress.
        tip->SetText("untouched");
        view = &root.AddComponent<ZIDI::SplashView>();
        root.SetActive(true);
        RunFrames(1);
    }

    GameObject* progress = nullptr;
    Engine::Image* bar = nullptr;
    Engine::TextLabel* tip = nullptr;
    ZIDI::SplashView* view = nullptr;
};

TEST_F(SplashViewTest, NoProgressHidesTheBlockAndLeavesTheText) {
    EXPECT_EQ(ZIDI::SplashView::instance(), view);
    EXPECT_FALSE(progress->ActiveSelf());
    EXPECT_EQ(tip->Text(), "untouched");
}

TEST_F(SplashViewTest, SimulationCreepsUpToItsCeiling) {
    view->StartSimulate();
    // 150 frames of 0.02 s bring the value to 0.3, about 0.1 per second.
    RunSeconds(3.f, 0.02f);
    EXPECT_NEAR(view->SimuProgressValue, 0.3f, 0.01f);
    EXPECT_TRUE(progress->ActiveSelf());
    // The summed float may end just under 0.3, and the text takes the floor, so 29 and 30 are both
    // right.
    const int shown = std::stoi(tip->Text());
    EXPECT_TRUE(shown == 29 || shown == 30) << tip->Text();
    // At that pace 20 s would give 2.0; the value has to stop at 0.9 instead. Once it rests, the
    // bar's halving gap soon falls below the 0.001 tolerance.
    RunSeconds(17.f, 0.02f);
    EXPECT_FLOAT_EQ(view->SimuProgressValue, 0.9f);
    EXPECT_EQ(tip->Text(), "90%");
    EXPECT_NEAR(bar->FillAmount(), 0.9f, 0.001f) << "the bar halves the distance every frame";
}

TEST_F(SplashViewTest, RealProgressAddsUpAndClampsAtOne) {
    view->SetRealProgress(0.4f);
    view->SetRealProgress(0.4f);
    EXPECT_FLOAT_EQ(view->RealProgressValue, 0.8f);
    // Calls add to the sum rather than replace it: 0.4 + 0.4 + 0.4 = 1.2, which is cut to 1.
    view->SetRealProgress(0.4f);
    EXPECT_FLOAT_EQ(view->RealProgressValue, 1.f);
    EXPECT_EQ(tip->Text(), "100%");
}

TEST_F(SplashViewTest, PercentageIsTheFloorOfTheProgress) {
    // 29.9 percent tells floor from rounding, which would show 30.
    view->SetRealProgress(0.299f);
    EXPECT_EQ(tip->Text(), "29%");
}

TEST_F(SplashViewTest, HiddenHealthKeepsItsObjectAndDismissGoesAfterItsFade) {
    view->ShowHealth(false);
    const Engine::Transform* health = view->GetTransform().FindDescendant("splash_health");
    ASSERT_NE(health, nullptr);
    EXPECT_FLOAT_EQ(health->GetGameObject().GetComponent<Engine::FadeGroup>()->Alpha(), 0.f);

    view->DestroySelfByAnim();
    RunSeconds(0.5f);
    ASSERT_NE(ZIDI::SplashView::instance(), nullptr) << "waits 0.6 s before fading";
    // One second has passed in total: the 0.6 s wait and then the fade. The view is gone now, so
    // the fixture's view pointer must not be used after this.
    RunSeconds(0.5f);
    EXPECT_EQ(ZIDI::SplashView::instance(), nullptr);
}

}  // namespace
