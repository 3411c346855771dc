#pragma once
// The screens of a level run: the home form (a hidden developer switch for the
// skin type), and the success and fail forms with their level label and the
// button that ends the current game. The success form shows the money of the
// level and the stars it earned with a short celebration; the fail form says
// what ended the run.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "zidi/ui/UGuiForm.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
class TextLabel;
}  // namespace Engine

namespace ZIDI {

class CommonButton;

class HomeForm final : public UGuiForm {
public:
    void OnInit(const Framework::UserData& userData) override;
    void OnOpen(const Framework::UserData& userData) override;
    int ClickNum() const { return m_ClickNum; }

private:
    void OnSkinButtonClick();

    Engine::Ref<CommonButton> m_GMSkinBtn;
    Engine::Ref<Engine::TextLabel> m_Tips;
    int m_ClickNum = 0;
    bool clickAttached_ = false;
};

class SuccessForm final : public UGuiForm {
public:
    static constexpr int kMaxStars = 3;
    // The share of the level's money on offer that earns the second and the
    // third star; a win earns the first whatever it collected.
    static constexpr float kTwoStarShare = 0.5f;
    static constexpr float kThreeStarShare = 0.85f;
    // The celebration: the title pops, the money counts up, the earned stars
    // pop one after another. None of it holds the button back.
    static constexpr float kTitlePopTime = 0.45f;
    static constexpr float kCountUpTime = 0.8f;
    static constexpr float kFirstStarAt = 0.3f;
    static constexpr float kStarInterval = 0.2f;
    static constexpr float kStarPopTime = 0.4f;

    // The stars (1 to kMaxStars) of a win that collected `money` out of the
    // `moneyOnOffer` the level's bystanders and officers pay in all. A level
    // that offers nothing has nothing left to collect: full stars.
    static int StarsFor(int money, int moneyOnOffer);
    // The money the loaded levels' bystanders and officers pay in all,
    // including the ones already knocked over and retired.
    static int LevelMoneyOnOffer();

    void OnInit(const Framework::UserData& userData) override;
    void OnOpen(const Framework::UserData& userData) override;
    void OnClose(bool isShutdown, const Framework::UserData& userData) override;
    void OnNextClick();

    // What the present opening shows.
    int Money() const { return m_Money; }
    int Stars() const { return m_Stars; }

private:
    void ShowMoney(int money);
    void ShowStars();
    void Celebrate();
    void StopCelebration();

    Engine::Ref<CommonButton> transformBtn;
    Engine::Ref<Engine::TextLabel> m_LevelText;
    Engine::Ref<Engine::TextLabel> m_Title;
    Engine::Ref<Engine::TextLabel> m_MoneyText;
    std::array<Engine::Ref<Engine::TextLabel>, kMaxStars> m_StarLabels;
    Engine::Color m_EarnedStarColor = Engine::Color::White();
    int m_Money = 0;
    int m_Stars = 0;
    std::vector<Engine::Tween> m_Celebration;
};

// The dictionary keys that name what lost a level: a short title and a
// sentence. A cause the form does not know gets the plain ones.
struct FailCauseKeys {
    std::string title;
    std::string reason;
};
FailCauseKeys FailCauseKeysFor(std::string_view cause);

class FailForm final : public UGuiForm {
public:
    void OnInit(const Framework::UserData& userData) override;
    void OnOpen(const Framework::UserData& userData) override;
    void OnNextClick();
    void DealyShowView();

private:
    void ShowCause(std::string_view cause);

    Engine::Ref<CommonButton> transformBtn;
    Engine::Ref<Engine::TextLabel> m_LevelText;
    Engine::Ref<Engine::TextLabel> m_Title;
    Engine::Ref<Engine::TextLabel> m_CauseText;
    Engine::Ref<Engine::GameObject> mask_;
};

}  // namespace ZIDI
