/*
 * Supplies the base hooks that show and hide a form's object as it opens, pauses, resumes and
 * closes. SetVisible works only while available_ is set, which the base OnOpen and OnClose
 * control, so an override has to call them.
 */
#include "framework/ui/UIFormLogic.h"

#include "engine/scene/GameObject.h"
#include "framework/core/Log.h"

namespace Framework {

bool UIFormLogic::Visible() const {
    return available_ && GetGameObject().ActiveSelf();
}

void UIFormLogic::SetVisible(bool visible) {
    if (!available_) {
        Log::Warning("UI form '{0}' is not available.", Name());
        return;
    }
    if (GetGameObject().ActiveSelf() == visible)
        return;
    GetGameObject().SetActive(visible);
}

void UIFormLogic::OnInit(const UserData& /*userData*/) {
    originalLayer_ = GetGameObject().Layer();
}

void UIFormLogic::OnRecycle() {}

void UIFormLogic::OnOpen(const UserData& /*userData*/) {
    // Set first, because SetVisible refuses while it is false.
    available_ = true;
    SetVisible(true);
}

void UIFormLogic::OnClose(bool /*isShutdown*/, const UserData& /*userData*/) {
    // Undoes any layer change made while open, so a reused instance starts from the layer noted in
    // OnInit.
    GetGameObject().SetLayer(originalLayer_);
    // Must come before available_ is cleared, or the object would stay shown.
    SetVisible(false);
    available_ = false;
}

void UIFormLogic::OnPause() {
    SetVisible(false);
}

void UIFormLogic::OnResume() {
    SetVisible(true);
}

void UIFormLogic::OnCover() {}

void UIFormLogic::OnReveal() {}

void UIFormLogic::OnRefocus(const UserData& /*userData*/) {}

void UIFormLogic::OnUpdate(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}

void UIFormLogic::OnDepthChanged(int /*uiGroupDepth*/, int /*depthInUIGroup*/) {}

}  // namespace Framework
