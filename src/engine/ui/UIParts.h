#pragma once
// Which part of the UI a component plays: what the layout and the raycasts
// look for on every object they pass. Asking "is it a canvas? a rect?" of
// each component one type at a time costs a lookup per type; a component's
// dynamic type never changes, so its part is judged once per type and kept,
// and a component then costs one lookup, whatever it turns out to be.

#include "engine/core/Object.h"
#include "engine/scene/Component.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace Engine {

class Canvas;
class GameObject;
class RectTransform;

enum class UIPart : std::uint8_t { None, Graphic, RectTransform, FadeGroup, Canvas, Raycaster };

namespace detail {
// The part of each dynamic type met so far: open addressing on the address
// of the type's type_info, a power of two long and at most half full. The
// lookup is inline, as the walks ask it of every component they pass.
class UIPartsByType {
public:
    UIPart Of(const Component& component) {
        const std::type_info* type = &typeid(component);
        if (!slots_.empty()) {
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t i = SlotOf(type) & mask;; i = (i + 1) & mask) {
                if (slots_[i].type == type)
                    return slots_[i].part;
                if (slots_[i].type == nullptr)
                    break;
            }
        }
        return JudgeAndKeep(component);
    }

private:
    struct Slot {
        const std::type_info* type = nullptr;
        UIPart part = UIPart::None;
    };

    static std::size_t SlotOf(const std::type_info* type) {
        // type_info objects are aligned, so the low bits say nothing.
        return static_cast<std::size_t>(
            (reinterpret_cast<std::uintptr_t>(type) >> 3) * 0x9E3779B97F4A7C15ull >> 32);
    }
    UIPart JudgeAndKeep(const Component& component);
    void Insert(const Slot& slot);

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// A fact about the program's types, the same for every run.
inline UIPartsByType knownUIParts;
}  // namespace detail

inline UIPart UIPartOf(const Component& component) {
    return detail::knownUIParts.Of(component);
}

// The object's first live rect transform and first live canvas, found in one
// pass: the ones GetComponent<RectTransform>() and GetComponent<Canvas>()
// answer.
struct RectAndCanvas {
    const RectTransform* rect = nullptr;
    const Canvas* canvas = nullptr;
};
RectAndCanvas FindRectAndCanvas(const GameObject& object);

// What a UI element finds around it (the nearest canvas above, the rect it
// is laid out in, the scaler beside a canvas) changes only when some
// transform takes a new parent or a canvas, rect transform or canvas scaler
// is made or goes. The two counts of those events tell a kept answer that it
// still holds, as long as what it found is not going either.
struct UILinkEpoch {
    std::uint64_t hierarchy = 0;
    std::uint64_t elements = 0;
    friend bool operator==(const UILinkEpoch&, const UILinkEpoch&) = default;
};
UILinkEpoch CurrentUILinkEpoch();
// Canvases, rect transforms and canvas scalers call it when they are made
// and when they go.
void NoteUILinkElementsChanged();

// What a kept answer names, for the length of a call: none when it named
// nothing, or when what it named is gone or going (`stale` is then set).
template <class T>
const T* LiveOrNone(const Ref<T>& found, bool foundOne, bool& stale) {
    if (!foundOne)
        return nullptr;
    const T* t = found.Get();
    if (t == nullptr || t->IsDestroying()) {
        stale = true;
        return nullptr;
    }
    return t;
}

}  // namespace Engine
