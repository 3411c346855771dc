#pragma once
// The tween manager's records. Private to engine/tween: the public side is
// the handles of Tween.h and the factories of Tweens.h.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Prefetch.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"

#include <functional>
#include <vector>

namespace Engine {

class TweenManager;

// Timeline positions are sums of float frame times; this much slack keeps a
// run of frames from missing a point on the timeline by a rounding error.
constexpr double kTimelineSlack = 1e-6;

// One tween: its settings and where it stands on its timeline. The timeline
// of a tween runs from 0 to its duration times its loops; a top-level tween
// waits out its delay before it.
class TweenNode {
public:
    virtual ~TweenNode() = default;

    double LoopDuration() const { return duration > 0 ? duration : 0; }
    bool LoopsForever() const { return loops < 0; }
    // Infinite for a tween that loops for ever.
    double TotalDuration() const;
    // A target that is being destroyed counts as gone: like its hooks, its
    // tweens stop at once rather than at the end of the frame.
    bool TargetGone() const { return hasTarget && (target.IsNone() || target->IsDestroying()); }
    bool HasStarted() const { return position >= 0; }
    virtual bool IsSequence() const { return false; }
    // Takes a new goal point; false for a tween that has none.
    virtual bool TakeNewGoal(const Vec3& /*point*/) { return false; }
    // Asks for the rest of the node and for what its next advance reads of
    // its target (see Prefetch.h): the advance calls it a few tweens ahead.
    virtual void PrefetchForAdvance() const { PrefetchObject(*this); }
    // How much of the record a hint should fetch: the look-at and path
    // records, which a crowd's followers reach every step, give their whole
    // size; the others their common part.
    virtual std::size_t RecordBytes() const { return sizeof(TweenNode); }
    // Back to before its first advance: the delay, the start values and the
    // whole timeline come again.
    void Restart() {
        elapsed = 0;
        position = -1;
        startedUp = false;
        completed = false;
    }

    // Plays the timeline from where it stands to `newPosition` (clamped to
    // it): renders the values, runs what is passed, completes at the end.
    void GotoPosition(TweenManager& manager, double newPosition);

    // Settings (the update type is the manager's, by slot).
    Ease ease = Ease::OutQuad;
    float overshoot = kDefaultBackOvershoot;
    float duration = 0;
    float delay = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;
    bool hasTarget = false;
    Ref<Object> target;
    ObjectId targetOwner{};  // the scene object of a component target

    // State.
    TweenId self{};
    TweenId parent{};        // the sequence holding this tween; none at the top level
    double elapsed = 0;      // top level: seconds advanced, delay included
    double position = -1;    // timeline seconds last played to; -1 before the first
    bool startedUp = false;  // start values taken
    bool completed = false;
    bool killed = false;  // swept by the manager when it is not busy
    bool paused = false;

protected:
    // Takes the start values; runs once, at the first render.
    virtual void Startup() {}
    // Sets the value for an eased progress (0 at the start, 1 at the goal).
    virtual void Apply(float /*eased*/) {}
    // Renders the timeline between two positions; the default renders the
    // loop progress at `to`.
    virtual void Render(TweenManager& manager, double from, double to);

    // Loop index and seconds into that loop; the exact end of a loop counts
    // as that loop's end, not the next one's start.
    struct LoopPoint {
        long long loop = 0;
        double local = 0;
    };
    LoopPoint Split(double timelinePosition) const;
    // 0..1 along the loop's direction (a yoyo's odd loops run back).
    float LoopProgress(double timelinePosition) const;
};

// Records of a sequence's timeline: a tween or a callback at a start time.
struct SequenceItem {
    double start = 0;
    TweenId tween{};                 // none for a callback
    std::function<void()> callback;  // empty for a tween
};

class SequenceNode final : public TweenNode {
public:
    bool IsSequence() const override { return true; }
    // Keeps the items ordered by start time, later items after earlier ones
    // of the same time.
    void AddItem(SequenceItem item, double itemDuration);
    const std::vector<SequenceItem>& Items() const { return items_; }
    double lastPlacedStart = 0;

protected:
    void Render(TweenManager& manager, double from, double to) override;

private:
    // Plays one loop's stretch of the timeline between two played times;
    // forwards runs callbacks, backwards only rewinds values. `from` < 0
    // means from before the start.
    void Traverse(TweenManager& manager, double from, double to);
    void PlayForwards(TweenManager& manager, double from, double to);
    void PlayBackwards(TweenManager& manager, double from, double to);
    double Eased(double played) const;
    double PlayedTime(long long loop, double local) const;
    double LoopStartTime(long long loop) const;
    double LoopEndTime(long long loop) const;

    std::vector<SequenceItem> items_;
};

template <class T>
class ValueNode final : public TweenNode {
public:
    ValueNode(std::function<T()> getter, std::function<void(T)> setter, T goal)
        : getter_(std::move(getter)), setter_(std::move(setter)), goal_(goal) {}

protected:
    void Startup() override;
    void Apply(float eased) override;

private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T goal_;
    T start_{};
    T end_{};
};

class RotationNode final : public TweenNode {
public:
    RotationNode(std::function<Quat()> getter, std::function<void(Quat)> setter, Vec3 goalEuler,
                 RotateMode mode)
        : getter_(std::move(getter)),
          setter_(std::move(setter)),
          goalEuler_(goalEuler),
          mode_(mode) {}

protected:
    void Startup() override;
    void Apply(float eased) override;

private:
    std::function<Quat()> getter_;
    std::function<void(Quat)> setter_;
    Vec3 goalEuler_;
    RotateMode mode_;
    Quat start_{};
    Quat end_{};
    Vec3 startEuler_{};
    Vec3 endEuler_{};
};

class LookAtNode final : public TweenNode {
public:
    LookAtNode(Transform& transform, Vec3 point, Vec3 up)
        : transform_(&transform), point_(point), up_(up) {}
    bool TakeNewGoal(const Vec3& point) override {
        point_ = point;
        return true;
    }
    void PrefetchForAdvance() const override;
    std::size_t RecordBytes() const override { return sizeof(LookAtNode); }

protected:
    void Startup() override;
    void Apply(float eased) override;

private:
    Transform* transform_;  // used only while the target is alive
    Vec3 point_;
    Vec3 up_;
    Quat start_{};
    Quat end_{};
};

// A polyline or Catmull-Rom curve through points, measured so that a point
// can be found by its distance along the path.
class PathCurve {
public:
    PathCurve() = default;
    PathCurve(std::vector<Vec3> points, PathType type, int resolution);
    float Length() const { return samples_.empty() ? 0.f : samples_.back().distance; }
    Vec3 PointAtDistance(float distance) const;
    Vec3 End() const { return points_.empty() ? Vec3{} : points_.back(); }

private:
    Vec3 SegmentPoint(std::size_t segment, float u) const;
    struct Sample {
        std::size_t segment = 0;
        float u = 0;
        float distance = 0;
    };
    std::vector<Vec3> points_;
    PathType type_ = PathType::Linear;
    std::vector<Sample> samples_;
};

class PathNode final : public TweenNode {
public:
    PathNode(Transform& transform, std::vector<Vec3> points, const PathOptions& options)
        : transform_(&transform), waypoints_(std::move(points)), options_(options) {}
    void PrefetchForAdvance() const override;
    std::size_t RecordBytes() const override { return sizeof(PathNode); }

protected:
    void Startup() override;
    void Apply(float eased) override;

private:
    Vec3 CurrentPosition() const;
    void SetPosition(Vec3 position) const;
    void Orient(float distance) const;

    Transform* transform_;  // used only while the target is alive
    std::vector<Vec3> waypoints_;
    PathOptions options_;
    PathCurve curve_;
};

}  // namespace Engine
