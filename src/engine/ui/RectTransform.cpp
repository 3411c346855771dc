/*
 * Computes where a UI rect lies from its anchors, pivot, size delta and anchored position,
 * relative to whatever encloses it. A query first asks CurrentLinks for the enclosing rect or
 * canvas, which is kept per epoch. ParentRectOf turns that into an area, climbing through the
 * ancestors' RectInCanvas, and ComputeRect places this rect inside it. The rects themselves are
 * not kept, so a changed ancestor shows in the next query. The setters refuse non-finite values
 * and bump the version only when the value differs.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/UIScreen.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIParts.h"

#include <cmath>

namespace Engine {
namespace {

bool IsFinite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Vec2 PointIn(const Rect& r, Vec2 fraction) {
    return {r.x + r.width * fraction.x, r.y + r.height * fraction.y};
}

}  // namespace

// A new rect can become the nearest one for rects below it, whose kept links would then name the
// wrong ancestor.
RectTransform::RectTransform() {
    NoteUILinkElementsChanged();
}

RectTransform::~RectTransform() {
    NoteUILinkElementsChanged();
}

// The parent rect is the nearest ancestor with a rect; objects without one in
// between pass their parent's rect through. The walk stops at a canvas, whose
// area then holds.
RectTransform::LiveLinks RectTransform::CurrentLinks() const {
    Links& kept = links_;
    const UILinkEpoch epoch = CurrentUILinkEpoch();
    // A matching epoch alone is not enough: if something found earlier has started going, the
    // links are stale and the search runs again.
    if (kept.epoch == epoch) {
        bool stale = false;
        const LiveLinks live{LiveOrNone(kept.ownCanvas, kept.hasOwnCanvas, stale),
                             LiveOrNone(kept.parentRect, kept.hasParentRect, stale),
                             LiveOrNone(kept.parentCanvas, kept.hasParentCanvas, stale)};
        if (!stale)
            return live;
    }
    LiveLinks found{GetGameObject().GetComponent<Canvas>(), nullptr, nullptr};
    for (const Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent()) {
        const RectAndCanvas above = FindRectAndCanvas(t->GetGameObject());
        // The rect is tested before the canvas, so an object with both counts as a rect, and its
        // own RectInCanvas then takes the canvas into account.
        if (above.rect != nullptr) {
            found.parentRect = above.rect;
            break;
        }
        if (above.canvas != nullptr) {
            found.parentCanvas = above.canvas;
            break;
        }
    }
    // The flags record which links were found, so that a reference gone null later can be told
    // from one that never had a target.
    kept = {epoch,
            found.ownCanvas,
            found.parentRect,
            found.parentCanvas,
            found.ownCanvas != nullptr,
            found.parentRect != nullptr,
            found.parentCanvas != nullptr};
    return found;
}

Rect RectTransform::ParentRectOf(const LiveLinks& links) const {
    if (links.parentRect != nullptr)
        return links.parentRect->RectInCanvas();
    // With no rect in between, a nested canvas brings no area of its own, so the root's area is
    // used.
    if (links.parentCanvas != nullptr)
        return links.parentCanvas->RootCanvas().CanvasRect();
    const Vec2 screen = UIScreen::Size();
    return {0, 0, screen.x, screen.y};
}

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

// With that same parent, a size delta of 20 and an anchored position of 10, the width is 0.5 * 200
// + 20 = 120 and the pivot sits at 110, so the rect runs from 50 to 170.
Rect RectTransform::ComputeRect(const Rect& parentRect) const {
    const float width = (anchorMax_.x - anchorMin_.x) * parentRect.width + sizeDelta_.x;
    const float height = (anchorMax_.y - anchorMin_.y) * parentRect.height + sizeDelta_.y;
    const Vec2 pivotAt = AnchorReference(parentRect) + anchoredPosition_;
    return {pivotAt.x - pivot_.x * width, pivotAt.y - pivot_.y * height, width, height};
}

Rect RectTransform::ParentRect() const {
    return ParentRectOf(CurrentLinks());
}

Rect RectTransform::RectInCanvas() const {
    const LiveLinks links = CurrentLinks();
    if (links.ownCanvas != nullptr && links.ownCanvas->IsRootCanvas()) {
        // A root screen-space canvas covers its area whatever its fields say.
        if (links.ownCanvas->GetRenderMode() != RenderMode::WorldSpace)
            return links.ownCanvas->CanvasRect();
        // A root world-space canvas has no enclosing area to be placed in, so its rect is given
        // around its own pivot.
        return LocalRect();
    }
    return ComputeRect(ParentRectOf(links));
}

Rect RectTransform::LocalRect() const {
    const LiveLinks links = CurrentLinks();
    const bool rootCanvas = links.ownCanvas != nullptr && links.ownCanvas->IsRootCanvas();
    if (rootCanvas && links.ownCanvas->GetRenderMode() != RenderMode::WorldSpace) {
        const Rect area = links.ownCanvas->CanvasRect();
        return {-pivot_.x * area.width, -pivot_.y * area.height, area.width, area.height};
    }
    // For a root world-space canvas the empty parent makes the anchors add nothing, which leaves
    // the size delta as the whole size.
    const Rect inParent = ComputeRect(rootCanvas ? Rect{} : ParentRectOf(links));
    return {-pivot_.x * inParent.width, -pivot_.y * inParent.height, inParent.width,
            inParent.height};
}

Vec2 RectTransform::LocalPositionInParent() const {
    const LiveLinks links = CurrentLinks();
    const Rect parent = ParentRectOf(links);
    // A canvas area or the screen has no pivot to ask for, so positions in it are counted from its
    // middle.
    const Vec2 parentPivot =
        links.parentRect != nullptr ? links.parentRect->Pivot() : Vec2{0.5f, 0.5f};
    return AnchorReference(parent) + anchoredPosition_ - PointIn(parent, parentPivot);
}

// The anchored position shifts the pivot one for one, so adding the difference is enough, and the
// anchors, pivot and size stay as they are. Going from a local x of 60 to 75 adds 15.
void RectTransform::SetLocalPositionInParent(Vec2 local) {
    if (!IsFinite(local))
        return;
    const Vec2 current = LocalPositionInParent();
    SetAnchoredPosition(anchoredPosition_ + (local - current));
}

void RectTransform::ReadFields(const DocumentNode& fields) {
    // The current value is the fallback for each field, so what the document leaves out stays
    // unchanged.
    SetAnchorMin(fields.GetVec2("anchorMin", anchorMin_));
    SetAnchorMax(fields.GetVec2("anchorMax", anchorMax_));
    SetPivot(fields.GetVec2("pivot", pivot_));
    SetSizeDelta(fields.GetVec2("sizeDelta", sizeDelta_));
    SetAnchoredPosition(fields.GetVec2("anchoredPosition", anchoredPosition_));
}

}  // namespace Engine
