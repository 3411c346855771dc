#include "zidi/ui/Forms.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/TextLabel.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/IEnumeratorHelper.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/services/UserComponent.h"
#include "zidi/ui/CommonButton.h"
#include "zidi/ui/UIExtension.h"

namespace ZIDI {
namespace {

Engine::GameObject* Descendant(const UGuiForm& form, std::string_view name) {
    Engine::Transform* t = form.GetTransform().FindDescendant(name);
    return t ? &t->GetGameObject() : nullptr;
}

template <class T>
T* DescendantComponent(const UGuiForm& form, std::string_view name) {
    Engine::GameObject* object = Descendant(form, name);
    return object ? object->GetComponent<T>() : nullptr;
}

CommonButton* GetOrAddButton(const UGuiForm& form, std::string_view name) {
    Engine::GameObject* object = Descendant(form, name);
    if (!object)
        return nullptr;
    if (auto* button = object->GetComponent<CommonButton>())
        return button;
    return &object->AddComponent<CommonButton>();
}

int UILevelId() {
    UserComponent* user = GameEntry::User();
    return user ? user->GetUILevelId() : 1;
}

void ShowLevel(Engine::TextLabel* label, std::string_view key, int level) {
    if (label)
        UIExtension::SetLocalText(*label, key, level);
}

}  // namespace

// --- Home -------------------------------------------------------------------

void HomeForm::OnInit(const Framework::UserData& userData) {
    UGuiForm::OnInit(userData);
    m_GMSkinBtn = GetOrAddButton(*this, "gmSkinBtn");
    m_Tips = DescendantComponent<Engine::TextLabel>(*this, "skinTips");
}

void HomeForm::OnOpen(const Framework::UserData& userData) {
    UGuiForm::OnOpen(userData);
    if (Engine::TextLabel* tips = m_Tips.Get())
        tips->GetGameObject().SetActive(false);
    // The form instance is reused across levels; its handler is attached once
    // so that each click counts once.
    if (CommonButton* button = m_GMSkinBtn.Get(); button && !clickAttached_) {
        button->OnClick().AddListener([this] { OnSkinButtonClick(); });
        clickAttached_ = true;
    }
}

void HomeForm::OnSkinButtonClick() {
    if (m_ClickNum <= 9) {
        ++m_ClickNum;
        return;
    }
    Game& game = Game::Instance();
    game.IsSkin = true;
    m_ClickNum = 0;
    game.SkinType = game.SkinType == "2" ? "3" : "2";
    Engine::TextLabel* tips = m_Tips.Get();
    if (!tips)
        return;
    tips->GetGameObject().SetActive(true);
    tips->SetText("下一关皮肤类型：" + game.SkinType);
    const Engine::Ref<Engine::TextLabel> tipsRef(tips);
    IEnumeratorHelper::Instance().DelayCallback(1.5f, [tipsRef] {
        if (Engine::TextLabel* live = tipsRef.Get())
            live->GetGameObject().SetActive(false);
    });
}

// --- Success ----------------------------------------------------------------

void SuccessForm::OnInit(const Framework::UserData& userData) {
    UGuiForm::OnInit(userData);
    transformBtn = GetOrAddButton(*this, "nextBtn");
    if (CommonButton* button = transformBtn.Get())
        button->OnClick().AddListener([this] { OnNextClick(); });
    m_LevelText = DescendantComponent<Engine::TextLabel>(*this, "levelText");
}

void SuccessForm::OnOpen(const Framework::UserData& userData) {
    UGuiForm::OnOpen(userData);
    Game& game = Game::Instance();
    // The level just won: when the level game had to save the win itself
    // (this form could not open before), the record already names the next.
    ShowLevel(m_LevelText.Get(), "success_level",
              game.WinSaved() ? game.FinishedUILevelId() : UILevelId());
    game.SaveWin();
}

void SuccessForm::OnNextClick() {
    Close(true);
    Game::Instance().ShutdownGame();
}

// --- Fail -------------------------------------------------------------------

void FailForm::OnInit(const Framework::UserData& userData) {
    UGuiForm::OnInit(userData);
    transformBtn = GetOrAddButton(*this, "nextBtn");
    if (CommonButton* button = transformBtn.Get())
        button->OnClick().AddListener([this] { OnNextClick(); });
    m_LevelText = DescendantComponent<Engine::TextLabel>(*this, "levelText");
    mask_ = Descendant(*this, "mask");
}

void FailForm::OnOpen(const Framework::UserData& userData) {
    UGuiForm::OnOpen(userData);
    StartSequence([](FailForm* self) -> Engine::Sequence {
        co_await Engine::WaitSeconds{1.3f};
        self->DealyShowView();
    }(this));
    ShowLevel(m_LevelText.Get(), "fail_level", UILevelId());
    if (Engine::GameObject* mask = mask_.Get())
        mask->SetActive(false);
}

void FailForm::DealyShowView() {
    if (Engine::GameObject* mask = mask_.Get())
        mask->SetActive(true);
}

void FailForm::OnNextClick() {
    Close(true);
    Game& game = Game::Instance();
    game.State = GameState::Shutdown;
    if (GameBase* current = game.CurrentGame())
        current->OnShutdown();
}

}  // namespace ZIDI
