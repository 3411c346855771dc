#pragma once
// Conversions between screen pixels (lower-left origin, y up) and the UI's
// own coordinates. Screen-space canvases lie flat on the screen, so for them
// the UI camera changes nothing and may be none; it matters for points of the
// 3D world.

#include "engine/core/Math.h"

namespace Engine {

class Camera;
class RectTransform;

namespace RectTransformUtility {

// The screen point in the rect's local coordinates (relative to its pivot,
// as RectTransform::LocalRect sees them). False, with `local` untouched, when
// the rect is not on a screen-space canvas or its transforms squash it flat.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        const Camera* uiCamera, Vec2& local);
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint,
                                  const Camera* uiCamera);
// A world point in screen pixels as `camera` sees it; without a camera the
// point's own x and y.
Vec2 WorldToScreenPoint(const Camera* camera, Vec3 world);

}  // namespace RectTransformUtility
}  // namespace Engine
