/*
 * Keeps the tint and raycast flag that drawn elements share, marking the element dirty on real
 * changes.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/FadeGroup.h"

namespace Engine {

void Graphic::SetColor(Color color) {
    if (color == color_)
        return;
    color_ = color;
    SetDirty();
}

void Graphic::SetRaycastTarget(bool value) {
    if (value == raycastTarget_)
        return;
    raycastTarget_ = value;
    SetDirty();
}

Color Graphic::EffectiveColor() const {
    Color c = color_;
    // The fade goes into a copy, leaving the stored tint alone: a tint alpha of 0.8 under a group
    // of 0.5 draws at 0.4.
    c.a *= FadeGroup::EffectiveAlpha(GetGameObject());
    return c;
}

void Graphic::ReadGraphicFields(const DocumentNode& fields) {
    SetColor(fields.GetColor("color", color_));
    SetRaycastTarget(fields.GetBool("raycastTarget", raycastTarget_));
}

}  // namespace Engine
