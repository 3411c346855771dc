#pragma once
// One pass over the loaded scenes that lays out every visible UI graphic of
// the screen-space canvases: its rect, where that rect lands on the screen
// (canvas scale and the scales and turns of the transforms above it), its
// fade-group alpha and whether pointer raycasts may hit it. The UI renderer
// draws the list in order and the UI event system raycasts it from the back,
// so both agree on what lies on top.

#include "engine/core/Math.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace Engine {

class GameObject;
class Graphic;
class World;

// An affine map of the plane: p -> (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // False (and `out` untouched) when the map squashes the plane flat.
    bool TryInverseApply(Vec2 p, Vec2& out) const;
    // This map after `inner`: p -> this(inner(p)).
    Affine2 Then(const Affine2& inner) const;
    static Affine2 Translation(Vec2 offset) { return {1, 0, 0, 1, offset.x, offset.y}; }
    static Affine2 Scale(float factor) { return {factor, 0, 0, factor, 0, 0}; }
};

struct UIGraphicEntry {
    const Graphic* graphic = nullptr;
    const GameObject* object = nullptr;
    int sortingOrder = 0;
    Rect rect{};            // canvas space, before any transform scale or turn
    Affine2 toScreen{};     // canvas space to screen pixels
    float scaleFactor = 1;  // screen pixels per canvas unit of the canvas
    float alpha = 1;        // the product of the governing fade groups
    bool raycastable = false;

    // Whether a screen point lies on the graphic's rect.
    bool ContainsScreenPoint(Vec2 screenPoint) const;
};

// Where one object's rect lies: in canvas space and on the screen.
struct UIScreenLayout {
    Rect rect{};
    Affine2 toScreen{};
    float scaleFactor = 1;
};
// False when the object is not on a screen-space canvas.
bool ComputeScreenLayout(const GameObject& object, UIScreenLayout& out);

// What an object hands down to its children during the layout walk.
struct UIWalkState {
    bool inCanvas = false;
    int sortingOrder = 0;
    float scaleFactor = 1;
    Rect parentRect{};
    Affine2 toScreen{};
    float alpha = 1;
    bool blocksRaycasts = true;
    bool underRaycaster = false;
};

class UISnapshot {
public:
    // Only active objects count; world-space canvases are left out (nothing
    // draws them yet).
    static UISnapshot Take(World& world);
    // Lays the UI out again into this snapshot, keeping its storage.
    void Retake(World& world);

    // In drawing order: ascending sorting order, then hierarchy order.
    const std::vector<UIGraphicEntry>& Entries() const { return entries_; }
    // The topmost raycastable entry under the point, or none.
    const UIGraphicEntry* RaycastTop(Vec2 screenPoint) const;
    // Every raycastable entry under the point, topmost first.
    std::vector<const UIGraphicEntry*> RaycastAll(Vec2 screenPoint) const;

private:
    // Where the walk starts: a root canvas, what its ancestors hand down to
    // it, and its root's place among the loaded scenes' roots.
    struct RootCanvas {
        const GameObject* object = nullptr;
        UIWalkState state;
        std::pair<std::size_t, std::size_t> rootPlace;
    };
    void FindRootCanvases(World& world);

    std::vector<UIGraphicEntry> entries_;
    std::vector<RootCanvas> rootCanvases_;  // kept, so that a take allocates nothing
};

}  // namespace Engine
