/*
 * Turns a position in seconds, handed down by the tween manager, into values written to their
 * targets. GotoPosition settles the position, calls Render and then runs the callbacks. A plain
 * tween's Render maps the position to progress within one loop, eases it and hands it to Apply;
 * Startup reads the start values just before the first Apply. A sequence's Render instead turns
 * the step into passes over its own timeline and calls GotoPosition on its children, which may be
 * sequences themselves. A callback may kill the tween that is playing; the manager frees nothing
 * during an advance, so the code tests killed afterwards and stops there.
 */
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/tween_local.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {
namespace {

float Offset(float start, float by) {
    return start + by;
}
Vec3 Offset(Vec3 start, Vec3 by) {
    return start + by;
}
Color Offset(Color start, Color by) {
    return {start.r + by.r, start.g + by.g, start.b + by.b, start.a + by.a};
}

// Unclamped: back and elastic curves carry values past their goals.
float Mix(float a, float b, float t) {
    return LerpUnclamped(a, b, t);
}
Vec3 Mix(Vec3 a, Vec3 b, float t) {
    return Lerp(a, b, t);
}
Color Mix(Color a, Color b, float t) {
    return Lerp(a, b, t);
}

// glm's constructor takes w first, while Quat is filled x, y, z, w; mixing the two orders would
// still compile.
glm::quat ToGlm(Quat q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}

// Along the shorter arc, and past the goal when an easing overshoots.
Quat SlerpUnclamped(Quat a, Quat b, float t) {
    // For nearly equal rotations glm blends linearly, which leaves the result slightly off unit
    // length, hence the normalize. A t of 1.1 on a 90 degree turn gives 99 degrees.
    const glm::quat r = glm::normalize(glm::slerp(ToGlm(a), ToGlm(b), t));
    return {r.x, r.y, r.z, r.w};
}

template <class Fn>
void Invoke(const std::function<Fn>& callback) {
    // A copy: the callback may replace itself on the tween it belongs to.
    if (!callback)
        return;
    const auto call = callback;
    call();
}

}  // namespace

// ---- TweenNode

double TweenNode::TotalDuration() const {
    // Infinity keeps every finite position below the total, so such a tween never completes in
    // GotoPosition.
    if (LoopsForever())
        return std::numeric_limits<double>::infinity();
    return LoopDuration() * std::max(loops, 1);
}

void TweenNode::GotoPosition(TweenManager& manager, double newPosition) {
    const double total = TotalDuration();
    // A position within the slack of the end counts as the end, so rounding in the summed time
    // cannot leave a tween just short of completing.
    const double to = newPosition >= total - kTimelineSlack ? total : std::max(newPosition, 0.0);
    const double from = position;
    position = to;
    Render(manager, from, to);
    if (killed)
        return;
    Invoke(onUpdate);
    if (killed)
        return;
    if (LoopsForever() || to < total) {
        // Moving back off the end re-arms completion: a child rewound by a looping sequence runs
        // onComplete again on its next pass.
        completed = false;
        return;
    }
    if (completed)
        return;
    completed = true;
    Invoke(onComplete);
}

void TweenNode::Render(TweenManager& /*manager*/, double /*from*/, double to) {
    if (TargetGone())
        return;
    // Start values are taken at the first render, not when the tween is made, so they include
    // whatever moved the target during the delay.
    if (!startedUp) {
        startedUp = true;
        Startup();
    }
    Apply(EvaluateEase(ease, LoopProgress(to), overshoot));
}

// Splits a position into a loop number and the time inside that loop. A boundary belongs to the
// loop that ends there: with 2 second loops, position 4 gives loop 1 at 2, not loop 2 at 0, so a
// Restart tween shows its goal before it jumps back.
TweenNode::LoopPoint TweenNode::Split(double timelinePosition) const {
    const long long lastLoop = LoopsForever() ? 0 : std::max(loops, 1) - 1;
    const double d = LoopDuration();
    // Without length there is only the last loop, whose number still decides on which end a Yoyo
    // tween lands.
    if (d <= 0)
        return {lastLoop, 0};
    if (!LoopsForever() && timelinePosition >= TotalDuration())
        return {lastLoop, d};
    auto loop = static_cast<long long>(std::floor(timelinePosition / d));
    double local = timelinePosition - static_cast<double>(loop) * d;
    if (local <= kTimelineSlack && loop > 0) {
        --loop;
        local = d;
    }
    return {loop, std::clamp(local, 0.0, d)};
}

// Yoyo mirrors progress before easing, so the way back retraces the same curve: with 2 second
// loops, position 2.5 is loop 1 at 0.5, and 0.25 becomes 0.75.
float TweenNode::LoopProgress(double timelinePosition) const {
    const LoopPoint point = Split(timelinePosition);
    const double d = LoopDuration();
    double progress = d > 0 ? point.local / d : 1.0;
    if (loopType == LoopType::Yoyo && point.loop % 2 == 1)
        progress = 1.0 - progress;
    return static_cast<float>(progress);
}

// ---- SequenceNode

void SequenceNode::AddItem(SequenceItem item, double itemDuration) {
    const double start = std::max(item.start, 0.0);
    item.start = start;
    // Items stay sorted by start, which PlayForwards relies on to stop early; upper_bound puts an
    // item after those with the same start, so ties play in the order they were added.
    const auto at = std::upper_bound(items_.begin(), items_.end(), start,
                                     [](double s, const SequenceItem& i) { return s < i.start; });
    items_.insert(at, std::move(item));
    duration = static_cast<float>(std::max<double>(duration, start + itemDuration));
    lastPlacedStart = start;
}

void SequenceNode::Render(TweenManager& manager, double from, double to) {
    startedUp = true;
    const double d = LoopDuration();
    if (d <= 0) {
        // Everything sits at time zero and plays once.
        if (from < 0)
            Traverse(manager, -1, 0);
        return;
    }
    // A negative position means nothing has played yet. It is passed on as -1 rather than 0 so
    // that items at time zero still count as ahead.
    const bool fresh = from < 0;
    const LoopPoint a = fresh ? LoopPoint{0, 0} : Split(from);
    const LoopPoint b = Split(to);
    const double fromPlayed = fresh ? -1 : PlayedTime(a.loop, a.local);
    if (a.loop == b.loop) {
        Traverse(manager, fromPlayed, PlayedTime(b.loop, b.local));
        return;
    }
    if (b.loop > a.loop) {
        // The loop being left is played out first. With 2 second loops, a step from 1 to 9
        // finishes loop 0, then plays loops 3 and 4; callbacks in loops 1 and 2 are not called.
        Traverse(manager, fromPlayed, LoopEndTime(a.loop));
        // A step over many loops plays only the last two of them.
        for (long long loop = std::max(a.loop + 1, b.loop - 1); loop <= b.loop && !killed; ++loop) {
            const double target = loop == b.loop ? PlayedTime(loop, b.local) : LoopEndTime(loop);
            if (loopType == LoopType::Restart) {
                // Rewinding resets the children without calling the sequence's callbacks; the pass
                // from -1 then reaches the items at time zero again.
                Traverse(manager, d, 0);
                Traverse(manager, -1, target);
            } else {
                Traverse(manager, LoopStartTime(loop), target);
            }
        }
        return;
    }
    // Back across loops (a parent sequence rewinding this one).
    Traverse(manager, fromPlayed, LoopStartTime(a.loop));
    Traverse(manager, LoopEndTime(b.loop), PlayedTime(b.loop, b.local));
}

// Plays between two times of a single loop. The direction is chosen after easing, so an
// overshooting ease can play children backwards while time runs forwards.
void SequenceNode::Traverse(TweenManager& manager, double from, double to) {
    if (killed)
        return;
    const double easedFrom = from < 0 ? -1 : Eased(from);
    const double easedTo = Eased(to);
    if (easedTo >= easedFrom)
        PlayForwards(manager, easedFrom, easedTo);
    else
        PlayBackwards(manager, easedFrom, easedTo);
}

void SequenceNode::PlayForwards(TweenManager& manager, double from, double to) {
    for (std::size_t i = 0; i < items_.size() && !killed; ++i) {
        const SequenceItem& item = items_[i];
        const double reached = item.start - kTimelineSlack;
        if (reached > to)
            break;
        if (item.tween.IsNone()) {
            // Fires only when this step crosses the start time, so a callback at 1 runs once for
            // steps 0.5 to 1 and 1 to 1.5.
            if (reached > from)
                Invoke(item.callback);
            continue;
        }
        TweenNode* child = manager.Find(item.tween);
        if (child == nullptr)
            continue;
        const double span = child->TotalDuration();
        if (reached + span <= from)
            continue;  // finished on an earlier pass
        // The child gets time counted from its own start, held within its length: at 1.5, a child
        // starting at 1 goes to 0.5.
        child->GotoPosition(manager, std::clamp(to - item.start, 0.0, span));
    }
}

void SequenceNode::PlayBackwards(TweenManager& manager, double from, double to) {
    // Latest first, so that the earliest tween of a value leaves its start value.
    for (std::size_t i = items_.size(); i-- > 0 && !killed;) {
        const SequenceItem& item = items_[i];
        if (item.tween.IsNone() || item.start > from)
            continue;
        TweenNode* child = manager.Find(item.tween);
        // A child that never started has no start values to go back to.
        if (child == nullptr || !child->HasStarted())
            continue;
        const double span = child->TotalDuration();
        // Still over at the new time, so it keeps its end value.
        if (item.start + span < to)
            continue;
        child->GotoPosition(manager, std::clamp(to - item.start, 0.0, span));
    }
}

double SequenceNode::Eased(double played) const {
    const double d = LoopDuration();
    if (ease == Ease::Linear || d <= 0)
        return played;
    return d * EvaluateEase(ease, static_cast<float>(played / d), overshoot);
}

// Timeline time for a point in a loop; odd Yoyo loops run down, so with 2 second loops, 0.5 into
// loop 1 is 1.5.
double SequenceNode::PlayedTime(long long loop, double local) const {
    return loopType == LoopType::Yoyo && loop % 2 == 1 ? LoopDuration() - local : local;
}

double SequenceNode::LoopStartTime(long long loop) const {
    return PlayedTime(loop, 0);
}

double SequenceNode::LoopEndTime(long long loop) const {
    return PlayedTime(loop, LoopDuration());
}

// ---- Value tweens

template <class T>
void ValueNode<T>::Startup() {
    start_ = getter_();
    end_ = relative ? Offset(start_, goal_) : goal_;
}

template <class T>
void ValueNode<T>::Apply(float eased) {
    // The ends are set exactly: a finished tween leaves its goal, not a near miss.
    if (eased == 1.f)
        setter_(end_);
    else if (eased == 0.f)
        setter_(start_);
    else
        setter_(Mix(start_, end_, eased));
}

// The template bodies live here, so a new value type needs its own line below, with Offset and Mix
// overloads, or it will not link.
template class ValueNode<float>;
template class ValueNode<Vec3>;
template class ValueNode<Color>;

void RotationNode::Startup() {
    start_ = getter_();
    startEuler_ = start_.ToEuler();
    endEuler_ = relative ? startEuler_ + goalEuler_ : goalEuler_;
    end_ = Quat::FromEuler(endEuler_);
}

// For a goal three quarters of a turn away, Fastest goes a quarter turn the other way; the other
// modes blend the angles and make the whole turn.
void RotationNode::Apply(float eased) {
    if (eased == 1.f)
        setter_(end_);
    else if (eased == 0.f)
        setter_(start_);
    else if (mode_ == RotateMode::Fastest)
        setter_(SlerpUnclamped(start_, end_, eased));
    else
        setter_(Quat::FromEuler(Lerp(startEuler_, endEuler_, eased)));
}

// Called a few tweens before this one's turn; it only warms the cache and changes nothing.
void LookAtNode::PrefetchForAdvance() const {
    PrefetchObject(*this);
    if (!target.IsNone())
        PrefetchObject(*transform_);
}

void LookAtNode::Startup() {
    start_ = transform_->Rotation();
    // The direction is measured once, at the start; if the object moves later, the end rotation
    // does not follow.
    const Vec3 direction = point_ - transform_->Position();
    // Standing on the point: there is no direction to face, so stay as it is.
    end_ = direction.SqrMagnitude() < 1e-12f ? start_ : Quat::LookRotation(direction, up_);
}

void LookAtNode::Apply(float eased) {
    if (eased == 1.f)
        transform_->SetRotation(end_);
    else if (eased == 0.f)
        transform_->SetRotation(start_);
    else
        transform_->SetRotation(SlerpUnclamped(start_, end_, eased));
}

// ---- Paths

PathCurve::PathCurve(std::vector<Vec3> points, PathType type, int resolution)
    : points_(std::move(points)), type_(type) {
    // The sample at distance zero gives every later sample a predecessor to interpolate from.
    samples_.push_back({});
    if (points_.size() < 2)
        return;
    // Straight segments are measured exactly; curves by `resolution` chords each.
    const int steps = type_ == PathType::Linear ? 1 : std::max(resolution, 1);
    Vec3 previous = points_.front();
    float distance = 0;
    for (std::size_t segment = 0; segment + 1 < points_.size(); ++segment) {
        for (int k = 1; k <= steps; ++k) {
            const float u = static_cast<float>(k) / static_cast<float>(steps);
            const Vec3 point = SegmentPoint(segment, u);
            distance += Distance(previous, point);
            samples_.push_back({segment, u, distance});
            previous = point;
        }
    }
}

Vec3 PathCurve::SegmentPoint(std::size_t segment, float u) const {
    const Vec3 p1 = points_[segment];
    const Vec3 p2 = points_[segment + 1];
    if (type_ == PathType::Linear)
        return Lerp(p1, p2, u);
    // The ends are continued by mirroring their neighbours, so the curve
    // leaves the first point and reaches the last one without a kink.
    const std::size_t n = points_.size();
    // These make a uniform Catmull-Rom curve through p1 at u 0 and p2 at u 1. With just two
    // points, both mirrored neighbours lie on the line and the curve is straight.
    const Vec3 p0 = segment == 0 ? p1 * 2.f - p2 : points_[segment - 1];
    const Vec3 p3 = segment + 2 < n ? points_[segment + 2] : p2 * 2.f - p1;
    const float u2 = u * u;
    const float u3 = u2 * u;
    return (p1 * 2.f + (p2 - p0) * u + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * u2 +
            (p1 * 3.f - p0 - p2 * 3.f + p3) * u3) *
           0.5f;
}

// Finds the samples around a distance and interpolates u between them, so speed does not depend on
// how waypoints are spaced. On a straight path through 0, 10 and 30, distance 15 falls between
// samples 10 and 30, a quarter into the second segment.
Vec3 PathCurve::PointAtDistance(float distance) const {
    if (samples_.size() < 2)
        return points_.empty() ? Vec3{} : points_.front();
    const float d = Clamp(distance, 0.f, Length());
    const auto it =
        std::lower_bound(samples_.begin() + 1, samples_.end(), d,
                         [](const Sample& s, float value) { return s.distance < value; });
    const Sample& hi = it == samples_.end() ? samples_.back() : *it;
    const Sample& lo = *(&hi - 1);
    const float span = hi.distance - lo.distance;
    const float f = span > 0 ? (d - lo.distance) / span : 1.f;
    // The previous sample may close the segment before, where its u is 1; in this segment the same
    // point is u 0.
    const float u0 = lo.segment == hi.segment ? lo.u : 0.f;
    return SegmentPoint(hi.segment, u0 + (hi.u - u0) * f);
}

void PathNode::PrefetchForAdvance() const {
    PrefetchObject(*this);
    if (!target.IsNone())
        PrefetchObject(*transform_);
}

Vec3 PathNode::CurrentPosition() const {
    return options_.local ? transform_->LocalPosition() : transform_->Position();
}

void PathNode::SetPosition(Vec3 position) const {
    if (options_.local)
        transform_->SetLocalPosition(position);
    else
        transform_->SetPosition(position);
}

void PathNode::Startup() {
    const Vec3 start = CurrentPosition();
    std::vector<Vec3> points;
    points.reserve(waypoints_.size() + 1);
    points.push_back(start);
    // Relative waypoints are all offsets from the start, not from each other: from 5, offsets 1
    // and 3 give 6 and 8.
    for (const Vec3 p : waypoints_)
        points.push_back(relative ? start + p : p);
    curve_ = PathCurve(std::move(points), options_.type, options_.resolution);
}

void PathNode::Apply(float eased) {
    const float length = curve_.Length();
    // Unlike value tweens, a path has nothing beyond its ends, so an overshooting ease waits
    // there.
    const float distance = Clamp(eased * length, 0.f, length);
    SetPosition(eased == 1.f ? curve_.End() : curve_.PointAtDistance(distance));
    if (options_.orientToPath)
        Orient(distance);
}

void PathNode::Orient(float distance) const {
    const float length = curve_.Length();
    const float look = std::max(length * 0.01f, 1e-4f);
    if (length <= look)
        return;
    // Keeps the look-ahead on the path. With length 50 it looks 0.5 ahead, so at the end it
    // compares 49.5 with 50 and still finds a direction.
    const float from = Clamp(distance, 0.f, length - look);
    Vec3 direction = curve_.PointAtDistance(from + look) - curve_.PointAtDistance(from);
    if (options_.mode == PathMode::TopDown2D)
        direction.y = 0;
    // Coinciding points, or a vertical stretch once flattened, give no direction; the rotation
    // stays as it was.
    if (direction.SqrMagnitude() < 1e-12f)
        return;
    const Quat facing = Quat::LookRotation(direction);
    if (options_.local)
        transform_->SetLocalRotation(facing);
    else
        transform_->SetRotation(facing);
}

}  // namespace Engine
