#pragma once
// Fades a whole subtree of UI at once: the alpha of every element is the
// product of the alphas of the fade groups on its object and its ancestors,
// up to and including the first group that ignores its parents. The same
// holds for being interactable and blocking raycasts (all must allow it).

#include "engine/ui/UIElement.h"

namespace Engine {

class GameObject;

class FadeGroup final : public UIElement {
public:
    float Alpha() const { return alpha_; }
    // Clamped to [0, 1]; not-a-number is refused.
    void SetAlpha(float alpha);
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool value);
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool value);
    bool IgnoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool value);

    // The alpha of anything drawn on `object`.
    static float EffectiveAlpha(const GameObject& object);
    static bool EffectiveInteractable(const GameObject& object);
    static bool EffectiveBlocksRaycasts(const GameObject& object);

    void ReadFields(const DocumentNode& fields) override;

private:
    float alpha_ = 1.f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace Engine
