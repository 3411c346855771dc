#pragma once
// Pointer events of the UI: what the UI raycaster hands to the behaviours of
// the object under the pointer (and its parents, up to the first that
// handles the event). Behaviours that want them also derive from
// PointerHandler.

#include "engine/core/Math.h"

namespace Engine {

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData {
    int pointerId = -1;  // the finger index; the mouse is -1
    PointerButton button = PointerButton::Left;
    Vec2 position{0, 0};       // screen pixels
    Vec2 pressPosition{0, 0};  // where the press began
    Vec2 delta{0, 0};
    int clickCount = 0;
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& /*eventData*/) {}
    virtual void OnPointerExit(const PointerEventData& /*eventData*/) {}
    virtual void OnPointerDown(const PointerEventData& /*eventData*/) {}
    virtual void OnPointerUp(const PointerEventData& /*eventData*/) {}
    virtual void OnPointerClick(const PointerEventData& /*eventData*/) {}
};

}  // namespace Engine
