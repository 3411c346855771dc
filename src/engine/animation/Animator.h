#pragma once
// The animator of a character: a controller of named states, each a clip of
// some seconds that loops or plays once, on one layer (0). A cross-fade blends
// from the state playing now into another one; the pose layer (PoseDriver)
// reads both states and the blend weight to move the limbs. Time runs on game
// time in the every-frame hooks, scaled by the animator's speed, so a run is
// the same for the same frame times.
//
// Document fields:
//   "controller":   the controller's name (log lines name it);
//   "states":       [{"name": "Ani_Player2Run1", "length": 0.8, "loop": true}, ...]
//                   ("length" in seconds at speed 1, default 1; "loop" default true);
//   "defaultState": the state played from the start (default: the first state);
//   "speed":        1.

#include "engine/scene/Behaviour.h"

#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Engine {

struct AnimatorState {
    std::string name;
    float length = 1;  // seconds of one pass at speed 1
    bool loop = true;
};

// The states an animator can play. A state whose length is not a positive
// number is given the default length, with a warning; a second state of a
// name already taken is refused.
class AnimatorController {
public:
    AnimatorController() = default;
    explicit AnimatorController(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    const std::vector<AnimatorState>& States() const { return states_; }
    // -1 when the controller has no state of that name.
    int FindStateIndex(std::string_view stateName) const;
    const AnimatorState* FindState(std::string_view stateName) const;
    bool AddState(AnimatorState state);

    // The state played from the start: the named default when there is one,
    // else the first state; -1 for an empty controller.
    int DefaultStateIndex() const;
    const std::string& DefaultStateName() const { return defaultState_; }
    // Unknown names are logged and leave the first state as the default.
    void SetDefaultState(std::string stateName);

private:
    std::string name_;
    std::vector<AnimatorState> states_;
    std::string defaultState_;
};

class Animator final : public Behaviour {
public:
    // Layer -1 means the base layer, as does 0; the animator has no other.
    static constexpr int kBaseLayer = 0;
    // Play's "keep the time of a state that is already playing".
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    // Replaces the controller and plays its default state from the start.
    void SetController(AnimatorController controller);
    const AnimatorController& Controller() const { return controller_; }
    bool HasState(std::string_view stateName) const;

    // Jumps to the state at once, ending any cross-fade. With kKeepTime a state
    // that is already current keeps its time and any other starts from 0;
    // otherwise it starts at `normalizedTime`.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    // Blends into the state over `normalizedTransitionDuration` times the
    // length of the state playing now; the new state starts at
    // `normalizedTimeOffset`. A cross-fade to the state that is already current
    // (or already being faded into) changes nothing, so callers may repeat it.
    void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = 0);
    // The same with the transition given in seconds.
    void CrossFadeInFixedTime(std::string_view stateName, float transitionSeconds, int layer = -1,
                              float normalizedTimeOffset = 0);

    float Speed() const { return speed_; }
    // Scales the advance of every state and of the cross-fade. A speed that is
    // not a finite number is logged and ignored.
    void SetSpeed(float speed);

    // The state entered last: during a cross-fade, the one being faded into.
    // Empty while the controller has no state.
    const std::string& CurrentStateName() const;
    bool IsCurrentState(std::string_view stateName) const {
        return CurrentStateName() == stateName;
    }
    const AnimatorState* CurrentState() const;
    // Passes through the current state: a looping state counts on past 1 (the
    // whole part is the number of loops done), a state that plays once stays
    // at 1 when it has ended.
    float NormalizedTime() const;

    bool IsInTransition() const { return previous_.index >= 0; }
    // The state being faded out; none when not in a cross-fade.
    const AnimatorState* PreviousState() const;
    float PreviousNormalizedTime() const;
    // How far the cross-fade has come, from 0 at its start to 1; 1 when none runs.
    float TransitionWeight() const;

    // Moves every state and the cross-fade on by `seconds` of game time
    // (before the speed). The every-frame hook calls it with the frame time.
    void Advance(float seconds);

    void OnFrameUpdate() override;
    void ReadFields(const DocumentNode& fields) override;

private:
    struct Playback {
        int index = -1;   // state of the controller; -1 none
        double time = 0;  // seconds into the state
    };

    void Enter(int stateIndex, double startSeconds);
    void StartCrossFade(int stateIndex, float transitionSeconds, float normalizedTimeOffset);
    // The state's index, or -1 after logging the name (once per name).
    int ResolveState(std::string_view stateName, std::string_view operation);
    bool IsBaseLayer(int layer, std::string_view operation);
    float NormalizedTimeOf(const Playback& playback) const;
    void AdvancePlayback(Playback& playback, double delta) const;
    float StateLength(int stateIndex) const;

    AnimatorController controller_;
    Playback current_;
    Playback previous_;
    float transitionDuration_ = 0;  // seconds at speed 1
    double transitionElapsed_ = 0;
    float speed_ = 1;
    std::unordered_set<std::string> reportedNames_;
    bool reportedLayer_ = false;
};

}  // namespace Engine
