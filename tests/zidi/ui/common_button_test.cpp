/*
 * Tests how a button answers pointer events, both in the alpha of its fade group and in the
 * listeners it calls. The fixture puts one authored listener on each of the five events, and each
 * adds its event's address to a shared list, so a test can compare which events fired and in what
 * order. Entering and leaving fade over time and need frames to run, while pressing and releasing
 * set the alpha at once.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/FadeGroup.h"
#include "zidi/ui/CommonButton.h"

#include <gtest/gtest.h>

namespace {

using Engine::PointerButton;
using Engine::PointerEventData;

class CommonButtonTest : public ::Test::WorldFixture {
protected:
    CommonButtonTest() {
        auto& object = Engine::GameObject::Create("nextBtn");
        button = &object.AddComponent<ZIDI::CommonButton>();
        group = object.GetComponent<Engine::FadeGroup>();
        for (auto* list : {&button->OnHover(), &button->OnExit(), &button->OnDown(),
                           &button->OnUp(), &button->OnClick()}) {
            list->AddAuthoredListener([this, list] { heard.push_back(list); });
        }
    }
    static PointerEventData Press(PointerButton b) {
        PointerEventData e;
        e.button = b;
        return e;
    }

    ZIDI::CommonButton* button = nullptr;
    Engine::FadeGroup* group = nullptr;
    std::vector<ZIDI::ButtonEvent*> heard;
};

TEST_F(CommonButtonTest, APressReadsHoverPressedReleasedAndBack) {
    ASSERT_NE(group, nullptr) << "the button adds its fade group";
    const auto left = Press(PointerButton::Left);
    button->OnPointerEnter(left);
    // Long enough for the fade to finish; the alpha checks after down and up run no frames at all.
    RunSeconds(0.4f);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.7f);
    button->OnPointerDown(left);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.6f);
    button->OnPointerUp(left);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.7f);
    button->OnPointerClick(left);
    button->OnPointerExit(left);
    RunSeconds(0.4f);
    EXPECT_FLOAT_EQ(group->Alpha(), 1.f);
    EXPECT_EQ(heard, (std::vector<ZIDI::ButtonEvent*>{&button->OnHover(), &button->OnDown(),
                                                      &button->OnUp(), &button->OnClick(),
                                                      &button->OnExit()}));
}

// Only the left button drives hover and press. The right one leaves the alpha at 1, and of its
// five events only the click is heard.
TEST_F(CommonButtonTest, OtherButtonsOnlyClick) {
    const auto right = Press(PointerButton::Right);
    button->OnPointerEnter(right);
    button->OnPointerDown(right);
    button->OnPointerUp(right);
    button->OnPointerExit(right);
    button->OnPointerClick(right);
    RunSeconds(0.4f);
    EXPECT_FLOAT_EQ(group->Alpha(), 1.f);
    EXPECT_EQ(heard, (std::vector<ZIDI::ButtonEvent*>{&button->OnClick()}));
}

TEST_F(CommonButtonTest, WithoutFadeTheAlphaStaysAndDisablingRestoresIt) {
    button->Fade = false;
    button->OnPointerDown(Press(PointerButton::Left));
    EXPECT_FLOAT_EQ(group->Alpha(), 1.f);
    // Turning Fade off stops the alpha change, not the event.
    EXPECT_EQ(heard.size(), 1u);

    button->Fade = true;
    button->OnPointerDown(Press(PointerButton::Left));
    EXPECT_FLOAT_EQ(group->Alpha(), 0.6f);
    // Disabled in the middle of a press, the button must not stay dimmed at 0.6.
    button->SetEnabled(false);
    EXPECT_FLOAT_EQ(group->Alpha(), 1.f);
}

TEST_F(CommonButtonTest, CodeListenersAreReplacedAuthoredOnesStay) {
    int first = 0;
    int second = 0;
    button->AddOnPointerUpListen([&] { ++first; });
    button->AddOnPointerUpListen([&] { ++second; });
    button->OnPointerUp(Press(PointerButton::Left));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The two are the fixture's authored listener and the second code listener, which took the
    // place of the first.
    EXPECT_EQ(button->OnUp().ListenerCount(), 2u);
}

}  // namespace
