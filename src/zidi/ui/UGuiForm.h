#pragma once
// The base of the game's screens: a framework form logic on the form's root
// object that owns the form's canvas and fade group, fades in on open and out
// on close, localizes its labels once and keeps its nested canvases ordered
// when the form's place among the open forms changes.

#include "engine/core/Object.h"
#include "framework/ui/UIFormLogic.h"

#include <string>
#include <vector>

namespace Engine {
class Canvas;
class FadeGroup;
}  // namespace Engine

namespace ZIDI {

class UGuiForm : public Framework::UIFormLogic {
public:
    static constexpr int DepthFactor = 100;
    static constexpr float FadeTime = 0.3f;

    int OriginalDepth() const { return m_OriginalDepth; }
    // The form canvas's present sorting order.
    int Depth() const;

    void Close() { Close(false); }
    void Close(bool ignoreFade);
    void PlayUISound(int uiSoundId);

    // The main fonts the game may hand the forms (no form applies them).
    static void SetMainFont(const std::string& mainFont);
    static void SetTextMainFont(const std::string& fontAsset);
    static const std::string& MainFont() { return s_MainFont; }
    static const std::string& TextMainFont() { return text_MainFont; }

    void OnInit(const Framework::UserData& userData) override;
    void OnOpen(const Framework::UserData& userData) override;
    void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) override;

protected:
    UGuiForm() = default;
    Engine::FadeGroup* CanvasGroup() const { return m_CanvasGroup.Get(); }

private:
    Engine::Sequence CloseCo(float duration);

    static inline std::string s_MainFont;
    static inline std::string text_MainFont;
    Engine::Ref<Engine::Canvas> m_CachedCanvas;
    Engine::Ref<Engine::FadeGroup> m_CanvasGroup;
    std::vector<Engine::Canvas*> m_CachedCanvasContainer;
    int m_OriginalDepth = 0;
};

// Orders one UI group: its canvas overrides the parent's sorting at
// depth x DepthFactor.
class UGuiGroupHelper final : public Framework::UIGroupHelperBase {
public:
    static constexpr int DepthFactor = 10000;

    void OnCreate() override;
    void OnStart() override;
    void SetDepth(int depth) override;
    int GetDepth() const { return m_Depth; }

private:
    int m_Depth = 0;
    Engine::Ref<Engine::Canvas> m_CachedCanvas;
};

}  // namespace ZIDI
