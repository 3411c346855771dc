/*
 * Plays named states on one layer and fades from one into the next. A request by name is resolved
 * to an index into the controller's state list; Enter then makes that state current, and a
 * cross-fade first copies the old playback into the previous slot. Advance moves both playbacks by
 * the same scaled time and empties the previous slot once the fade is over, which is also what
 * ends the transition. Both slots hold bare indices, so the controller may only be replaced
 * through SetController, which resets them.
 */
#include "engine/animation/Animator.h"

#include "engine/core/Log.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Used both when a document gives no length and when AddState rejects the given one.
constexpr float kDefaultStateLength = 1.f;

// CurrentStateName returns a reference, so the empty answer needs a string that outlives the call.
const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}

}  // namespace

// ---------------------------------------------------------------------------
// AnimatorController

int AnimatorController::FindStateIndex(std::string_view stateName) const {
    // The match is exact, case included. An empty name finds nothing because AddState refuses
    // unnamed states, and DefaultStateIndex relies on that.
    for (std::size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].name == stateName)
            return static_cast<int>(i);
    }
    return -1;
}

const AnimatorState* AnimatorController::FindState(std::string_view stateName) const {
    const int index = FindStateIndex(stateName);
    // The pointer goes into the state vector, so a later AddState may leave it dangling.
    return index < 0 ? nullptr : &states_[static_cast<std::size_t>(index)];
}

bool AnimatorController::AddState(AnimatorState state) {
    if (state.name.empty()) {
        Log::Warning(
            fmt::format("Animator controller '{}': a state without a name is skipped.", name_));
        return false;
    }
    // Lookups stop at the first match, so a second state of the same name could never be reached
    // by name.
    if (FindStateIndex(state.name) >= 0) {
        Log::Warning(
            fmt::format("Animator controller '{}': state '{}' is defined twice; the first is kept.",
                        name_, state.name));
        return false;
    }
    // A clip of no length would make every normalised time infinite.
    if (!std::isfinite(state.length) || state.length <= 0) {
        Log::Warning(
            fmt::format("Animator controller '{}': state '{}' has length {}; {} s is used.", name_,
                        state.name, state.length, kDefaultStateLength));
        // NormalizedTimeOf divides by this length without a check of its own, so it must be
        // positive and finite before it is stored.
        state.length = kDefaultStateLength;
    }
    states_.push_back(std::move(state));
    return true;
}

int AnimatorController::DefaultStateIndex() const {
    if (states_.empty())
        return -1;
    // An unset default and one that names no state both give -1 here and fall back to index 0.
    const int named = FindStateIndex(defaultState_);
    return named >= 0 ? named : 0;
}

void AnimatorController::SetDefaultState(std::string stateName) {
    // Only the states added so far are checked, so add them before calling this. The name is kept
    // even when unknown.
    if (!stateName.empty() && FindStateIndex(stateName) < 0) {
        Log::Warning(fmt::format(
            "Animator controller '{}' has no default state '{}'; the first state is used.", name_,
            stateName));
    }
    defaultState_ = std::move(stateName);
}

// ---------------------------------------------------------------------------
// Animator

void Animator::SetController(AnimatorController controller) {
    controller_ = std::move(controller);
    // A name missing from the old controller deserves a new warning if the new one lacks it too.
    // The layer flag stays, since layers do not depend on the controller.
    reportedNames_.clear();
    // These indices belong to the old state list and could lie past the end of the new one.
    previous_ = {};
    current_ = {};
    transitionElapsed_ = 0;
    transitionDuration_ = 0;
    const int first = controller_.DefaultStateIndex();
    if (first >= 0)
        Enter(first, 0);
}

bool Animator::HasState(std::string_view stateName) const {
    return controller_.FindStateIndex(stateName) >= 0;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!IsBaseLayer(layer, "Play"))
        return;
    const int index = ResolveState(stateName, "Play");
    if (index < 0)
        return;
    // Cleared before the early return below, so Play ends a running cross-fade even when the state
    // keeps its time.
    previous_ = {};
    // NaN is unequal to everything, so it needs its own test; it is treated like kKeepTime.
    const bool keep = normalizedTime == kKeepTime || std::isnan(normalizedTime);
    if (keep && index == current_.index)
        return;
    // Passes become seconds here: 0.5 in a state of 0.8 s starts 0.4 s in.
    const double start = keep ? 0.0 : static_cast<double>(normalizedTime) * StateLength(index);
    Enter(index, start);
}

void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
    if (!IsBaseLayer(layer, "CrossFade"))
        return;
    const int index = ResolveState(stateName, "CrossFade");
    if (index < 0)
        return;
    // The transition is measured in passes of the state it leaves.
    const float seconds =
        current_.index < 0 ? 0.f : normalizedTransitionDuration * StateLength(current_.index);
    // A transition of 0.25 out of a 0.8 s state lasts 0.2 s. With no current state there is no
    // length to look up; the 0 chosen above makes StartCrossFade enter the target at once.
    StartCrossFade(index, seconds, normalizedTimeOffset);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float transitionSeconds, int layer,
                                    float normalizedTimeOffset) {
    if (!IsBaseLayer(layer, "CrossFadeInFixedTime"))
        return;
    const int index = ResolveState(stateName, "CrossFadeInFixedTime");
    if (index < 0)
        return;
    StartCrossFade(index, transitionSeconds, normalizedTimeOffset);
}

void Animator::SetSpeed(float speed) {
    // The speed multiplies every delta, so one NaN or infinity would spoil the stored times for
    // good. Negative speeds pass and run the clips backwards.
    if (!std::isfinite(speed)) {
        Log::Warning(fmt::format("Animator on '{}': speed {} is not a number; it stays {}.", Name(),
                                 speed, speed_));
        return;
    }
    speed_ = speed;
}

const std::string& Animator::CurrentStateName() const {
    const AnimatorState* state = CurrentState();
    return state ? state->name : EmptyName();
}

const AnimatorState* Animator::CurrentState() const {
    if (current_.index < 0)
        return nullptr;
    return &controller_.States()[static_cast<std::size_t>(current_.index)];
}

float Animator::NormalizedTime() const {
    return NormalizedTimeOf(current_);
}

const AnimatorState* Animator::PreviousState() const {
    if (previous_.index < 0)
        return nullptr;
    return &controller_.States()[static_cast<std::size_t>(previous_.index)];
}

float Animator::PreviousNormalizedTime() const {
    return NormalizedTimeOf(previous_);
}

float Animator::TransitionWeight() const {
    // Weight 1 means the current state alone, which is also the right answer when there is no
    // duration to divide by.
    if (!IsInTransition() || transitionDuration_ <= 0)
        return 1.f;
    return Clamp01(static_cast<float>(transitionElapsed_ / transitionDuration_));
}

void Animator::Advance(float seconds) {
    const double delta = static_cast<double>(seconds) * speed_;
    AdvancePlayback(current_, delta);
    if (!IsInTransition())
        return;
    AdvancePlayback(previous_, delta);
    // A cross-fade always moves towards its end, whichever way the clips run.
    transitionElapsed_ += std::abs(delta);
    // At speed 2 a 0.2 s fade ends after 0.1 s of game time; at speed 0 it stands still with the
    // clips.
    if (transitionElapsed_ >= transitionDuration_)
        previous_ = {};
}

void Animator::OnFrameUpdate() {
    Advance(World::Get().GetTime().deltaTime);
}

void Animator::ReadFields(const DocumentNode& fields) {
    // The controller is filled aside and handed over whole at the end, so playback never sees a
    // half-read state list.
    AnimatorController controller(fields.GetString("controller", GetGameObject().Name()));
    const DocumentNode states = fields["states"];
    for (std::size_t i = 0; i < states.Size(); ++i) {
        const DocumentNode entry = states.At(i);
        AnimatorState state;
        // An entry may be a bare string, which is then the state's name.
        state.name = entry.IsString() ? entry.AsString() : entry.GetString("name");
        state.length = entry.GetFloat("length", kDefaultStateLength);
        state.loop = entry.GetBool("loop", true);
        controller.AddState(std::move(state));
    }
    if (controller.States().empty()) {
        Log::Warning(fmt::format("Animator on '{}': controller '{}' has no states.",
                                 GetGameObject().Name(), controller.Name()));
    }
    // This has to follow the loop, which adds the states the name is checked against, and precede
    // SetController, which enters the default state.
    if (fields.Has("defaultState"))
        controller.SetDefaultState(fields.GetString("defaultState"));
    SetController(std::move(controller));
    SetSpeed(fields.GetFloat("speed", speed_));
}

void Animator::Enter(int stateIndex, double startSeconds) {
    current_ = {stateIndex, 0};
    // Going through AdvancePlayback applies the usual limits to the start: 2 s into a single-pass
    // state of 0.8 s becomes 0.8, and a negative start becomes 0.
    AdvancePlayback(current_, startSeconds);
}

void Animator::StartCrossFade(int stateIndex, float transitionSeconds, float normalizedTimeOffset) {
    // Without this, a caller repeating its request each frame would restart the fade every time.
    // Asking for the state being faded out is not caught and starts a fade back to it.
    if (stateIndex == current_.index)
        return;
    const double start =
        static_cast<double>(std::isfinite(normalizedTimeOffset) ? normalizedTimeOffset : 0.f) *
        StateLength(stateIndex);
    // With nothing to fade from, or no usable duration, the change is a plain jump.
    if (current_.index < 0 || !std::isfinite(transitionSeconds) || transitionSeconds <= 0) {
        previous_ = {};
        Enter(stateIndex, start);
        return;
    }
    // An interrupted cross-fade starts again from the state it was heading for.
    previous_ = current_;
    // Enter overwrites current_, so the copy into previous_ has to come first.
    Enter(stateIndex, start);
    transitionDuration_ = transitionSeconds;
    transitionElapsed_ = 0;
}

// All operations share one set of reported names, so the warning mentions only the operation that
// asked first.
int Animator::ResolveState(std::string_view stateName, std::string_view operation) {
    const int index = controller_.FindStateIndex(stateName);
    if (index >= 0)
        return index;
    // Callers ask for the same missing state every frame; one line says enough.
    if (reportedNames_.emplace(stateName).second) {
        Log::Warning(
            fmt::format("Animator on '{}': controller '{}' has no state '{}'; {} is ignored.",
                        GetGameObject().Name(), controller_.Name(), stateName, operation));
    }
    return -1;
}

bool Animator::IsBaseLayer(int layer, std::string_view operation) {
    if (layer == -1 || layer == kBaseLayer)
        return true;
    // One flag covers all layers: after the first warning, other wrong layers are ignored
    // silently.
    if (!reportedLayer_) {
        reportedLayer_ = true;
        Log::Warning(fmt::format("Animator on '{}' has no layer {}; {} is ignored.",
                                 GetGameObject().Name(), layer, operation));
    }
    return false;
}

float Animator::NormalizedTimeOf(const Playback& playback) const {
    if (playback.index < 0)
        return 0.f;
    // A loop's time is not wrapped, so 2 s into a 0.8 s loop gives 2.5: two passes done and half
    // of the third.
    return static_cast<float>(playback.time / StateLength(playback.index));
}

void Animator::AdvancePlayback(Playback& playback, double delta) const {
    if (playback.index < 0)
        return;
    // The index must be valid for the present controller; -1 is the only other value handled.
    const AnimatorState& state = controller_.States()[static_cast<std::size_t>(playback.index)];
    const double length = state.length;
    const double next = playback.time + delta;
    // A state that plays once rests on its last pose; a loop never runs back
    // before its start.
    playback.time = state.loop ? std::max(0.0, next) : std::clamp(next, 0.0, length);
}

// Callers rule out -1 first, as the index is used unchecked.
float Animator::StateLength(int stateIndex) const {
    return controller_.States()[static_cast<std::size_t>(stateIndex)].length;
}

}  // namespace Engine
