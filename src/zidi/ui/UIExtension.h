#pragma once
// UI helpers shared by the game's screens: localized text and alpha fades.

#include "engine/sequence/Sequence.h"

#include <string_view>

namespace Engine {
class FadeGroup;
class TextLabel;
}  // namespace Engine

namespace ZIDI::UIExtension {

// Sets the label to the localized text of `key` formatted with `args`; the key
// itself shows when the dictionary lacks it (or there is no dictionary).
void SetLocalText(Engine::TextLabel& label, std::string_view key);
void SetLocalText(Engine::TextLabel& label, std::string_view key, int arg);

// Fades the group's alpha from its current value to `alpha` over `duration`
// game seconds; co_await it inside a sequence.
Engine::Sequence FadeToAlpha(Engine::FadeGroup& group, float alpha, float duration);

}  // namespace ZIDI::UIExtension
