#pragma once
// Tweens: values that move from where they are to a goal over a time, on an
// easing curve. A tween is reached through a small value handle; a handle to a
// tween that has finished or been killed reads as inactive and every call on
// it does nothing, so handles may be kept freely.
//
// Tweens start on the next advance of the world's tween manager after they are
// made, take their start values then (after any delay), and by default go away
// when they complete. The factories are in engine/tween/Tweens.h.

#include "engine/tween/Ease.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace Engine {

class Object;
struct Vec3;

// A small value id: a slot of the tween manager and the generation the slot
// had when the tween took it. Zero means none.
struct TweenId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    constexpr bool IsNone() const { return generation == 0; }
    friend constexpr bool operator==(TweenId a, TweenId b) = default;
};

enum class LoopType : std::uint8_t {
    Restart,  // every loop runs from the start to the end
    Yoyo,     // every other loop runs back from the end to the start
};

enum class UpdateType : std::uint8_t {
    Frame,    // advanced by game time after the every-frame hooks
    Physics,  // advanced by the fixed step after each physics step's hooks
};

class Tween {
public:
    constexpr Tween() = default;
    constexpr explicit Tween(TweenId id) : id_(id) {}

    TweenId Id() const { return id_; }
    bool IsNone() const { return id_.IsNone(); }
    // Neither completed (and removed) nor killed.
    bool IsActive() const;
    // Active and not paused (a tween waiting out its delay is playing).
    bool IsPlaying() const;

    // Setters answer the same handle so that calls chain. Timing settings
    // (delay, loops, update type) are refused once the tween has started or
    // sits in a sequence.
    Tween SetEase(Ease ease) const;
    Tween SetEase(Ease ease, float overshoot) const;
    Tween SetDelay(float seconds) const;
    // `count` -1 loops for ever; a tween that loops for ever never completes.
    Tween SetLoops(int count, LoopType type = LoopType::Restart) const;
    // The goal is an offset from the start value rather than a value.
    Tween SetRelative(bool relative = true) const;
    Tween SetUpdate(UpdateType type) const;
    // Ties the tween to an object: once it is destroyed the tween stops
    // quietly, and killing the object's tweens includes this one.
    Tween SetTarget(Object& target) const;
    Tween OnComplete(std::function<void()> callback) const;
    // After every advance that moved the tween.
    Tween OnUpdate(std::function<void()> callback) const;

    // Stops the tween. With `complete` it first jumps to its end: the values
    // land on their goals and the completion callbacks run. A tween inside a
    // sequence is killed with its sequence, not on its own.
    void Kill(bool complete = false) const;
    // Jumps to the end and completes (the end of the current loop for a tween
    // that loops for ever).
    void Complete() const;
    void Pause() const;
    void Play() const;
    // Starts a look-at tween over towards a new point, as a new tween made
    // now would: it takes its start rotation again at its next advance and
    // plays its whole duration, keeping its settings and callbacks. Cheaper
    // than killing it and making another when the goal changes every step.
    // False, with nothing changed, for any other tween, an inactive one, one
    // inside a sequence, and while the tweens are advancing.
    bool Reaim(const Vec3& worldPoint) const;
    // Where the tween's record lies, for asking for it ahead of a call that
    // reads it (see engine/core/Prefetch.h); empty for an inactive tween.
    std::span<const std::byte> Memory() const;

    // Seconds of one loop, without the delay.
    float Duration() const;
    // Seconds played since the start, without the delay.
    float Elapsed() const;

    friend constexpr bool operator==(Tween a, Tween b) = default;

private:
    TweenId id_{};
};

// A timeline of tweens and callbacks that plays as one tween. Build it before
// it starts (in the frame it is made); a started sequence is locked.
class TweenSequence : public Tween {
public:
    constexpr TweenSequence() = default;
    constexpr explicit TweenSequence(TweenId id) : Tween(id) {}

    // At the current end of the timeline.
    TweenSequence Append(Tween tween) const;
    // At the start time of the tween or callback placed last.
    TweenSequence Join(Tween tween) const;
    // At `atTime` seconds from the start; the timeline grows to hold it.
    TweenSequence Insert(float atTime, Tween tween) const;
    TweenSequence AppendInterval(float seconds) const;
    TweenSequence AppendCallback(std::function<void()> callback) const;
    TweenSequence InsertCallback(float atTime, std::function<void()> callback) const;
};

}  // namespace Engine
