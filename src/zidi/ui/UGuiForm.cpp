/*
 * Gives each form its canvas, fade group and raycaster, and drives its fades and sorting order.
 * OnInit must run first, since opening, closing and depth changes work on the components it
 * caches. Opening and closing each stop the running sequences before starting their own, so one
 * fade at a time changes the alpha. UGuiGroupHelper does the sorting for a whole group, in steps
 * wide enough to hold its forms.
 */
#include "zidi/ui/UGuiForm.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRaycaster.h"
#include "framework/core/Log.h"
#include "zidi/core/GameEntry.h"
#include "zidi/ui/SoundExtension.h"
#include "zidi/ui/UIExtension.h"

namespace ZIDI {
namespace {

template <class T>
T& GetOrAdd(Engine::GameObject& object) {
    if (T* existing = object.GetComponent<T>())
        return *existing;
    return object.AddComponent<T>();
}

// Anchors at the parent's corners with no offset and no extra size make the object fill its
// parent.
void Stretch(Engine::GameObject& object) {
    auto& rect = GetOrAdd<Engine::RectTransform>(object);
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetAnchoredPosition({0, 0});
    rect.SetSizeDelta({0, 0});
}

}  // namespace

int UGuiForm::Depth() const {
    const Engine::Canvas* canvas = m_CachedCanvas.Get();
    return canvas ? canvas->SortingOrder() : 0;
}

void UGuiForm::Close(bool ignoreFade) {
    // Ends a running fade-in or an earlier close, so that two sequences do not pull at the same
    // alpha or close the form twice.
    StopAllSequences();
    if (ignoreFade) {
        if (auto* ui = GameEntry::UI())
            UIExtension::CloseUIForm(*ui, *this);
        return;
    }
    StartSequence(CloseCo(FadeTime));
}

// The form is closed only after the fade has ended; without a fade group it closes at once.
Engine::Sequence UGuiForm::CloseCo(float duration) {
    if (Engine::FadeGroup* group = m_CanvasGroup.Get())
        co_await UIExtension::FadeToAlpha(*group, 0.f, duration);
    if (auto* ui = GameEntry::UI())
        UIExtension::CloseUIForm(*ui, *this);
}

void UGuiForm::PlayUISound(int uiSoundId) {
    if (auto* sound = GameEntry::Sound())
        SoundExtension::PlayUISound(*sound, uiSoundId);
}

void UGuiForm::SetMainFont(const std::string& mainFont) {
    if (mainFont.empty()) {
        Framework::Log::Error("Main font is invalid.");
        return;
    }
    s_MainFont = mainFont;
}

void UGuiForm::SetTextMainFont(const std::string& fontAsset) {
    if (!fontAsset.empty())
        text_MainFont = fontAsset;
}

void UGuiForm::OnInit(const Framework::UserData& userData) {
    Framework::UIFormLogic::OnInit(userData);
    Engine::GameObject& object = GetGameObject();
    auto& canvas = GetOrAdd<Engine::Canvas>(object);
    canvas.SetOverrideSorting(true);
    m_CachedCanvas = &canvas;
    // Read before any depth change, because OnDepthChanged adds this authored order to each new
    // position.
    m_OriginalDepth = canvas.SortingOrder();
    m_CanvasGroup = &GetOrAdd<Engine::FadeGroup>(object);
    Stretch(object);
    GetOrAdd<Engine::UIRaycaster>(object);

    // Authored labels carry dictionary keys; a key the dictionary lacks keeps
    // its authored text.
    std::vector<Engine::TextLabel*> labels;
    object.GetComponentsInChildren(labels, true);
    for (Engine::TextLabel* label : labels) {
        if (!label->Text().empty())
            UIExtension::SetLocalText(*label, std::string(label->Text()));
    }
}

void UGuiForm::OnOpen(const Framework::UserData& userData) {
    Framework::UIFormLogic::OnOpen(userData);
    Engine::FadeGroup* group = m_CanvasGroup.Get();
    if (!group)
        return;
    group->SetAlpha(0);
    // Also drops a close still fading out, which would otherwise close the form just opened.
    StopAllSequences();
    StartSequence(UIExtension::FadeToAlpha(*group, 1.f, FadeTime));
}

// Shifts the canvases by one delta, which keeps their order among themselves. With original depth
// 5, group depth 1 and place 2, the target is 10000 + 200 + 5 = 10205; from 5 the delta is 10200,
// and a nested canvas at 7 goes to 10207.
void UGuiForm::OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
    const int oldDepth = Depth();
    Framework::UIFormLogic::OnDepthChanged(uiGroupDepth, depthInUIGroup);
    const int delta = UGuiGroupHelper::DepthFactor * uiGroupDepth + DepthFactor * depthInUIGroup -
                      oldDepth + m_OriginalDepth;
    GetGameObject().GetComponentsInChildren(m_CachedCanvasContainer, true);
    for (Engine::Canvas* canvas : m_CachedCanvasContainer)
        canvas->SetSortingOrder(canvas->SortingOrder() + delta);
    m_CachedCanvasContainer.clear();
}

void UGuiGroupHelper::OnCreate() {
    m_CachedCanvas = &GetOrAdd<Engine::Canvas>(GetGameObject());
    GetOrAdd<Engine::UIRaycaster>(GetGameObject());
}

// Applies m_Depth again, so a depth set before the start is kept. DepthFactor here is the group's
// 10000, not the form's 100: depth 2 gives 20000.
void UGuiGroupHelper::OnStart() {
    if (Engine::Canvas* canvas = m_CachedCanvas.Get()) {
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(DepthFactor * m_Depth);
    }
    Stretch(GetGameObject());
}

void UGuiGroupHelper::SetDepth(int depth) {
    m_Depth = depth;
    if (Engine::Canvas* canvas = m_CachedCanvas.Get()) {
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(DepthFactor * depth);
    }
}

}  // namespace ZIDI
