#include "zidi/ui/UIExtension.h"

#include "engine/core/Object.h"
#include "engine/scene/World.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "framework/localization/LocalizationComponent.h"
#include "zidi/core/GameEntry.h"

#include <algorithm>
#include <string>

namespace ZIDI::UIExtension {

void SetLocalText(Engine::TextLabel& label, std::string_view key) {
    const auto* localization = GameEntry::Localization();
    if (!localization || !localization->HasRawString(key)) {
        label.SetText(key);
        return;
    }
    label.SetText(localization->GetString(key));
}

void SetLocalText(Engine::TextLabel& label, std::string_view key, int arg) {
    const auto* localization = GameEntry::Localization();
    if (!localization || !localization->HasRawString(key)) {
        label.SetText(key);
        return;
    }
    label.SetText(localization->GetString(key, arg));
}

Engine::Sequence FadeToAlpha(Engine::FadeGroup& group, float alpha, float duration) {
    const Engine::Ref<Engine::FadeGroup> target(&group);
    const float from = group.Alpha();
    float elapsed = 0;
    while (elapsed < duration) {
        co_await Engine::NextFrame{};
        Engine::FadeGroup* live = target.Get();
        if (!live)
            co_return;
        elapsed += Engine::World::Get().GetTime().deltaTime;
        const float t = duration > 0 ? std::min(1.f, elapsed / duration) : 1.f;
        live->SetAlpha(from + (alpha - from) * t);
    }
    if (Engine::FadeGroup* live = target.Get())
        live->SetAlpha(alpha);
}

}  // namespace ZIDI::UIExtension
