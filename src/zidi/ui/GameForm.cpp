/*
 * Runs the in-level screen from two inputs: the per-frame update and the money event. OnInit looks
 * the widgets up by name and keeps handles, and users of a handle check it, so an absent child
 * switches off its own part of the form. OnOpen puts the display back to its start state and
 * subscribes to the event. OnUpdate moves the finger hint at any time, but times the run, drops
 * the hint and moves the counter just while the game is in the Started state. The money label's
 * own text serves as the counter's present value. OnClose drops both subscriptions.
 */
#include "zidi/ui/GameForm.h"

#include "engine/input/Finger.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "framework/core/Log.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/GameSetting.h"
#include "zidi/core/IEnumeratorHelper.h"
#include "zidi/entities/PlayerEvents.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/npc/MathUtil.h"
#include "zidi/services/UserComponent.h"
#include "zidi/ui/HUDComponent.h"
#include "zidi/ui/UIExtension.h"

#include <charconv>
#include <cmath>
#include <string>

namespace ZIDI {
namespace {

// Null when the form has no descendant of that name; DescendantComponent passes that null on.
Engine::GameObject* Descendant(const UGuiForm& form, std::string_view name) {
    Engine::Transform* t = form.GetTransform().FindDescendant(name);
    return t ? &t->GetGameObject() : nullptr;
}

template <class T>
T* DescendantComponent(const UGuiForm& form, std::string_view name) {
    Engine::GameObject* object = Descendant(form, name);
    return object ? object->GetComponent<T>() : nullptr;
}

// Falls back to level 1 while there is no user component.
int UILevelId() {
    UserComponent* user = GameEntry::User();
    return user ? user->GetUILevelId() : 1;
}

void SetActive(Engine::GameObject* object, bool active) {
    if (object)
        object->SetActive(active);
}

// The first level opens at the bank and starts its run by itself: its player
// has had no reason to touch the screen yet.
bool RunStartsByItself() {
    // A null anywhere along this chain counts as no, and the hint then goes at the first update of
    // the started run.
    const GameSetting* setting = GameSetting::Instance();
    return setting && setting->Setting() && setting->Setting()->OpenBankView;
}

// Null when there is no game, no current game or no player root; both callers then leave the
// counter as it stands.
PlayerRootEntity* CurrentPlayer() {
    const Game* game = Game::Find();
    const GameBase* current = game ? game->CurrentGame() : nullptr;
    return current ? current->PlayerRoot() : nullptr;
}

// The counter's present value; a label that holds no whole number counts
// from 0 rather than failing the event.
int ParseMoney(const Engine::TextLabel& label) {
    const std::string& text = label.Text();
    int value = 0;
    // from_chars stops at the first character that is not part of the number, so the end has to be
    // checked too: "12" gives 12 and "-5" gives -5, while "12a" stops early and an empty text is
    // an error, which both give 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        Framework::Log::Warning("Money label text '{0}' is not a whole number; counting from 0.",
                                text);
        return 0;
    }
    return value;
}

}  // namespace

void GameForm::OnInit(const Framework::UserData& userData) {
    UGuiForm::OnInit(userData);
    m_Finger = DescendantComponent<Engine::RectTransform>(*this, "finger");
    m_LevelText = DescendantComponent<Engine::TextLabel>(*this, "levelText");
    m_MoneyTips = DescendantComponent<Engine::RectTransform>(*this, "tipsMoney");
    m_MoneyNum = DescendantComponent<Engine::TextLabel>(*this, "moneyText");
    m_SpeedPro = Descendant(*this, "progressSpeed");
    if (Engine::GameObject* speed = m_SpeedPro.Get()) {
        if (Engine::Transform* fg = speed->GetTransform().Find("speedFg"))
            m_ProgressFg = fg->GetGameObject().GetComponent<Engine::Image>();
    }
    uiCamera = UIPlacement::FindUICamera();
    Framework::Log::Debug("项目分支:Skin_3.0");
}

// Every opening starts from the same state, because the form object and its labels keep what the
// last run left in them. m_ElapseSecondsAddit is not reset, so the finger goes on from where its
// sweep was.
void GameForm::OnOpen(const Framework::UserData& userData) {
    UGuiForm::OnOpen(userData);
    if (Engine::TextLabel* level = m_LevelText.Get())
        UIExtension::SetLocalText(*level, "home_level", UILevelId());
    ShowGuide(true);
    m_RunSeconds = 0;
    // Decided once per opening; GuideStaysIntoRun and the drag listener both depend on it.
    m_TeachesSteering = RunStartsByItself();
    m_PlayerHasDragged = false;
    if (m_TeachesSteering)
        ListenForFirstDrag();
    if (Engine::TextLabel* money = m_MoneyNum.Get())
        money->SetText("0");
    if (Engine::RectTransform* tips = m_MoneyTips.Get())
        tips->GetGameObject().SetActive(false);
    SetActive(m_SpeedPro.Get(), false);
    if (Engine::Image* fg = m_ProgressFg.Get())
        fg->SetFillAmount(0);
    // Dropped before the lookup, so that an opening without an event component does not keep the
    // subscription of an earlier one.
    addMoneySubscription_.Reset();
    if (Framework::EventComponent* events = GameEntry::Event()) {
        // The handler holds a plain this, so the subscription must not outlive the form; OnClose
        // resets it.
        addMoneySubscription_ = events->Subscribe(
            PlayerAddMoneyEvent::EventId,
            [this](Framework::EventSender sender, const Framework::GameEventArgs& e) {
                OnPlayerAddMoney(sender, e);
            });
    }
}

void GameForm::OnClose(bool isShutdown, const Framework::UserData& userData) {
    UGuiForm::OnClose(isShutdown, userData);
    addMoneySubscription_.Reset();
    StopListeningForDrag();
}

void GameForm::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    UGuiForm::OnUpdate(elapseSeconds, realElapseSeconds);
    m_ElapseSecondsAddit += elapseSeconds;
    // Stands before the state check so that the hint sweeps while the player has not started yet.
    UpdateFinger(m_ElapseSecondsAddit);
    const Game* game = Game::Find();
    if (game == nullptr || game->State != GameState::Started)
        return;
    // Added before the guide is judged, so the time compared with kTeachSeconds includes this
    // update.
    m_RunSeconds += elapseSeconds;
    ShowGuide(GuideStaysIntoRun());
    FollowPlayer();
}

bool GameForm::GuideStaysIntoRun() const {
    // All three must hold. On a teaching level without a drag the hint still shows at 2.5 seconds
    // and is gone at 3; on other levels the first test fails at once.
    return m_TeachesSteering && !m_PlayerHasDragged && m_RunSeconds < kTeachSeconds;
}

void GameForm::ListenForFirstDrag() {
    StopListeningForDrag();
    // Only a drag of the run counts, and only one the player would steer by:
    // a finger that went down on a button is no steering.
    const Engine::Ref<GameForm> self(this);
    // The callback holds a handle instead of this, so a call that comes after the form is gone
    // finds null and returns.
    m_DragSubscription =
        Engine::Input::OnFingerUpdate().Subscribe([self](const Engine::Finger& finger) {
            GameForm* form = self.Get();
            const Game* game = Game::Find();
            // A purely vertical move has an x delta of 0 and does not count as steering, and
            // neither does a drag made before the run is started.
            if (form == nullptr || game == nullptr || game->State != GameState::Started ||
                finger.StartedOverGui() || finger.ScreenDelta().x == 0)
                return;
            form->m_PlayerHasDragged = true;
            form->StopListeningForDrag();
        });
}

void GameForm::StopListeningForDrag() {
    m_DragSubscription.Reset();
}

void GameForm::ShowGuide(bool show) {
    if (Engine::RectTransform* finger = m_Finger.Get()) {
        // The finger's parent is switched, not the finger itself, so whatever else sits under that
        // parent shows and hides with it.
        if (Engine::Transform* parent = finger->GetTransform().Parent())
            parent->GetGameObject().SetActive(show);
    }
    if (Engine::TextLabel* level = m_LevelText.Get())
        level->GetGameObject().SetActive(show);
}

void GameForm::FollowPlayer() {
    const PlayerRootEntity* player = CurrentPlayer();
    Engine::RectTransform* tips = m_MoneyTips.Get();
    const auto* formRect = GetGameObject().GetComponent<Engine::RectTransform>();
    if (player == nullptr || tips == nullptr || formRect == nullptr)
        return;
    // Without a main camera World2Screen gives zero, which would pull the counter towards the
    // local origin, so the step is left out.
    const Engine::Transform* hudTop = player->HudTopTransform();
    if (hudTop == nullptr || Engine::Camera::Main() == nullptr)
        return;
    const Engine::Vec3 target = World2Screen(*formRect, hudTop->Position());
    const Engine::Vec2 from = tips->LocalPositionInParent();
    // Moves a fixed share of the remaining way per call, which makes the counter trail behind.
    // With a gap of 100 on both axes, one call leaves 70 in x and 90 in y, the next 49 and 81.
    tips->SetLocalPositionInParent({Engine::Lerp(from.x, target.x, kFollowFactorX),
                                    Engine::Lerp(from.y, target.y, kFollowFactorY)});
    // OnOpen hid the counter; it appears after its first step towards the player, not at the place
    // the last run left it.
    tips->GetGameObject().SetActive(true);
}

void GameForm::UpdateFinger(float t) {
    Engine::RectTransform* finger = m_Finger.Get();
    if (finger == nullptr)
        return;
    const Engine::Vec2 local = finger->LocalPositionInParent();
    // Only x is driven and y stays as laid out. A loop value of 0 puts x at 90, 0.5 at 195 and 1
    // at 300.
    finger->SetLocalPositionInParent(
        {kFingerStartX + kFingerSweep * MathUtil::LinearLoop01(t, 0, 0), local.y});
}

Engine::Vec3 GameForm::World2Screen(const Engine::RectTransform& rect,
                                    Engine::Vec3 worldPosition) const {
    Engine::Vec2 local;
    if (!UIPlacement::WorldPointToLocalPointInRectangle(rect, worldPosition, uiCamera.Get(), local))
        return {};
    return {local.x, local.y, 0};
}

void GameForm::OnPlayerAddMoney(Framework::EventSender /*sender*/,
                                const Framework::GameEventArgs& e) {
    const auto* added = dynamic_cast<const PlayerAddMoneyEvent*>(&e);
    Engine::TextLabel* label = m_MoneyNum.Get();
    if (added == nullptr || label == nullptr)
        return;
    // Read back from the label, so an event that arrives during a count starts from the number on
    // screen. If 3 is showing and 5 is added, the count runs from 3 to 8.
    const int present = ParseMoney(*label);
    // Amounts of 1 or less, negative ones included, take the short time.
    const float duration = added->MoneyNum > 1 ? kLongCountTime : kShortCountTime;
    // The fade outlives the form when it closes mid-way; it writes through a handle.
    const Engine::Ref<Engine::TextLabel> labelRef(label);
    IEnumeratorHelper::Instance().FadeValue(
        static_cast<float>(present), static_cast<float>(present + added->MoneyNum), duration,
        [labelRef](float value) {
            if (Engine::TextLabel* live = labelRef.Get())
                live->SetText(std::to_string(static_cast<int>(std::floor(value))));
        },
        [labelRef] {
            // The count's target was built from the label, which may have been between two values,
            // so the end writes the player's own total. With no player left, the last counted
            // number stays.
            Engine::TextLabel* live = labelRef.Get();
            const PlayerRootEntity* player = CurrentPlayer();
            if (live && player)
                live->SetText(std::to_string(player->AddMoneyNum()));
        });
}

}  // namespace ZIDI
