#include "engine/ui/RectTransform.h"

#include "engine/core/UIScreen.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

#include <cmath>

namespace Engine {
namespace {

bool IsFinite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Vec2 PointIn(const Rect& r, Vec2 fraction) {
    return {r.x + r.width * fraction.x, r.y + r.height * fraction.y};
}

// The nearest ancestor with a rect; objects without one in between pass their
// parent's rect through. Stops at a canvas, whose area then holds.
const RectTransform* AncestorRect(const RectTransform& rt, const Canvas** canvasOut) {
    *canvasOut = nullptr;
    for (const Transform* t = rt.GetTransform().Parent(); t != nullptr; t = t->Parent()) {
        const GameObject& o = t->GetGameObject();
        if (const auto* rect = o.GetComponent<RectTransform>())
            return rect;
        if (const auto* canvas = o.GetComponent<Canvas>()) {
            *canvasOut = canvas;
            return nullptr;
        }
    }
    return nullptr;
}

bool CoversCanvasArea(const Canvas* canvas) {
    return canvas != nullptr && canvas->IsRootCanvas() &&
           canvas->GetRenderMode() != RenderMode::WorldSpace;
}

}  // namespace

void RectTransform::SetAnchorMin(Vec2 anchor) {
    if (!IsFinite(anchor) || anchor == anchorMin_)
        return;
    anchorMin_ = anchor;
    SetDirty();
}

void RectTransform::SetAnchorMax(Vec2 anchor) {
    if (!IsFinite(anchor) || anchor == anchorMax_)
        return;
    anchorMax_ = anchor;
    SetDirty();
}

void RectTransform::SetPivot(Vec2 pivot) {
    if (!IsFinite(pivot) || pivot == pivot_)
        return;
    pivot_ = pivot;
    SetDirty();
}

void RectTransform::SetSizeDelta(Vec2 size) {
    if (!IsFinite(size) || size == sizeDelta_)
        return;
    sizeDelta_ = size;
    SetDirty();
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    if (!IsFinite(position) || position == anchoredPosition_)
        return;
    anchoredPosition_ = position;
    SetDirty();
}

void RectTransform::StretchOverParent() {
    SetAnchorMin({0, 0});
    SetAnchorMax({1, 1});
    SetAnchoredPosition({0, 0});
    SetSizeDelta({0, 0});
}

Vec2 RectTransform::AnchorReference(const Rect& parentRect) const {
    const Vec2 lo = PointIn(parentRect, anchorMin_);
    const Vec2 hi = PointIn(parentRect, anchorMax_);
    return {LerpUnclamped(lo.x, hi.x, pivot_.x), LerpUnclamped(lo.y, hi.y, pivot_.y)};
}

Rect RectTransform::ComputeRect(const Rect& parentRect) const {
    const float width = (anchorMax_.x - anchorMin_.x) * parentRect.width + sizeDelta_.x;
    const float height = (anchorMax_.y - anchorMin_.y) * parentRect.height + sizeDelta_.y;
    const Vec2 pivotAt = AnchorReference(parentRect) + anchoredPosition_;
    return {pivotAt.x - pivot_.x * width, pivotAt.y - pivot_.y * height, width, height};
}

Rect RectTransform::ParentRect() const {
    const Canvas* canvas = nullptr;
    if (const RectTransform* parent = AncestorRect(*this, &canvas))
        return parent->RectInCanvas();
    if (canvas != nullptr)
        return canvas->RootCanvas().CanvasRect();
    const Vec2 screen = UIScreen::Size();
    return {0, 0, screen.x, screen.y};
}

Rect RectTransform::RectInCanvas() const {
    const Canvas* canvas = GetGameObject().GetComponent<Canvas>();
    if (CoversCanvasArea(canvas))
        return canvas->CanvasRect();
    if (canvas != nullptr && canvas->IsRootCanvas())
        return LocalRect();  // a world-space root
    return ComputeRect(ParentRect());
}

Rect RectTransform::LocalRect() const {
    const Canvas* canvas = GetGameObject().GetComponent<Canvas>();
    if (CoversCanvasArea(canvas)) {
        const Rect area = canvas->CanvasRect();
        return {-pivot_.x * area.width, -pivot_.y * area.height, area.width, area.height};
    }
    const Rect inParent =
        ComputeRect(canvas != nullptr && canvas->IsRootCanvas() ? Rect{} : ParentRect());
    return {-pivot_.x * inParent.width, -pivot_.y * inParent.height, inParent.width,
            inParent.height};
}

Vec2 RectTransform::LocalPositionInParent() const {
    const Rect parent = ParentRect();
    const Canvas* canvas = nullptr;
    const RectTransform* parentRt = AncestorRect(*this, &canvas);
    const Vec2 parentPivot = parentRt != nullptr ? parentRt->Pivot() : Vec2{0.5f, 0.5f};
    return AnchorReference(parent) + anchoredPosition_ - PointIn(parent, parentPivot);
}

void RectTransform::SetLocalPositionInParent(Vec2 local) {
    if (!IsFinite(local))
        return;
    const Vec2 current = LocalPositionInParent();
    SetAnchoredPosition(anchoredPosition_ + (local - current));
}

void RectTransform::ReadFields(const DocumentNode& fields) {
    SetAnchorMin(fields.GetVec2("anchorMin", anchorMin_));
    SetAnchorMax(fields.GetVec2("anchorMax", anchorMax_));
    SetPivot(fields.GetVec2("pivot", pivot_));
    SetSizeDelta(fields.GetVec2("sizeDelta", sizeDelta_));
    SetAnchoredPosition(fields.GetVec2("anchoredPosition", anchoredPosition_));
}

}  // namespace Engine
