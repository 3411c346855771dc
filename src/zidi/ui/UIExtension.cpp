/*
 * Turns row numbers of the UI-form table into calls on the framework's UI component, and adds
 * helpers for localized text, sprites, asset loads and timed changes. Except for closing, the form
 * functions look up the row and build the asset name from it, so a number without a row never
 * reaches the UI component. Text and asset helpers fetch their component from GameEntry on each
 * call and handle a null one. Sprite loads and the two sequences outlast the call that starts
 * them, so they look their target up again through a Ref before writing to it.
 */
#include "zidi/ui/UIExtension.h"

#include "engine/core/Object.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageSize.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "framework/core/Log.h"
#include "framework/core/Text.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/ui/UIComponent.h"
#include "framework/ui/UIForm.h"
#include "zidi/core/AssetUtility.h"
#include "zidi/core/GameEntry.h"
#include "zidi/data/DRUIForm.h"
#include "zidi/ui/UGuiForm.h"

#include <algorithm>

namespace ZIDI::UIExtension {
namespace {

// A missing component, table or row all end in the same null, so callers need one check.
const DRUIForm* FindRow(int uiFormId) {
    const Framework::DataTableComponent* tables = GameEntry::DataTable();
    const auto* table = tables ? tables->GetDataTable<DRUIForm>() : nullptr;
    return table ? table->GetDataRow(uiFormId) : nullptr;
}

// An empty group name searches the whole UI component. With a name, only that group is searched,
// so a form open in another group is not found, and an unknown group gives null.
Framework::UIForm* FindForm(const Framework::UIComponent& ui, int uiFormId,
                            std::string_view groupName) {
    const DRUIForm* row = FindRow(uiFormId);
    if (!row)
        return nullptr;
    const std::string assetName = AssetUtility::GetUIFormAsset(row->AssetName());
    if (groupName.empty())
        return ui.GetUIForm(assetName);
    const Framework::UIGroup* group = ui.GetUIGroup(groupName);
    return group ? group->GetUIForm(assetName) : nullptr;
}

float FrameTime() {
    return Engine::World::Get().GetTime().deltaTime;
}

// Interpolates a value from its present reading to `target` over `duration`,
// in the steps of the fade sequences: one step at once, then one at the end of
// each frame, and the exact target on the step after the time is up.
template <class T, class Get, class Set>
Engine::Sequence Interpolate(Engine::Ref<T> target, Get get, Set set, float goal, float duration) {
    // The Ref is a by-value parameter, so it lives in the coroutine's frame for as long as the
    // sequence runs.
    T* live = target.Get();
    if (!live)
        co_return;
    // Read once, so each step is computed from the start and rounding does not pile up. Going from
    // 1 to 0 over 0.5 s with 0.125 s frames writes 0.75, 0.5, 0.25 and 0, then the goal.
    const float start = get(*live);
    float elapsed = 0;
    // A duration of zero or less skips the loop, which also avoids the division, and the goal is
    // written at once. While the frame time is 0 the loop keeps waiting.
    while (elapsed < duration) {
        elapsed += FrameTime();
        // The target may have been destroyed during the wait below, so a pointer from the previous
        // pass must not be reused.
        live = target.Get();
        if (!live)
            co_return;
        set(*live, start + (goal - start) * std::clamp(elapsed / duration, 0.f, 1.f));
        co_await Engine::EndOfFrame{};
    }
    // Writes the goal itself, since start + (goal - start) can differ from it by rounding.
    if ((live = target.Get()))
        set(*live, goal);
}

}  // namespace

// An empty result means either that the row is missing, which is logged, or that a single-instance
// form is already loading or present, which is silent.
std::optional<int> OpenUIForm(Framework::UIComponent& uiComponent, int uiFormId,
                              Framework::UserData userData) {
    const DRUIForm* row = FindRow(uiFormId);
    if (!row) {
        Framework::Log::Warning("Can not load UI form '{0}' from data table.", uiFormId);
        return std::nullopt;
    }
    const std::string assetName = AssetUtility::GetUIFormAsset(row->AssetName());
    if (!row->AllowMultiInstance() && (uiComponent.IsLoadingUIForm(assetName) ||
                                       uiComponent.HasUIForm(std::string_view(assetName)))) {
        return std::nullopt;
    }
    return uiComponent.OpenUIForm(assetName, row->UIGroupName(), 50, row->PauseCoveredUIForm(),
                                  std::move(userData));
}

void CloseUIForm(Framework::UIComponent& uiComponent, UGuiForm& uiForm) {
    uiComponent.CloseUIForm(uiForm);
}

bool HasUIForm(const Framework::UIComponent& uiComponent, int uiFormId,
               std::string_view uiGroupName) {
    return FindForm(uiComponent, uiFormId, uiGroupName) != nullptr;
}

// A number without a row counts as not loading and logs nothing.
bool IsLoadingUIForm(const Framework::UIComponent& uiComponent, UIFormId uiFormId) {
    const DRUIForm* row = FindRow(static_cast<int>(uiFormId));
    return row && uiComponent.IsLoadingUIForm(AssetUtility::GetUIFormAsset(row->AssetName()));
}

// Null also comes back when the form exists but its logic is not a UGuiForm, so HasUIForm can be
// true where this gives null.
UGuiForm* GetUIForm(const Framework::UIComponent& uiComponent, int uiFormId,
                    std::string_view uiGroupName) {
    const Framework::UIForm* form = FindForm(uiComponent, uiFormId, uiGroupName);
    return form ? dynamic_cast<UGuiForm*>(form->Logic()) : nullptr;
}

void SetLocalText(Engine::TextLabel& label, std::string_view key,
                  const std::vector<std::string>& args) {
    const auto* localization = GameEntry::Localization();
    if (!localization || !localization->HasRawString(key)) {
        label.SetText(key);
        return;
    }
    const std::string raw = localization->GetRawString(key);
    // Without arguments the raw text skips the formatter, so any placeholders in it are shown as
    // they stand.
    label.SetText(args.empty() ? raw : Framework::Text::FormatList(raw, args));
}

void SetLocalText(Engine::TextLabel& label, std::string_view key, int arg) {
    SetLocalText(label, key, std::vector<std::string>{std::to_string(arg)});
}

// Only a missing component falls back to the key here; a missing key is left to GetString.
void SetWorldLocalText(Engine::TextLabel& label, std::string_view key) {
    const auto* localization = GameEntry::Localization();
    label.SetText(localization ? localization->GetString(key) : std::string(key));
}

void SetImageSprite(const std::string& path, Engine::GameObject& target) {
    SetImageSprite(path, target, false);
}

void SetImageSprite(const std::string& path, Engine::GameObject& target, bool nativeSize) {
    Framework::ResourceComponent* resource = GameEntry::Resource();
    if (!resource)
        return;
    Framework::LoadAssetCallbacks callbacks;
    // The load can finish after the object is destroyed, so the callback holds a Ref and drops the
    // result when the object or its Image is gone.
    const Engine::Ref<Engine::GameObject> targetRef(&target);
    callbacks.success = [targetRef, nativeSize](const std::string& name,
                                                const Framework::AssetPtr& asset, float,
                                                const Framework::UserData&) {
        Engine::GameObject* object = targetRef.Get();
        Engine::Image* image = object ? object->GetComponent<Engine::Image>() : nullptr;
        if (!image)
            return;
        // The image's own header gives the sprite rectangle: a 64 by 32 PNG yields {0, 0, 64, 32}.
        // On failure the previous sprite stays.
        const auto size = Engine::ReadImageSize(asset->bytes);
        if (!size) {
            Framework::Log::Warning("Sprite '{0}' is not a PNG image.", name);
            return;
        }
        image->SetSprite(
            Engine::Sprite{name, Engine::Rect{0, 0, size->x, size->y}, Engine::Vec2{0, 0}});
        // Both forms size the image to the sprite, whatever the flag says.
        (void)nativeSize;
        image->SetNativeSize();
    };
    callbacks.failure = [](const std::string&, Framework::LoadResourceStatus,
                           const std::string& message,
                           const Framework::UserData&) { Framework::Log::Warning("{0}", message); };
    resource->LoadAsset(AssetUtility::GetUISpriteAsset(path), 60, std::move(callbacks),
                        Framework::UserData(&target));
}

// The path is used as given, without the sprite path's mapping. The callback runs only on success,
// so it is not called when the resource component is missing.
void LoadAsset(const std::string& path, LoadAssetCb callback) {
    Framework::ResourceComponent* resource = GameEntry::Resource();
    if (!resource)
        return;
    Framework::LoadAssetCallbacks callbacks;
    callbacks.success = [](const std::string&, const Framework::AssetPtr& asset, float,
                           const Framework::UserData& userData) {
        // The callback travels as the load's user data. The cast matches the exact stored type and
        // gives null otherwise, and the second test keeps an empty std::function from throwing
        // when called.
        if (const auto* cb = std::any_cast<LoadAssetCb>(&userData); cb && *cb)
            (*cb)(asset);
    };
    resource->LoadAsset(path, 60, std::move(callbacks), Framework::UserData(std::move(callback)));
}

// Not a coroutine itself: it makes the Ref while the group is known to be alive and returns the
// sequence from Interpolate.
Engine::Sequence FadeToAlpha(Engine::FadeGroup& canvasGroup, float alpha, float duration) {
    return Interpolate<Engine::FadeGroup>(
        &canvasGroup, [](const Engine::FadeGroup& g) { return g.Alpha(); },
        [](Engine::FadeGroup& g, float v) { g.SetAlpha(v); }, alpha, duration);
}

Engine::Sequence SmoothValue(Engine::Slider& slider, float value, float duration) {
    return Interpolate<Engine::Slider>(
        &slider, [](const Engine::Slider& s) { return s.Value(); },
        [](Engine::Slider& s, float v) { s.SetValue(v); }, value, duration);
}

}  // namespace ZIDI::UIExtension
