#pragma once
// UI helpers shared by the game's screens: forms opened, closed and found by
// their number in the UI-form table, localized text, sprites, and two timed
// sequences (fading a fade group, easing a slider).

#include "engine/sequence/Sequence.h"
#include "framework/core/UserData.h"
#include "framework/resource/ResourceComponent.h"
#include "zidi/ui/UIFormId.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class FadeGroup;
class GameObject;
class Slider;
class TextLabel;
}  // namespace Engine

namespace Framework {
class UIComponent;
}

namespace ZIDI {

class UGuiForm;

namespace UIExtension {

using LoadAssetCb = std::function<void(const Framework::AssetPtr& asset)>;

std::optional<int> OpenUIForm(Framework::UIComponent& uiComponent, int uiFormId,
                              Framework::UserData userData = {});
inline std::optional<int> OpenUIForm(Framework::UIComponent& uiComponent, UIFormId uiFormId,
                                     Framework::UserData userData = {}) {
    return OpenUIForm(uiComponent, static_cast<int>(uiFormId), std::move(userData));
}
void CloseUIForm(Framework::UIComponent& uiComponent, UGuiForm& uiForm);
bool HasUIForm(const Framework::UIComponent& uiComponent, int uiFormId,
               std::string_view uiGroupName = {});
inline bool HasUIForm(const Framework::UIComponent& uiComponent, UIFormId uiFormId,
                      std::string_view uiGroupName = {}) {
    return HasUIForm(uiComponent, static_cast<int>(uiFormId), uiGroupName);
}
// Whether the form of that table row is on its way: its template still loads.
bool IsLoadingUIForm(const Framework::UIComponent& uiComponent, UIFormId uiFormId);
UGuiForm* GetUIForm(const Framework::UIComponent& uiComponent, int uiFormId,
                    std::string_view uiGroupName = {});
inline UGuiForm* GetUIForm(const Framework::UIComponent& uiComponent, UIFormId uiFormId,
                           std::string_view uiGroupName = {}) {
    return GetUIForm(uiComponent, static_cast<int>(uiFormId), uiGroupName);
}

// The dictionary's text for `key` (formatted with `args` when there are any);
// the key itself when the dictionary lacks it.
void SetLocalText(Engine::TextLabel& label, std::string_view key,
                  const std::vector<std::string>& args = {});
void SetLocalText(Engine::TextLabel& label, std::string_view key, int arg);
// World-space labels: the dictionary's text, no arguments.
void SetWorldLocalText(Engine::TextLabel& label, std::string_view key);

void SetImageSprite(const std::string& path, Engine::GameObject& target);
void SetImageSprite(const std::string& path, Engine::GameObject& target, bool nativeSize);
void LoadAsset(const std::string& path, LoadAssetCb callback);

// Fades the group's alpha from its current value to `alpha` over `duration`
// game seconds; run it as a sequence or co_await it inside one.
Engine::Sequence FadeToAlpha(Engine::FadeGroup& canvasGroup, float alpha, float duration);
Engine::Sequence SmoothValue(Engine::Slider& slider, float value, float duration);

}  // namespace UIExtension
}  // namespace ZIDI
