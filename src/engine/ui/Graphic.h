#pragma once
// Base of the UI elements that draw something: a colour (tint) and whether
// pointer raycasts may hit them.

#include "engine/core/Math.h"
#include "engine/ui/UIElement.h"

namespace Engine {

class Graphic : public UIElement {
public:
    Color GetColor() const { return color_; }
    void SetColor(Color color);
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value);
    // The colour to draw with: the tint, its alpha faded by the fade groups.
    Color EffectiveColor() const;

protected:
    Graphic() = default;
    // The fields every graphic shares ("color", "raycastTarget").
    void ReadGraphicFields(const DocumentNode& fields);

private:
    Color color_ = Color::White();
    bool raycastTarget_ = true;
};

}  // namespace Engine
