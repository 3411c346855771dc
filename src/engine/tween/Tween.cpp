/*
 * Implements the tween handles, which hold an id and no pointer to the tween. Each call looks the
 * id up in the current TweenManager, so a handle whose tween is gone, or that is used when there
 * is no manager, does nothing or answers false, zero or empty. Setters return the handle for
 * chaining. Delay, loops, relative goal and update type are refused with a warning once the tween
 * has started or has a parent, while ease, target and callbacks are not held to that. The sequence
 * calls work out a start time and leave the placing of tweens to the manager's Adopt.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/tween_local.h"

namespace Engine {
namespace {

TweenNode* Resolve(TweenId id) {
    TweenManager* manager = TweenManager::FindCurrent();
    return manager != nullptr ? manager->Find(id) : nullptr;
}

// Timing may change only while nothing depends on it yet.
TweenNode* ResolveUnstarted(TweenId id, const char* setting) {
    // A tween that is gone is passed over silently; the warning is only for one that exists but
    // may no longer change.
    TweenNode* node = Resolve(id);
    if (node == nullptr)
        return nullptr;
    if (node->HasStarted() || node->elapsed > 0 || !node->parent.IsNone()) {
        Log::Warning(std::string("The ") + setting +
                     " of a tween cannot change once it has started or sits in a sequence.");
        return nullptr;
    }
    return node;
}

// The id of a plain tween gives null here, so sequence calls on it have no effect.
SequenceNode* ResolveSequence(TweenId id) {
    return dynamic_cast<SequenceNode*>(Resolve(id));
}

}  // namespace

bool Tween::Reaim(const Vec3& worldPoint) const {
    TweenManager* manager = TweenManager::FindCurrent();
    TweenNode* node = manager != nullptr ? manager->Find(id_) : nullptr;
    // TakeNewGoal comes last, so a tween that has a parent, or a call made while the manager is
    // advancing, is turned down before the node is offered the new goal.
    if (node == nullptr || !node->parent.IsNone() || manager->Advancing() ||
        !node->TakeNewGoal(worldPoint))
        return false;
    node->Restart();
    return true;
}

// The view points into the node itself and owns nothing, so it must not be kept beyond the tween's
// life.
std::span<const std::byte> Tween::Memory() const {
    const TweenNode* node = Resolve(id_);
    if (node == nullptr)
        return {};
    return {reinterpret_cast<const std::byte*>(node), node->RecordBytes()};
}

bool Tween::IsActive() const {
    return Resolve(id_) != nullptr;
}

// Looks only at the pause flag: a tween that has yet to start also answers true.
bool Tween::IsPlaying() const {
    const TweenNode* node = Resolve(id_);
    return node != nullptr && !node->paused;
}

// Also puts the overshoot back to the default, dropping one set by an earlier call.
Tween Tween::SetEase(Ease ease) const {
    return SetEase(ease, kDefaultBackOvershoot);
}

Tween Tween::SetEase(Ease ease, float overshoot) const {
    if (TweenNode* node = Resolve(id_)) {
        node->ease = ease;
        node->overshoot = overshoot;
    }
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    // Negative and NaN delays both become 0.
    if (TweenNode* node = ResolveUnstarted(id_, "delay"))
        node->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween Tween::SetLoops(int count, LoopType type) const {
    if (TweenNode* node = ResolveUnstarted(id_, "loops")) {
        // Negative counts are all stored as -1 and zero becomes one loop: -5 gives -1, 0 gives 1,
        // 3 stays 3.
        node->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
        node->loopType = type;
    }
    return *this;
}

Tween Tween::SetRelative(bool relative) const {
    if (TweenNode* node = ResolveUnstarted(id_, "relative goal"))
        node->relative = relative;
    return *this;
}

Tween Tween::SetUpdate(UpdateType type) const {
    // Goes through the manager instead of writing to the node; the manager cannot be null here,
    // because the id was just resolved through it.
    if (ResolveUnstarted(id_, "update type") != nullptr)
        TweenManager::FindCurrent()->SetUpdateType(id_, type);
    return *this;
}

Tween Tween::SetTarget(Object& target) const {
    if (TweenNode* node = Resolve(id_)) {
        node->hasTarget = true;
        node->target = Ref<Object>(&target);
        const auto* component = dynamic_cast<const Component*>(&target);
        // For a component the owner is its game object, so tweens on an object and on its
        // components share one owner id.
        node->targetOwner = component != nullptr ? component->GetGameObject().Id() : target.Id();
    }
    return *this;
}

// A tween holds one such callback: a second call replaces the first, and an empty function clears
// it.
Tween Tween::OnComplete(std::function<void()> callback) const {
    if (TweenNode* node = Resolve(id_))
        node->onComplete = std::move(callback);
    return *this;
}

Tween Tween::OnUpdate(std::function<void()> callback) const {
    if (TweenNode* node = Resolve(id_))
        node->onUpdate = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) const {
    if (TweenManager* manager = TweenManager::FindCurrent())
        manager->Kill(id_, complete);
}

void Tween::Complete() const {
    if (TweenManager* manager = TweenManager::FindCurrent())
        manager->Complete(id_);
}

void Tween::Pause() const {
    if (TweenNode* node = Resolve(id_))
        node->paused = true;
}

void Tween::Play() const {
    if (TweenNode* node = Resolve(id_))
        node->paused = false;
}

float Tween::Duration() const {
    const TweenNode* node = Resolve(id_);
    return node != nullptr ? static_cast<float>(node->LoopDuration()) : 0.f;
}

// Zero can mean either not started or gone; IsActive tells the two apart.
float Tween::Elapsed() const {
    const TweenNode* node = Resolve(id_);
    return node != nullptr && node->HasStarted() ? static_cast<float>(node->position) : 0.f;
}

TweenSequence TweenSequence::Append(Tween tween) const {
    if (const SequenceNode* sequence = ResolveSequence(Id()))
        TweenManager::FindCurrent()->Adopt(Id(), tween.Id(), sequence->duration);
    return *this;
}

// Starts the tween together with the one placed last, not at the sequence's end: with
// lastPlacedStart at 1 and a duration of 3, it goes in at 1.
TweenSequence TweenSequence::Join(Tween tween) const {
    if (const SequenceNode* sequence = ResolveSequence(Id()))
        TweenManager::FindCurrent()->Adopt(Id(), tween.Id(), sequence->lastPlacedStart);
    return *this;
}

TweenSequence TweenSequence::Insert(float atTime, Tween tween) const {
    if (ResolveSequence(Id()) != nullptr)
        TweenManager::FindCurrent()->Adopt(Id(), tween.Id(), atTime);
    return *this;
}

// Only the duration grows: from 2, an interval of 0.5 makes the next Append start at 2.5, while
// Join still lines up with the last placed start. Zero or negative seconds are ignored.
TweenSequence TweenSequence::AppendInterval(float seconds) const {
    if (SequenceNode* sequence = ResolveSequence(Id())) {
        if (sequence->HasStarted() || sequence->elapsed > 0)
            Log::Warning("A sequence that has started cannot grow.");
        else if (seconds > 0)
            sequence->duration += seconds;
    }
    return *this;
}

// The check for a started sequence is left to InsertCallback.
TweenSequence TweenSequence::AppendCallback(std::function<void()> callback) const {
    if (const SequenceNode* sequence = ResolveSequence(Id()))
        return InsertCallback(sequence->duration, std::move(callback));
    return *this;
}

TweenSequence TweenSequence::InsertCallback(float atTime, std::function<void()> callback) const {
    SequenceNode* sequence = ResolveSequence(Id());
    // An empty callback is dropped here, without a warning, so the sequence never gets one to
    // call.
    if (sequence == nullptr || !callback)
        return *this;
    if (sequence->HasStarted() || sequence->elapsed > 0) {
        Log::Warning("A sequence that has started cannot take more callbacks.");
        return *this;
    }
    sequence->AddItem({atTime, {}, std::move(callback)}, 0);
    return *this;
}

}  // namespace Engine
