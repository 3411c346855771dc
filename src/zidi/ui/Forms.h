#pragma once
// The screens of a level run: the home form (a hidden developer switch for the
// skin type), and the success and fail forms with their level label and the
// button that ends the current game.

#include "engine/core/Object.h"
#include "zidi/ui/UGuiForm.h"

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
    void OnInit(const Framework::UserData& userData) override;
    void OnOpen(const Framework::UserData& userData) override;
    void OnNextClick();

private:
    Engine::Ref<CommonButton> transformBtn;
    Engine::Ref<Engine::TextLabel> m_LevelText;
};

class FailForm final : public UGuiForm {
public:
    void OnInit(const Framework::UserData& userData) override;
    void OnOpen(const Framework::UserData& userData) override;
    void OnNextClick();
    void DealyShowView();

private:
    Engine::Ref<CommonButton> transformBtn;
    Engine::Ref<Engine::TextLabel> m_LevelText;
    Engine::Ref<Engine::GameObject> mask_;
};

}  // namespace ZIDI
