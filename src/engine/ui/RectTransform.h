#pragma once
// The layout of a UI object, beside its Transform. The rect is placed in the
// parent's rect by anchors (fractions of the parent rect), a pivot (the
// fraction of this rect that sits at the anchored position), a size delta
// (what the rect adds to the distance between its anchors) and an anchored
// position (the pivot's offset from the anchor point).
//
// Rects are in canvas units, y up; a rect's (x, y) is its lower-left corner.
// "Canvas space" has its origin at the lower-left corner of the root canvas.
// Layout reads these fields only: the Transform's position plays no part in
// it, its rotation and scale are left to the renderer.

#include "engine/core/Math.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIParts.h"

namespace Engine {

class Canvas;

class RectTransform final : public UIElement {
public:
    RectTransform();
    ~RectTransform() override;

    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 SizeDelta() const { return sizeDelta_; }
    Vec2 AnchoredPosition() const { return anchoredPosition_; }
    void SetAnchorMin(Vec2 anchor);
    void SetAnchorMax(Vec2 anchor);
    void SetPivot(Vec2 pivot);
    void SetSizeDelta(Vec2 size);
    void SetAnchoredPosition(Vec2 position);
    // Anchors (0,0)-(1,1), no offset, no size delta: covers the parent exactly.
    void StretchOverParent();

    // This rect in the coordinates that `parentRect` is given in.
    Rect ComputeRect(const Rect& parentRect) const;
    // The rect this one is laid out in: the nearest ancestor's rect, the
    // nearest canvas's area when no ancestor has a rect, or the screen.
    Rect ParentRect() const;
    // This rect in canvas space. A root screen-space canvas covers its area
    // whatever its fields say.
    Rect RectInCanvas() const;
    // This rect relative to its own pivot, as local coordinates see it.
    Rect LocalRect() const;

    // The pivot's position relative to the parent rect's pivot (the parent's
    // local coordinates), and the inverse: placing the pivot there.
    Vec2 LocalPositionInParent() const;
    void SetLocalPositionInParent(Vec2 local);

    void ReadFields(const DocumentNode& fields) override;

private:
    // What the layout looks for around this rect: the canvas on its own
    // object, and above it the nearest rect, or the canvas met first. Every
    // question about the rect asks for them, and they change seldom: they are
    // kept until they may have changed (UILinkEpoch) or what was found starts
    // going.
    struct Links {
        UILinkEpoch epoch;
        Ref<const Canvas> ownCanvas;
        Ref<const RectTransform> parentRect;
        Ref<const Canvas> parentCanvas;  // only when no rect lies in between
        bool hasOwnCanvas = false;
        bool hasParentRect = false;
        bool hasParentCanvas = false;
    };
    // The links as they are now, for the length of a call.
    struct LiveLinks {
        const Canvas* ownCanvas = nullptr;
        const RectTransform* parentRect = nullptr;
        const Canvas* parentCanvas = nullptr;
    };
    LiveLinks CurrentLinks() const;
    Rect ParentRectOf(const LiveLinks& links) const;

    // The point the anchored position is measured from, in the parent rect's
    // coordinates.
    Vec2 AnchorReference(const Rect& parentRect) const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100.f, 100.f};
    Vec2 anchoredPosition_{};
    mutable Links links_;
};

}  // namespace Engine
