/*
 * Judges a component's UI part by trying the types in turn, then keeps the answer per dynamic type
 * so that the header's inline lookup finds it next time. FindRectAndCanvas relies on those parts
 * to need one pass over an object. The change counter is separate: paired with the transform
 * hierarchy's, it forms the epoch that kept links are compared with.
 */
#include "engine/ui/UIParts.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRaycaster.h"

namespace Engine {
namespace {

UIPart JudgePart(const Component& c) {
    if (IsComponentOfType<Graphic>(c))
        return UIPart::Graphic;
    if (IsComponentOfType<RectTransform>(c))
        return UIPart::RectTransform;
    if (IsComponentOfType<FadeGroup>(c))
        return UIPart::FadeGroup;
    if (IsComponentOfType<Canvas>(c))
        return UIPart::Canvas;
    if (IsComponentOfType<UIRaycaster>(c))
        return UIPart::Raycaster;
    return UIPart::None;
}

// Counts events of the whole program, like the hierarchy epoch beside it:
// an answer kept in one run is never taken for one of another.
std::uint64_t linkElementChanges = 1;

}  // namespace

namespace detail {

UIPart UIPartsByType::JudgeAndKeep(const Component& component) {
    const UIPart part = JudgePart(component);
    // Grows before an insert would pass half full: with 32 slots, the 17th type doubles the table
    // to 64. The free slots are also what ends a probe.
    if ((count_ + 1) * 2 > slots_.size()) {
        std::vector<Slot> old(slots_.empty() ? 32 : slots_.size() * 2);
        old.swap(slots_);
        // The longer mask moves the slots, so each entry is inserted, and counted, again.
        count_ = 0;
        for (const Slot& slot : old) {
            if (slot.type != nullptr)
                Insert(slot);
        }
    }
    Insert({&typeid(component), part});
    return part;
}

void UIPartsByType::Insert(const Slot& slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = SlotOf(slot.type) & mask;
    // No check for a type already present: JudgeAndKeep is reached only after a lookup missed.
    while (slots_[i].type != nullptr)
        i = (i + 1) & mask;
    slots_[i] = slot;
    ++count_;
}

}  // namespace detail

UILinkEpoch CurrentUILinkEpoch() {
    // The element count starts at 1, so a default UILinkEpoch does not match.
    return {Transform::HierarchyEpoch(), linkElementChanges};
}

void NoteUILinkElementsChanged() {
    ++linkElementChanges;
}

RectAndCanvas FindRectAndCanvas(const GameObject& object) {
    RectAndCanvas found;
    for (const auto& component : object.Components()) {
        const Component& c = *component;
        if (c.IsDestroying())
            continue;
        const UIPart part = UIPartOf(c);
        if (part == UIPart::RectTransform && found.rect == nullptr) {
            found.rect = static_cast<const RectTransform*>(&c);
        } else if (part == UIPart::Canvas && found.canvas == nullptr) {
            found.canvas = static_cast<const Canvas*>(&c);
        }
    }
    return found;
}

}  // namespace Engine
