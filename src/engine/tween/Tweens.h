#pragma once
// The tween factories. Each answers a handle to a new tween of the current
// world (none, with an error line, when there is no world). Durations are in
// seconds; a duration of zero or less lands on the goal at the first advance.
// Tweens of a transform or a fade group are tied to it: they stop quietly when
// it is destroyed.

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace Engine {

class FadeGroup;
class Object;
class RectTransform;
class Transform;

enum class Axis : std::uint8_t { X, Y, Z };

enum class RotateMode : std::uint8_t {
    Fastest,  // along the shortest arc to the goal orientation
    Euler,    // each Euler angle in turn from its start to its goal: (0, 360, 0) spins once
};

enum class PathType : std::uint8_t {
    Linear,      // straight segments between the points
    CatmullRom,  // a smooth curve through the points
};

enum class PathMode : std::uint8_t {
    Full3D,     // the object may pitch to face along the path
    TopDown2D,  // the object only turns about the up axis
};

struct PathOptions {
    PathType type = PathType::Linear;
    PathMode mode = PathMode::Full3D;
    // Samples per segment of a curved path, for measuring its length so that
    // the object moves at an even speed.
    int resolution = 10;
    // Turn the object to face along the path as it moves.
    bool orientToPath = false;
    // The points are local positions (relative to the parent) instead of world ones.
    bool local = false;
};

namespace Tweens {

Tween MoveTo(Transform& transform, Vec3 goal, float duration);
Tween LocalMoveTo(Transform& transform, Vec3 goal, float duration);
// One coordinate only; the others stay free for other tweens or code.
Tween MoveAxisTo(Transform& transform, Axis axis, float goal, float duration);
Tween LocalMoveAxisTo(Transform& transform, Axis axis, float goal, float duration);

// UI objects are laid out by their rect, not by their transform's position:
// these move the rect's pivot relative to its parent rect's pivot (its local
// position in the parent). Only the X and Y axes exist there.
Tween RectLocalMoveTo(RectTransform& rect, Vec2 goal, float duration);
Tween RectLocalMoveAxisTo(RectTransform& rect, Axis axis, float goal, float duration);

// Goals are Euler degrees.
Tween RotateTo(Transform& transform, Vec3 goalEuler, float duration,
               RotateMode mode = RotateMode::Fastest);
Tween LocalRotateTo(Transform& transform, Vec3 goalEuler, float duration,
                    RotateMode mode = RotateMode::Fastest);
// Turns the transform's forward towards a world point (taken when the tween
// starts) along the shortest arc.
Tween LookAt(Transform& transform, Vec3 worldPoint, float duration, Vec3 up = Vec3::Up());

Tween ScaleTo(Transform& transform, Vec3 goal, float duration);
Tween ScaleTo(Transform& transform, float uniformGoal, float duration);

// Moves through `points` in order, starting from where the transform is when
// the tween starts, at an even speed along the path.
Tween MoveAlongPath(Transform& transform, std::vector<Vec3> points, float duration,
                    const PathOptions& options = {});

Tween FadeTo(FadeGroup& group, float alpha, float duration);

// Any value reached through a getter and a setter (a material colour, a
// volume, ...). Tie it to an object with SetTarget when the setter needs one.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float goal,
         float duration);
Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 goal, float duration);
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color goal,
         float duration);
// A colour tween tied to `owner` (the object that holds the colour).
Tween ColorTo(Object& owner, std::function<Color()> getter, std::function<void(Color)> setter,
              Color goal, float duration);

TweenSequence NewSequence();

// Kills the tweens tied to `target`, or to any component of it when it is a
// scene object; answers how many. Tweens inside sequences go with their
// sequence only.
std::size_t Kill(const Object& target, bool complete = false);
std::size_t KillAll(bool complete = false);
std::size_t ActiveCount();

// The easing of new tweens that set none; sequences play linearly.
void SetDefaultEase(Ease ease);
Ease DefaultEase();

}  // namespace Tweens
}  // namespace Engine
