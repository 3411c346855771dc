/*
 * Holds the settings of a fade group and answers what the groups above an object add up to. The
 * three Effective queries share one walk from the object up through its ancestors and differ just
 * in how they combine what they meet: alphas are multiplied, flags are and-ed. Nothing is cached
 * here, so each query walks the hierarchy anew and sees the current settings.
 */
#include "engine/ui/FadeGroup.h"

#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"

#include <cmath>
#include <vector>

namespace Engine {
namespace {

// Visits the fade groups that govern `object`, nearest first, and stops after
// the first that ignores its parents.
template <class Visit>
void ForEachGoverningGroup(const GameObject& object, Visit&& visit) {
    // One buffer serves the whole walk, emptied at each step so that it holds just the current
    // object's groups.
    std::vector<FadeGroup*> groups;
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        groups.clear();
        t->GetGameObject().GetComponents(groups);
        // The stop takes effect after the whole object is done: a second group beside one that
        // ignores its parents still counts.
        bool stop = false;
        for (const FadeGroup* g : groups) {
            visit(*g);
            stop = stop || g->IgnoreParentGroups();
        }
        if (stop)
            return;
    }
}

}  // namespace

void FadeGroup::SetAlpha(float alpha) {
    // A stored not-a-number would spoil any product it enters.
    if (std::isnan(alpha))
        return;
    const float clamped = Clamp01(alpha);
    if (clamped == alpha_)
        return;
    alpha_ = clamped;
    SetDirty();
}

void FadeGroup::SetInteractable(bool value) {
    if (value == interactable_)
        return;
    interactable_ = value;
    SetDirty();
}

void FadeGroup::SetBlocksRaycasts(bool value) {
    if (value == blocksRaycasts_)
        return;
    blocksRaycasts_ = value;
    SetDirty();
}

void FadeGroup::SetIgnoreParentGroups(bool value) {
    if (value == ignoreParentGroups_)
        return;
    ignoreParentGroups_ = value;
    SetDirty();
}

float FadeGroup::EffectiveAlpha(const GameObject& object) {
    float alpha = 1.f;
    // Groups of 0.5 on the object and 0.5 on its parent give 0.25; with no group the result stays
    // 1.
    ForEachGoverningGroup(object, [&](const FadeGroup& g) { alpha *= g.Alpha(); });
    return alpha;
}

bool FadeGroup::EffectiveInteractable(const GameObject& object) {
    bool result = true;
    ForEachGoverningGroup(object, [&](const FadeGroup& g) { result = result && g.Interactable(); });
    return result;
}

bool FadeGroup::EffectiveBlocksRaycasts(const GameObject& object) {
    bool result = true;
    ForEachGoverningGroup(object,
                          [&](const FadeGroup& g) { result = result && g.BlocksRaycasts(); });
    return result;
}

void FadeGroup::ReadFields(const DocumentNode& fields) {
    SetAlpha(fields.GetFloat("alpha", alpha_));
    SetInteractable(fields.GetBool("interactable", interactable_));
    SetBlocksRaycasts(fields.GetBool("blocksRaycasts", blocksRaycasts_));
    SetIgnoreParentGroups(fields.GetBool("ignoreParentGroups", ignoreParentGroups_));
}

}  // namespace Engine
