#include "engine/ui/UISnapshot.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRaycaster.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// What an object hands down to its children during the walk.
struct WalkState {
    bool inCanvas = false;
    int sortingOrder = 0;
    float scaleFactor = 1;
    Rect parentRect{};
    Affine2 toScreen{};
    float alpha = 1;
    bool blocksRaycasts = true;
    bool underRaycaster = false;
};

// The components of one object the walk cares about, found in one pass.
struct ObjectParts {
    const Canvas* canvas = nullptr;
    const RectTransform* rect = nullptr;
    std::vector<const FadeGroup*> groups;
    std::vector<const Graphic*> graphics;
    bool raycaster = false;
};

void CollectParts(const GameObject& object, ObjectParts& parts) {
    for (const auto& component : object.Components()) {
        const Component* c = component.get();
        if (c->IsDestroying())
            continue;
        if (const auto* graphic = ComponentCast<Graphic>(c)) {
            parts.graphics.push_back(graphic);
        } else if (const auto* rect = ComponentCast<RectTransform>(c)) {
            if (parts.rect == nullptr)
                parts.rect = rect;
        } else if (const auto* group = ComponentCast<FadeGroup>(c)) {
            parts.groups.push_back(group);
        } else if (const auto* canvas = ComponentCast<Canvas>(c)) {
            if (parts.canvas == nullptr)
                parts.canvas = canvas;
        } else if (const auto* raycaster = ComponentCast<UIRaycaster>(c)) {
            parts.raycaster = parts.raycaster || raycaster->IsEnabled();
        }
    }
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

void ApplyFadeGroups(const std::vector<const FadeGroup*>& groups, WalkState& state) {
    const bool restart = std::any_of(groups.begin(), groups.end(),
                                     [](const FadeGroup* g) { return g->IgnoreParentGroups(); });
    if (restart) {
        state.alpha = 1;
        state.blocksRaycasts = true;
    }
    for (const FadeGroup* g : groups) {
        state.alpha *= g->Alpha();
        state.blocksRaycasts = state.blocksRaycasts && g->BlocksRaycasts();
    }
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
    ApplyFadeGroups(parts.groups, state);
    state.underRaycaster = state.underRaycaster || parts.raycaster;
    return true;
}

class Walker {
public:
    explicit Walker(std::vector<UIGraphicEntry>& out) : out_(out) {}

    void Visit(const GameObject& object, WalkState state) {
        if (!object.ActiveSelf() || object.IsDestroying())
            return;
        ObjectParts parts;
        CollectParts(object, parts);
        if (!Step(object, parts, state))
            return;
        const Rect rect = state.parentRect;
        if (state.inCanvas) {
            for (const Graphic* graphic : parts.graphics)
                out_.push_back(EntryOf(*graphic, object, rect, state));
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
    std::vector<const GameObject*> chain;
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent())
        chain.push_back(&t->GetGameObject());
    WalkState state;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        ObjectParts parts;
        CollectParts(**it, parts);
        if (!Step(**it, parts, state))
            return false;
    }
    if (!state.inCanvas)
        return false;
    out.rect = state.parentRect;
    out.toScreen = state.toScreen;
    out.scaleFactor = state.scaleFactor;
    return true;
}

namespace {

// Where a walk of the whole hierarchy would come upon a root canvas: the
// object and what its ancestors hand down to it.
struct CanvasEntry {
    const GameObject* object = nullptr;
    WalkState state;
};

// Only the subtrees of root canvases can hold anything drawn, so the walk
// starts at them (in hierarchy order) and leaves the rest of the scenes alone.
// A canvas whose ancestors hold a canvas is reached from there instead.
std::vector<CanvasEntry> RootCanvasEntries(World& world) {
    std::vector<CanvasEntry> entries;
    const GameObject* previous = nullptr;
    std::vector<const GameObject*> chain;
    for (const Canvas* canvas : world.Scenes().FindObjectsOfType<Canvas>(true)) {
        const GameObject& object = canvas->GetGameObject();
        if (&object == previous)
            continue;  // a second canvas on the same object
        previous = &object;
        chain.clear();
        for (const Transform* t = object.GetTransform().Parent(); t != nullptr; t = t->Parent())
            chain.push_back(&t->GetGameObject());
        CanvasEntry entry{&object, WalkState{}};
        bool reached = true;
        for (auto it = chain.rbegin(); it != chain.rend() && reached; ++it) {
            const GameObject& ancestor = **it;
            if (!ancestor.ActiveSelf() || ancestor.IsDestroying())
                reached = false;
            ObjectParts parts;
            CollectParts(ancestor, parts);
            if (parts.canvas != nullptr)
                reached = false;
            if (reached)
                Step(ancestor, parts, entry.state);
        }
        if (reached)
            entries.push_back(entry);
    }
    return entries;
}

}  // namespace

UISnapshot UISnapshot::Take(World& world) {
    UISnapshot snapshot;
    Walker walker(snapshot.entries_);
    for (const CanvasEntry& entry : RootCanvasEntries(world))
        walker.Visit(*entry.object, entry.state);
    std::stable_sort(snapshot.entries_.begin(), snapshot.entries_.end(),
                     [](const UIGraphicEntry& x, const UIGraphicEntry& y) {
                         return x.sortingOrder < y.sortingOrder;
                     });
    return snapshot;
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
