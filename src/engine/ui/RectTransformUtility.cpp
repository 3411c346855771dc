/*
 * Converts screen points to a rect's pivot-relative coordinates, and world points to screen
 * points. The first conversion computes the screen layout afresh on each call and inverts its
 * transform; the hit test builds on it and compares the result with LocalRect.
 */
#include "engine/ui/RectTransformUtility.h"

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISnapshot.h"

namespace Engine::RectTransformUtility {

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        const Camera* /*uiCamera*/, Vec2& local) {
    UIScreenLayout layout;
    if (!ComputeScreenLayout(rect.GetGameObject(), layout))
        return false;
    Vec2 inCanvas;
    if (!layout.toScreen.TryInverseApply(screenPoint, inCanvas))
        return false;
    // Moves the origin to the pivot: for a rect 100 wide from x 80 with a central pivot, a canvas
    // x of 130 becomes 0.
    const Vec2 pivot = rect.Pivot();
    local = {inCanvas.x - (layout.rect.x + layout.rect.width * pivot.x),
             inCanvas.y - (layout.rect.y + layout.rect.height * pivot.y)};
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint,
                                  const Camera* uiCamera) {
    Vec2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, uiCamera, local))
        return false;
    const Rect r = rect.LocalRect();
    // Points exactly on an edge count as inside.
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y &&
           local.y <= r.y + r.height;
}

Vec2 WorldToScreenPoint(const Camera* camera, Vec3 world) {
    if (camera == nullptr)
        return {world.x, world.y};
    const Vec3 screen = camera->WorldToScreenPoint(world);
    return {screen.x, screen.y};
}

}  // namespace Engine::RectTransformUtility
