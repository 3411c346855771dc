#include "engine/ui/UISnapshot.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIParts.h"
#include "engine/ui/UIRaycaster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace Engine {
namespace {

using WalkState = UIWalkState;

// What the walk needs of one object's components, found in one pass. The
// fade groups and graphics are few and rare, so they are not listed: the
// components are gone through again, in their order, for an object that has
// some, and a walk allocates nothing.
struct ObjectParts {
    const Canvas* canvas = nullptr;
    const RectTransform* rect = nullptr;
    bool hasGroups = false;
    bool restartsGroups = false;  // a group ignores the groups above it
    bool hasGraphics = false;
    bool raycaster = false;
};

// Calls `visit` with every live component of the object that plays the
// part, in the object's order.
template <class T, class Visit>
void ForEachLive(const GameObject& object, UIPart part, Visit&& visit) {
    for (const auto& component : object.Components()) {
        if (!component->IsDestroying() && UIPartOf(*component) == part)
            visit(static_cast<const T&>(*component));
    }
}

ObjectParts CollectParts(const GameObject& object) {
    ObjectParts parts;
    const Component* transform = &object.GetTransform();
    for (const auto& component : object.Components()) {
        const Component* c = component.get();
        // The transform is none of the parts, and every object has one.
        if (c == transform || c->IsDestroying())
            continue;
        switch (UIPartOf(*c)) {
            case UIPart::Graphic:
                parts.hasGraphics = true;
                break;
            case UIPart::RectTransform:
                if (parts.rect == nullptr)
                    parts.rect = static_cast<const RectTransform*>(c);
                break;
            case UIPart::FadeGroup:
                parts.hasGroups = true;
                parts.restartsGroups =
                    parts.restartsGroups || static_cast<const FadeGroup*>(c)->IgnoreParentGroups();
                break;
            case UIPart::Canvas:
                if (parts.canvas == nullptr)
                    parts.canvas = static_cast<const Canvas*>(c);
                break;
            case UIPart::Raycaster:
                parts.raycaster =
                    parts.raycaster || static_cast<const UIRaycaster*>(c)->IsEnabled();
                break;
            case UIPart::None:
                break;
        }
    }
    return parts;
}

bool IsIdentity(Vec3 scale, Quat rotation) {
    return scale.x == 1.f && scale.y == 1.f && rotation.x == 0.f && rotation.y == 0.f &&
           rotation.z == 0.f;
}

// The object's own scale and turn, applied about its pivot.
Affine2 LocalMap(const Transform& transform, Vec2 pivotPoint) {
    const Vec3 scale = transform.LocalScale();
    const Quat rotation = transform.LocalRotation();
    const Vec3 xAxis = rotation * Vec3{scale.x, 0, 0};
    const Vec3 yAxis = rotation * Vec3{0, scale.y, 0};
    const Affine2 turn{xAxis.x, xAxis.y, yAxis.x, yAxis.y, 0, 0};
    return Affine2::Translation(pivotPoint)
        .Then(turn)
        .Then(Affine2::Translation({-pivotPoint.x, -pivotPoint.y}));
}

// Enters a canvas: a root screen-space canvas starts a new coordinate frame.
// False when the subtree is not drawn on the screen.
bool EnterCanvas(const Canvas& canvas, WalkState& state) {
    if (!state.inCanvas) {
        if (canvas.GetRenderMode() == RenderMode::WorldSpace)
            return false;
        state.inCanvas = true;
        state.sortingOrder = canvas.SortingOrder();
        state.scaleFactor = canvas.ScaleFactor();
        state.parentRect = canvas.CanvasRect();
        state.toScreen = Affine2::Scale(state.scaleFactor);
        return true;
    }
    if (canvas.OverrideSorting())
        state.sortingOrder = canvas.SortingOrder();
    return true;
}

void ApplyFadeGroups(const GameObject& object, const ObjectParts& parts, WalkState& state) {
    if (!parts.hasGroups)
        return;
    if (parts.restartsGroups) {
        state.alpha = 1;
        state.blocksRaycasts = true;
    }
    ForEachLive<FadeGroup>(object, UIPart::FadeGroup, [&state](const FadeGroup& g) {
        state.alpha *= g.Alpha();
        state.blocksRaycasts = state.blocksRaycasts && g.BlocksRaycasts();
    });
}

// Lays out one object under `state`: enters its canvas, places its rect and
// takes on its transform and fade groups. False when nothing below it is on
// the screen.
bool Step(const GameObject& object, const ObjectParts& parts, WalkState& state) {
    const bool rootCanvas = parts.canvas != nullptr && !state.inCanvas;
    if (parts.canvas != nullptr && !EnterCanvas(*parts.canvas, state))
        return false;
    if (parts.rect != nullptr && !rootCanvas) {
        const Rect rect = parts.rect->ComputeRect(state.parentRect);
        const Transform& t = object.GetTransform();
        if (!IsIdentity(t.LocalScale(), t.LocalRotation())) {
            const Vec2 pivot = parts.rect->Pivot();
            const Vec2 pivotPoint{rect.x + rect.width * pivot.x, rect.y + rect.height * pivot.y};
            state.toScreen = state.toScreen.Then(LocalMap(t, pivotPoint));
        }
        state.parentRect = rect;
    }
    ApplyFadeGroups(object, parts, state);
    state.underRaycaster = state.underRaycaster || parts.raycaster;
    return true;
}

// Lays out the object and everything above it, from the top down (the call
// stack holds the chain). False as soon as one of them leaves the screen.
bool StepDownTo(const GameObject& object, WalkState& state) {
    if (const Transform* parent = object.GetTransform().Parent()) {
        if (!StepDownTo(parent->GetGameObject(), state))
            return false;
    }
    return Step(object, CollectParts(object), state);
}

class Walker {
public:
    explicit Walker(std::vector<UIGraphicEntry>& out) : out_(out) {}

    void Visit(const GameObject& object, WalkState state) {
        if (!object.ActiveSelf() || object.IsDestroying())
            return;
        const ObjectParts parts = CollectParts(object);
        if (!Step(object, parts, state))
            return;
        if (state.inCanvas && parts.hasGraphics) {
            ForEachLive<Graphic>(object, UIPart::Graphic, [&](const Graphic& graphic) {
                out_.push_back(EntryOf(graphic, object, state.parentRect, state));
            });
        }
        for (const Transform* child : object.GetTransform().Children())
            Visit(child->GetGameObject(), state);
    }

private:
    static UIGraphicEntry EntryOf(const Graphic& graphic, const GameObject& object,
                                  const Rect& rect, const WalkState& state) {
        UIGraphicEntry entry;
        entry.graphic = &graphic;
        entry.object = &object;
        entry.sortingOrder = state.sortingOrder;
        entry.rect = rect;
        entry.toScreen = state.toScreen;
        entry.scaleFactor = state.scaleFactor;
        entry.alpha = state.alpha;
        entry.raycastable = graphic.RaycastTarget() && state.blocksRaycasts && state.underRaycaster;
        return entry;
    }

    std::vector<UIGraphicEntry>& out_;
};

}  // namespace

bool Affine2::TryInverseApply(Vec2 p, Vec2& out) const {
    const float det = a * d - b * c;
    if (!std::isfinite(det) || std::abs(det) < 1e-12f)
        return false;
    const float x = p.x - tx, y = p.y - ty;
    out = {(d * x - c * y) / det, (a * y - b * x) / det};
    return true;
}

Affine2 Affine2::Then(const Affine2& inner) const {
    return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
            a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
            a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
}

bool UIGraphicEntry::ContainsScreenPoint(Vec2 screenPoint) const {
    Vec2 local;
    if (!toScreen.TryInverseApply(screenPoint, local))
        return false;
    return local.x >= rect.x && local.x <= rect.x + rect.width && local.y >= rect.y &&
           local.y <= rect.y + rect.height;
}

bool ComputeScreenLayout(const GameObject& object, UIScreenLayout& out) {
    WalkState state;
    if (!StepDownTo(object, state) || !state.inCanvas)
        return false;
    out.rect = state.parentRect;
    out.toScreen = state.toScreen;
    out.scaleFactor = state.scaleFactor;
    return true;
}

namespace {

// Takes on what the ancestors of a canvas's object hand down, from the top.
// False when the walk would not reach the canvas as a root one: an ancestor
// is inactive or going, or holds a canvas itself (the canvas is then reached
// from there).
bool StepThroughAncestors(const Transform* ancestor, WalkState& state) {
    if (ancestor == nullptr)
        return true;
    if (!StepThroughAncestors(ancestor->Parent(), state))
        return false;
    const GameObject& object = ancestor->GetGameObject();
    if (!object.ActiveSelf() || object.IsDestroying())
        return false;
    const ObjectParts parts = CollectParts(object);
    if (parts.canvas != nullptr)
        return false;
    Step(object, parts, state);
    return true;
}

std::size_t DepthOf(const Transform& t) {
    std::size_t depth = 0;
    for (const Transform* p = t.Parent(); p != nullptr; p = p->Parent())
        ++depth;
    return depth;
}

// The place of a root among the loaded scenes' roots, in walk order; none
// when no loaded scene holds it.
std::optional<std::pair<std::size_t, std::size_t>> RootPlace(const SceneManager& scenes,
                                                             const GameObject& root) {
    Scene* scene = root.GetScene();
    const auto& loaded = scenes.LoadedScenes();
    const auto held = std::find_if(loaded.begin(), loaded.end(),
                                   [scene](const auto& s) { return s.get() == scene; });
    if (scene == nullptr || held == loaded.end())
        return std::nullopt;
    const std::size_t rootIndex = scene->RootIndexOf(root);
    if (rootIndex == scene->RootCount())
        return std::nullopt;
    return std::pair{static_cast<std::size_t>(held - loaded.begin()), rootIndex};
}

// Whether a depth-first walk of the loaded scenes meets `a` before `b`, for
// two objects neither of which holds the other (two root canvases never do):
// the children of their nearest common ancestor that lead to them decide, or
// their roots' places when they share none.
bool WalkMeetsFirst(const Transform& a, const Transform& b,
                    const std::pair<std::size_t, std::size_t>& rootPlaceA,
                    const std::pair<std::size_t, std::size_t>& rootPlaceB) {
    const Transform* x = &a;
    const Transform* y = &b;
    std::size_t depthX = DepthOf(a);
    std::size_t depthY = DepthOf(b);
    for (; depthX > depthY; --depthX)
        x = x->Parent();
    for (; depthY > depthX; --depthY)
        y = y->Parent();
    while (x->Parent() != nullptr && x->Parent() != y->Parent()) {
        x = x->Parent();
        y = y->Parent();
    }
    if (x->Parent() != nullptr)
        return x->SiblingIndex() < y->SiblingIndex();
    return rootPlaceA < rootPlaceB;
}

bool BySortingOrder(const UIGraphicEntry& x, const UIGraphicEntry& y) {
    return x.sortingOrder < y.sortingOrder;
}

}  // namespace

// Only the subtrees of root canvases can hold anything drawn, so the walk
// starts at them (in hierarchy order) and leaves the rest of the scenes alone.
// The canvases of the run are kept from their making to their end
// (Canvas::AllCanvases), so no scene is searched for them.
void UISnapshot::FindRootCanvases(World& world) {
    rootCanvases_.clear();
    for (const Canvas* canvas : Canvas::AllCanvases()) {
        // A canvas below another is reached from there (its parent canvas is
        // kept, so this costs no walk up the hierarchy).
        if (canvas->IsDestroying() || canvas->ParentCanvas() != nullptr)
            continue;
        const GameObject& object = canvas->GetGameObject();
        // A second canvas on the same object adds no walk.
        if (std::any_of(rootCanvases_.begin(), rootCanvases_.end(),
                        [&object](const RootCanvas& r) { return r.object == &object; }))
            continue;
        RootCanvas root{&object, {}, {}};
        if (!StepThroughAncestors(object.GetTransform().Parent(), root.state))
            continue;
        const Transform* top = &object.GetTransform();
        while (top->Parent() != nullptr)
            top = top->Parent();
        const auto place = RootPlace(world.Scenes(), top->GetGameObject());
        if (!place)
            continue;
        root.rootPlace = *place;
        rootCanvases_.push_back(root);
    }
    std::sort(rootCanvases_.begin(), rootCanvases_.end(),
              [](const RootCanvas& a, const RootCanvas& b) {
                  return WalkMeetsFirst(a.object->GetTransform(), b.object->GetTransform(),
                                        a.rootPlace, b.rootPlace);
              });
}

UISnapshot UISnapshot::Take(World& world) {
    UISnapshot snapshot;
    snapshot.Retake(world);
    return snapshot;
}

void UISnapshot::Retake(World& world) {
    entries_.clear();
    FindRootCanvases(world);
    Walker walker(entries_);
    for (const RootCanvas& root : rootCanvases_)
        walker.Visit(*root.object, root.state);
    // The canvases' subtrees mostly come in their drawing order already.
    if (!std::is_sorted(entries_.begin(), entries_.end(), BySortingOrder))
        std::stable_sort(entries_.begin(), entries_.end(), BySortingOrder);
}

const UIGraphicEntry* UISnapshot::RaycastTop(Vec2 screenPoint) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->raycastable && it->ContainsScreenPoint(screenPoint))
            return &*it;
    }
    return nullptr;
}

std::vector<const UIGraphicEntry*> UISnapshot::RaycastAll(Vec2 screenPoint) const {
    std::vector<const UIGraphicEntry*> hits;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->raycastable && it->ContainsScreenPoint(screenPoint))
            hits.push_back(&*it);
    }
    return hits;
}

}  // namespace Engine
