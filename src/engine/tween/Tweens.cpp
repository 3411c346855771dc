/*
 * Turns requests such as "move this there" into tween nodes run by the current world's manager,
 * and gives back handles to them. The factories for plain values wrap reading and writing the
 * value in two closures and go through AddValue; rotation, look-at, path and sequence build their
 * own node. Both routes meet in AddTween, which finds the world, fills in duration and ease,
 * registers the node and ties it to its target. The closures and nodes hold raw pointers, so that
 * tie is what keeps them from being used once the target is gone.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Log.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/tween_local.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"

#include <memory>

namespace Engine {
namespace {

// Copied into a node when it is made, so a change reaches later tweens only. It is one value for
// the whole process, not one per world.
Ease g_defaultEase = Ease::OutQuad;

Tween AddTween(std::unique_ptr<TweenNode> node, float duration, Object* target, Ease ease) {
    World* world = World::Find();
    // Without a world the node is freed on return and the caller gets an empty handle.
    if (world == nullptr) {
        Log::Error("A tween was asked for with no world to run it; it is ignored.");
        return {};
    }
    TweenManager* manager = &TweenManager::GetOrCreate(*world);
    node->duration = duration > 0 ? duration : 0;  // also refuses not-a-number
    node->ease = ease;
    // Add takes the node over and leaves the local pointer empty, so duration and ease have to be
    // set before this line.
    const Tween tween(manager->Add(std::move(node)));
    if (target != nullptr)
        tween.SetTarget(*target);
    return tween;
}

// Only the goal is fixed here; the node reads its start value through the getter at its first
// render. Callers spell out T because it can't be deduced from a lambda passed as a std::function.
template <class T>
Tween AddValue(std::function<T()> getter, std::function<void(T)> setter, T goal, float duration,
               Object* target) {
    // Calling an empty std::function throws, and that would happen later, inside the manager's
    // advance. Checking here refuses it at the call that caused it.
    if (!getter || !setter) {
        Log::Warning("A value tween needs both a getter and a setter; it is ignored.");
        return {};
    }
    return AddTween(std::make_unique<ValueNode<T>>(std::move(getter), std::move(setter), goal),
                    duration, target, g_defaultEase);
}

// Gives a reference into `v`, so a caller can assign through it; it lasts only as long as `v`
// does. Any axis other than X or Y means z.
float& Coordinate(Vec3& v, Axis axis) {
    switch (axis) {
        case Axis::X:
            return v.x;
        case Axis::Y:
            return v.y;
        default:
            return v.z;
    }
}

// Taking `v` by value lets callers pass a temporary such as the result of Position(), which the
// reference parameter of Coordinate would not accept.
float CoordinateOf(Vec3 v, Axis axis) {
    return Coordinate(v, axis);
}

}  // namespace

namespace Tweens {

Tween MoveTo(Transform& transform, Vec3 goal, float duration) {
    // The closures outlive this call, so they copy a pointer. The same pointer goes in as the
    // target, which ends the tween with the transform.
    Transform* t = &transform;
    return AddValue<Vec3>([t] { return t->Position(); }, [t](Vec3 p) { t->SetPosition(p); }, goal,
                          duration, t);
}

Tween LocalMoveTo(Transform& transform, Vec3 goal, float duration) {
    Transform* t = &transform;
    return AddValue<Vec3>([t] { return t->LocalPosition(); },
                          [t](Vec3 p) { t->SetLocalPosition(p); }, goal, duration, t);
}

Tween MoveAxisTo(Transform& transform, Axis axis, float goal, float duration) {
    Transform* t = &transform;
    return AddValue<float>([t, axis] { return CoordinateOf(t->Position(), axis); },
                           [t, axis](float value) {
                               // The whole position is read afresh at each step and one coordinate
                               // replaced: at (1, 2, 3), a value of 5 along X writes (5, 2, 3). A
                               // position kept from the start would undo what other tweens do to y
                               // and z.
                               Vec3 p = t->Position();
                               Coordinate(p, axis) = value;
                               t->SetPosition(p);
                           },
                           goal, duration, t);
}

Tween LocalMoveAxisTo(Transform& transform, Axis axis, float goal, float duration) {
    Transform* t = &transform;
    return AddValue<float>([t, axis] { return CoordinateOf(t->LocalPosition(), axis); },
                           [t, axis](float value) {
                               // Same fresh read as in MoveAxisTo, but in the parent's space.
                               Vec3 p = t->LocalPosition();
                               Coordinate(p, axis) = value;
                               t->SetLocalPosition(p);
                           },
                           goal, duration, t);
}

Tween RectLocalMoveTo(RectTransform& rect, Vec2 goal, float duration) {
    RectTransform* r = &rect;
    // The 2D position travels as a Vec3 with z at 0 in both start and goal; the setter drops z
    // again.
    return AddValue<Vec3>(
        [r] {
            const Vec2 p = r->LocalPositionInParent();
            return Vec3{p.x, p.y, 0};
        },
        [r](Vec3 p) {
            r->SetLocalPositionInParent({p.x, p.y});
        },
        Vec3{goal.x, goal.y, 0}, duration, r);
}

Tween RectLocalMoveAxisTo(RectTransform& rect, Axis axis, float goal, float duration) {
    // Must come before `alongX`, which only tells X from the rest: a Z let through would move the
    // rect along Y.
    if (axis == Axis::Z) {
        Log::Warning("A rect has no depth to move along; the tween is ignored.");
        return {};
    }
    RectTransform* r = &rect;
    const bool alongX = axis == Axis::X;
    return AddValue<float>(
        [r, alongX] {
            const Vec2 p = r->LocalPositionInParent();
            return alongX ? p.x : p.y;
        },
        [r, alongX](float value) {
            Vec2 p = r->LocalPositionInParent();
            (alongX ? p.x : p.y) = value;
            r->SetLocalPositionInParent(p);
        },
        goal, duration, r);
}

Tween RotateTo(Transform& transform, Vec3 goalEuler, float duration, RotateMode mode) {
    Transform* t = &transform;
    // The goal stays in Euler degrees together with the mode, because as an orientation (0, 360,
    // 0) equals no turn at all and the full spin would be lost.
    return AddTween(
        std::make_unique<RotationNode>([t] { return t->Rotation(); },
                                       [t](Quat q) { t->SetRotation(q); }, goalEuler, mode),
        duration, t, g_defaultEase);
}

Tween LocalRotateTo(Transform& transform, Vec3 goalEuler, float duration, RotateMode mode) {
    Transform* t = &transform;
    return AddTween(
        std::make_unique<RotationNode>([t] { return t->LocalRotation(); },
                                       [t](Quat q) { t->SetLocalRotation(q); }, goalEuler, mode),
        duration, t, g_defaultEase);
}

Tween LookAt(Transform& transform, Vec3 worldPoint, float duration, Vec3 up) {
    // The node works on the transform directly instead of through closures. Its pointer is good
    // only while the target lives, so the target has to be this same transform.
    return AddTween(std::make_unique<LookAtNode>(transform, worldPoint, up), duration, &transform,
                    g_defaultEase);
}

Tween ScaleTo(Transform& transform, Vec3 goal, float duration) {
    Transform* t = &transform;
    return AddValue<Vec3>([t] { return t->LocalScale(); }, [t](Vec3 s) { t->SetLocalScale(s); },
                          goal, duration, t);
}

Tween ScaleTo(Transform& transform, float uniformGoal, float duration) {
    // A goal of 2 becomes (2, 2, 2); a scale that starts uneven ends even.
    return ScaleTo(transform, Vec3{uniformGoal, uniformGoal, uniformGoal}, duration);
}

Tween MoveAlongPath(Transform& transform, std::vector<Vec3> points, float duration,
                    const PathOptions& options) {
    // The node keeps its own copy of the options, so a temporary or the default argument may be
    // passed.
    return AddTween(std::make_unique<PathNode>(transform, std::move(points), options), duration,
                    &transform, g_defaultEase);
}

Tween FadeTo(FadeGroup& group, float alpha, float duration) {
    FadeGroup* g = &group;
    return AddValue<float>([g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha,
                           duration, g);
}

Tween To(std::function<float()> getter, std::function<void(float)> setter, float goal,
         float duration) {
    // No target is set, so nothing ends this tween when an object dies. Whatever the closures
    // capture must outlive it, unless the caller ties it with SetTarget.
    return AddValue<float>(std::move(getter), std::move(setter), goal, duration, nullptr);
}

Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 goal,
         float duration) {
    return AddValue<Vec3>(std::move(getter), std::move(setter), goal, duration, nullptr);
}

Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color goal,
         float duration) {
    return AddValue<Color>(std::move(getter), std::move(setter), goal, duration, nullptr);
}

Tween ColorTo(Object& owner, std::function<Color()> getter, std::function<void(Color)> setter,
              Color goal, float duration) {
    // The owner serves only as the target; the colour is still reached through the two closures.
    return AddValue<Color>(std::move(getter), std::move(setter), goal, duration, &owner);
}

// Passing Linear outright keeps SetDefaultEase from reaching sequences. The handle is rebuilt from
// the id alone, so with no world it carries the id of an empty handle.
TweenSequence NewSequence() {
    // A sequence's own time runs straight; its tweens bring their own easing.
    return TweenSequence(AddTween(std::make_unique<SequenceNode>(), 0, nullptr, Ease::Linear).Id());
}

std::size_t Kill(const Object& target, bool complete) {
    // A missing manager means there is nothing to kill, hence 0. Unlike AddTween, this does not
    // ask for one to be created.
    TweenManager* manager = TweenManager::FindCurrent();
    return manager != nullptr ? manager->KillTargets(target, complete) : 0;
}

std::size_t KillAll(bool complete) {
    TweenManager* manager = TweenManager::FindCurrent();
    return manager != nullptr ? manager->KillAll(complete) : 0;
}

std::size_t ActiveCount() {
    const TweenManager* manager = TweenManager::FindCurrent();
    return manager != nullptr ? manager->ActiveCount() : 0;
}

void SetDefaultEase(Ease ease) {
    g_defaultEase = ease;
}

Ease DefaultEase() {
    return g_defaultEase;
}

}  // namespace Tweens
}  // namespace Engine
