/*
 * Runs the home, success and fail forms. Widgets are looked up by name in OnInit and kept as
 * handles that are checked before use, so a layout without one of them just shows less. OnOpen
 * fills in the texts of the present level, and the buttons pass control back to Game. On a win the
 * order matters: the level and its money are read first, then the win is saved, and only then do
 * the stars and the count animate.
 */
#include "zidi/ui/Forms.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TextLabel.h"
#include "framework/core/Log.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/IEnumeratorHelper.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/npc/SceneNpcComp.h"
#include "zidi/services/UserComponent.h"
#include "zidi/ui/CommonButton.h"
#include "zidi/ui/UIExtension.h"

#include <algorithm>
#include <cmath>

namespace ZIDI {
namespace {

Engine::GameObject* Descendant(const UGuiForm& form, std::string_view name) {
    Engine::Transform* t = form.GetTransform().FindDescendant(name);
    return t ? &t->GetGameObject() : nullptr;
}

// Null when the name is not found and also when the object lacks the component; callers need not
// tell the two apart.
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
    // Lets a plain object in the layout serve as a button; the result is null only when the name
    // itself is missing.
    return &object->AddComponent<CommonButton>();
}

int UILevelId() {
    UserComponent* user = GameEntry::User();
    // Without a user component the answer is 1, the same level number a new record starts with.
    return user ? user->GetUILevelId() : 1;
}

void ShowLevel(Engine::TextLabel* label, std::string_view key, int level) {
    if (label)
        UIExtension::SetLocalText(*label, key, level);
}

// Any link from the game to the player may be missing, and the money then counts as 0.
int LevelMoney() {
    const Game* game = Game::Find();
    const GameBase* current = game ? game->CurrentGame() : nullptr;
    const PlayerRootEntity* player = current ? current->PlayerRoot() : nullptr;
    return player ? player->AddMoneyNum() : 0;
}

constexpr std::string_view kStar = "★";
// A missed star is the earned one's dark slot: it reads apart by brightness,
// not by hue.
constexpr Engine::Color kMissedStarColor{0.22f, 0.27f, 0.4f, 0.9f};
constexpr float kTitleFromScale = 0.6f;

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
    // Counting from 0, ten clicks raise the count to 10 and do nothing else; the eleventh switches
    // the skin and starts the count again.
    if (m_ClickNum <= 9) {
        ++m_ClickNum;
        return;
    }
    Game& game = Game::Instance();
    game.IsSkin = true;
    m_ClickNum = 0;
    // Anything other than "2" becomes "2", so an unset type also lands on a known one.
    game.SkinType = game.SkinType == "2" ? "3" : "2";
    Engine::TextLabel* tips = m_Tips.Get();
    if (!tips)
        return;
    tips->GetGameObject().SetActive(true);
    tips->SetText("下一关皮肤类型：" + game.SkinType);
    // The label may be gone when the delay ends, so the callback holds a handle and not the
    // pointer.
    const Engine::Ref<Engine::TextLabel> tipsRef(tips);
    IEnumeratorHelper::Instance().DelayCallback(1.5f, [tipsRef] {
        if (Engine::TextLabel* live = tipsRef.Get())
            live->GetGameObject().SetActive(false);
    });
}

// --- Success ----------------------------------------------------------------

int SuccessForm::StarsFor(int money, int moneyOnOffer) {
    // With nothing to collect the player gets full stars; this also keeps the division below from
    // a zero divisor.
    if (moneyOnOffer <= 0)
        return kMaxStars;
    // Converted before dividing, as 50 / 200 in integers would be 0 and not 0.25. Negative money
    // counts as 0.
    const float share = static_cast<float>(std::max(money, 0)) / static_cast<float>(moneyOnOffer);
    // Both limits are inclusive and the higher is tested first; a win gets at least one star.
    if (share >= kThreeStarShare)
        return 3;
    return share >= kTwoStarShare ? 2 : 1;
}

int SuccessForm::LevelMoneyOnOffer() {
    int total = 0;
    // A bystander with a negative amount adds nothing instead of lowering the total: 10, -5 and 20
    // make 30.
    for (const SceneNpcComp* npc :
         Engine::World::Get().Scenes().FindObjectsOfType<SceneNpcComp>(true))
        total += std::max(npc->AddMoneyNum(), 0);
    return total;
}

void SuccessForm::OnInit(const Framework::UserData& userData) {
    UGuiForm::OnInit(userData);
    transformBtn = GetOrAddButton(*this, "nextBtn");
    if (CommonButton* button = transformBtn.Get())
        button->OnClick().AddListener([this] { OnNextClick(); });
    m_LevelText = DescendantComponent<Engine::TextLabel>(*this, "levelText");
    m_Title = DescendantComponent<Engine::TextLabel>(*this, "title");
    m_MoneyText = DescendantComponent<Engine::TextLabel>(*this, "moneyText");
    for (int i = 0; i < kMaxStars; ++i) {
        // The labels are named from 1, the array counts from 0: "star1" goes to slot 0.
        m_StarLabels[i] =
            DescendantComponent<Engine::TextLabel>(*this, "star" + std::to_string(i + 1));
    }
    // Read before ShowStars first recolours the labels; the first star's authored colour then
    // serves for all earned stars.
    if (const Engine::TextLabel* star = m_StarLabels[0].Get())
        m_EarnedStarColor = star->GetColor();
}

void SuccessForm::OnOpen(const Framework::UserData& userData) {
    UGuiForm::OnOpen(userData);
    Game& game = Game::Instance();
    // The level just won: when the level game had to save the win itself
    // (this form could not open before), the record already names the next.
    ShowLevel(m_LevelText.Get(), "success_level",
              game.WinSaved() ? game.FinishedUILevelId() : UILevelId());
    // Counted before the save, whose preload of the next level may bring in
    // that level's bystanders.
    m_Money = LevelMoney();
    const int moneyOnOffer = LevelMoneyOnOffer();
    m_Stars = StarsFor(m_Money, moneyOnOffer);
    Framework::Log::Info("Level won with {0} of the {1} money on offer: {2} stars.", m_Money,
                         moneyOnOffer, m_Stars);
    // The level text above may read the record, so it too has to be set before the win is saved.
    game.SaveWin();
    ShowStars();
    Celebrate();
}

void SuccessForm::OnClose(bool isShutdown, const Framework::UserData& userData) {
    UGuiForm::OnClose(isShutdown, userData);
    // Ends the animations with the form, so none goes on writing to the labels of a closed form.
    StopCelebration();
}

void SuccessForm::ShowMoney(int money) {
    if (Engine::TextLabel* label = m_MoneyText.Get())
        UIExtension::SetLocalText(*label, "success_money", money);
}

void SuccessForm::ShowStars() {
    for (int i = 0; i < kMaxStars; ++i) {
        Engine::TextLabel* star = m_StarLabels[i].Get();
        if (star == nullptr)
            continue;
        // With 2 stars, slots 0 and 1 are earned and slot 2 shows the missed colour.
        const bool earned = i < m_Stars;
        star->SetText(kStar);
        star->SetColor(earned ? m_EarnedStarColor : kMissedStarColor);
    }
}

void SuccessForm::Celebrate() {
    // Tweens left from an earlier celebration would fight the new ones over the same scales.
    StopCelebration();
    if (Engine::TextLabel* title = m_Title.Get()) {
        Engine::Transform& t = title->GetTransform();
        // Starts small so that the tween has a way to go to 1; OutBack shoots a little past the
        // goal and settles back.
        t.SetLocalScale(Engine::Vec3{kTitleFromScale, kTitleFromScale, 1});
        m_Celebration.push_back(
            Engine::Tweens::ScaleTo(t, 1.f, kTitlePopTime).SetEase(Engine::Ease::OutBack));
    }
    // The count writes through handles: the form may close before it ends.
    ShowMoney(0);
    if (Engine::TextLabel* label = m_MoneyText.Get()) {
        const Engine::Ref<Engine::TextLabel> labelRef(label);
        // Shared by the getter and the setter, which run long after this function has returned; a
        // plain local would be gone by then.
        const auto shown = std::make_shared<float>(0.f);
        const int goal = m_Money;
        // The float value is floored for display, so an amount appears only once it is reached:
        // 37.9 shows as 37.
        m_Celebration.push_back(Engine::Tweens::To([shown] { return *shown; },
                                                   [shown, labelRef](float value) {
                                                       *shown = value;
                                                       if (Engine::TextLabel* live = labelRef.Get())
                                                           UIExtension::SetLocalText(
                                                               *live, "success_money",
                                                               static_cast<int>(std::floor(value)));
                                                   },
                                                   static_cast<float>(goal), kCountUpTime)
                                    .SetEase(Engine::Ease::OutCubic)
                                    .SetTarget(*label)
                                    .OnComplete([labelRef, goal] {
                                        // Writes the exact goal at the end, since a last value of
                                        // 99.99 would be floored to 99.
                                        if (Engine::TextLabel* live = labelRef.Get())
                                            UIExtension::SetLocalText(*live, "success_money", goal);
                                    }));
    }
    // Only earned stars pop in; missed ones stand at full size from the start.
    for (int i = 0; i < m_Stars; ++i) {
        Engine::TextLabel* star = m_StarLabels[i].Get();
        if (star == nullptr)
            continue;
        Engine::Transform& t = star->GetTransform();
        // Scaled to nothing until its delay is over, or the star would be seen before its turn.
        t.SetLocalScale(Engine::Vec3{0, 0, 1});
        // The starts are staggered by index: the third star begins two intervals after the first.
        m_Celebration.push_back(Engine::Tweens::ScaleTo(t, 1.f, kStarPopTime)
                                    .SetDelay(kFirstStarAt + kStarInterval * static_cast<float>(i))
                                    .SetEase(Engine::Ease::OutBack));
    }
}

void SuccessForm::StopCelebration() {
    // Killed before the scales are reset below, since a live tween would write over them again.
    for (const Engine::Tween& tween : m_Celebration)
        tween.Kill();
    m_Celebration.clear();
    // A reused form starts its next opening from the authored layout.
    if (Engine::TextLabel* title = m_Title.Get())
        title->GetTransform().SetLocalScale(Engine::Vec3{1, 1, 1});
    for (const auto& starRef : m_StarLabels) {
        if (Engine::TextLabel* star = starRef.Get())
            star->GetTransform().SetLocalScale(Engine::Vec3{1, 1, 1});
    }
}

void SuccessForm::OnNextClick() {
    Close(true);
    // Goes through Game alone: after Close no member of this form is used.
    Game::Instance().ShutdownGame();
}

// --- Fail -------------------------------------------------------------------

FailCauseKeys FailCauseKeysFor(std::string_view cause) {
    struct Known {
        std::string_view cause;
        std::string_view suffix;
    };
    // The match is exact and case-sensitive. "Leap" gives the keys "fail_title_leap" and
    // "fail_cause_leap".
    static constexpr Known kKnown[] = {
        {"Leap", "leap"}, {"Gearwheel", "gearwheel"}, {"Bullet", "bullet"}, {"Arrest", "arrest"}};
    // Stays in place for an empty or unknown cause, so there is a pair of keys for whatever comes
    // in.
    std::string_view suffix = "other";
    const auto* known = std::find_if(std::begin(kKnown), std::end(kKnown),
                                     [cause](const Known& k) { return k.cause == cause; });
    if (known != std::end(kKnown)) {
        suffix = known->suffix;
    } else if (!cause.empty()) {
        // Only a cause that was given but is not in the table is logged; an empty one falls back
        // silently.
        Framework::Log::Warning("A level was lost to '{0}', which the fail form cannot name.",
                                std::string(cause));
    }
    return {"fail_title_" + std::string(suffix), "fail_cause_" + std::string(suffix)};
}

void FailForm::OnInit(const Framework::UserData& userData) {
    UGuiForm::OnInit(userData);
    transformBtn = GetOrAddButton(*this, "nextBtn");
    if (CommonButton* button = transformBtn.Get())
        button->OnClick().AddListener([this] { OnNextClick(); });
    m_LevelText = DescendantComponent<Engine::TextLabel>(*this, "levelText");
    m_Title = DescendantComponent<Engine::TextLabel>(*this, "title");
    m_CauseText = DescendantComponent<Engine::TextLabel>(*this, "causeText");
    mask_ = Descendant(*this, "mask");
}

void FailForm::OnOpen(const Framework::UserData& userData) {
    UGuiForm::OnOpen(userData);
    // The form is passed as a parameter and not captured: a coroutine's parameters are copied into
    // its frame, while captures live in the lambda object, which is gone once this statement ends.
    StartSequence([](FailForm* self) -> Engine::Sequence {
        co_await Engine::WaitSeconds{1.3f};
        self->DealyShowView();
    }(this));
    ShowLevel(m_LevelText.Get(), "fail_level", UILevelId());
    ShowCause(Game::Instance().FinishCause());
    // Hidden at each opening, because an earlier one may have left it visible; the sequence above
    // shows it after its wait.
    if (Engine::GameObject* mask = mask_.Get())
        mask->SetActive(false);
}

void FailForm::ShowCause(std::string_view cause) {
    const FailCauseKeys keys = FailCauseKeysFor(cause);
    if (Engine::TextLabel* title = m_Title.Get())
        UIExtension::SetLocalText(*title, keys.title);
    if (Engine::TextLabel* reason = m_CauseText.Get())
        UIExtension::SetLocalText(*reason, keys.reason);
}

void FailForm::DealyShowView() {
    if (Engine::GameObject* mask = mask_.Get())
        mask->SetActive(true);
}

void FailForm::OnNextClick() {
    Close(true);
    Game& game = Game::Instance();
    // Set before OnShutdown, so that code run from there already finds the Shutdown state. With no
    // current game the state change is all that happens.
    game.State = GameState::Shutdown;
    if (GameBase* current = game.CurrentGame())
        current->OnShutdown();
}

}  // namespace ZIDI
