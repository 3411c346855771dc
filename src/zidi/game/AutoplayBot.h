#pragma once
// The autoplay bot: plays the game the way a player at the screen would. It
// looks at where things are in the level, but everything it does goes through
// a scripted input source of its own as the mouse finger: a tap (or the
// opening) starts the run, one held drag steers it, and a click on the next
// button leaves the success and fail forms. A recorder sees its input like any
// other, so a recorded run replays without the bot.
//
// It watches the road ahead, and behind it only what a player glances back
// for: a follower's exclamation before it leaps and an officer's sight
// turning red. It swerves after a human's varying reaction time and never
// reads a bullet's flight, so a dodge that comes early, late or cramped can
// lose the level. Like a player it learns a level it keeps losing, and
// starts the next one afresh.
//
// It decides after the frame's updates, so what it does reaches the game at
// the next input phase. Nothing in it depends on the wall clock or on an
// unseeded random source: the same seed and frame time give the same input.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/World.h"

#include <memory>
#include <optional>
#include <random>
#include <span>
#include <vector>

namespace Engine {
class GameObject;
class ScriptedInputSource;
class Transform;
}  // namespace Engine

namespace ZIDI {

class PlayerRootEntity;

// Something seen on the road, reduced to what steering needs: where it is
// along the track and which stretch across the road it covers.
struct AutoplaySighting {
    enum class Kind {
        Prize,   // worth running into: boosters, vehicles, bystanders
        Danger,  // ends the level on foot: gear wheels, police cars, bullets
        Bump,    // knocks the player about: road blocks, oil tanks
    };
    Kind kind = Kind::Prize;
    float z = 0;
    float minX = 0;
    float maxX = 0;
};

// A threat from behind the player: seen at `noticedAt`, acted on from
// `reactAt` (game seconds), by moving away from `lineX` across the road.
struct AutoplayThreat {
    enum class Kind {
        Leap,  // a follower's exclamation: it leaps at where the player is then
        Aim,   // an officer's red sight: the bullet flies along its line
    };
    Kind kind = Kind::Leap;
    double noticedAt = 0;
    double reactAt = 0;
    float lineX = 0;
    // How far from the line the dodge takes the player.
    float clearance = 0;
    // Seconds its line stays avoided once its sign is gone (aims only).
    double keepClearFor = 0;
};

namespace AutoplayPolicy {

// How far ahead along the track the bot looks, in units.
inline constexpr float kLookAhead = 24.f;
// Steering targets are tried this far apart across the road.
inline constexpr float kLaneStep = 0.25f;

// The x to steer for: clear of every danger ahead, then towards the nearest
// prizes, staying near `currentTargetX` when nothing matters. Sightings
// behind the player or beyond the look-ahead count for nothing.
float ChooseTargetX(Engine::Vec3 player, float currentTargetX,
                    std::span<const AutoplaySighting> sightings, float halfTrack);

// Seconds from a threat's first sign to the bot's move against it, drawn
// anew for each threat: a player learns that a follower leaps about a second
// after its exclamation and swerves then, a little early or late; an aiming
// sight is answered after a glance and a moment's thought.
inline constexpr double kLeapWaitMin = 1.1;
inline constexpr double kLeapWaitMax = 1.3;
inline constexpr double kAimWaitMin = 0.4;
inline constexpr double kAimWaitMax = 1.2;
// Seconds a player keeps clear of an officer's line after its sight has
// cleared: the shot has gone by then but may still be on its way, and how
// long to wait is a guess.
inline constexpr double kShotPatienceMin = 0.0;
inline constexpr double kShotPatienceMax = 0.4;
// How far from a threat's line a dodge takes the player. An officer's line
// follows the player's swerve until it fires, which only losing to it
// teaches: the first dodge against one is the narrower.
inline constexpr float kLeapClearance = 3.5f;
inline constexpr float kAimClearanceUnlearnt = 1.25f;
inline constexpr float kAimClearance = 2.f;

// A level lost again and again is learnt: each loss in a row on it makes the
// answer to an aiming sight surer, until after kLessonsToLearn losses the
// dodge is kAimClearance wide, the slowest reaction is kAimWaitLearnt and
// the shortest wait after a shot kShotPatienceLearnt. Passing a level starts
// the next one unlearnt.
inline constexpr int kLessonsToLearn = 3;
inline constexpr double kAimWaitLearnt = 0.8;
inline constexpr double kShotPatienceLearnt = 0.3;

// The dodge against an aiming sight, and the ranges its reaction time and
// the wait after its shot are drawn from, after `lossesInARow` losses on the
// level being played.
struct AimHabits {
    float clearance = kAimClearanceUnlearnt;
    double waitMin = kAimWaitMin;
    double waitMax = kAimWaitMax;
    double patienceMin = kShotPatienceMin;
    double patienceMax = kShotPatienceMax;
};
AimHabits AimHabitsAfter(int lossesInARow);

// How far from a gear wheel's centre the player's middle stays to pass it
// untouched: the wheel's radius, the player's half width and a margin.
float WheelClearance(float wheelRadius, float playerWidth);

// The reaction-time draws of a seed. The seed is spread through a seed
// sequence: the first draw of a bare small seed is close to nothing, so
// seeds 1, 2, 3, ... would all react alike to their first threat.
std::minstd_rand ReactionDraws(unsigned seed);

// What a threat asks of steering at `now`: nothing before its reaction time,
// then a danger level with the player around the threat's line.
std::optional<AutoplaySighting> Dodge(const AutoplayThreat& threat, Engine::Vec3 player,
                                      double now);

}  // namespace AutoplayPolicy

class AutoplayBot final : public Engine::WorldSystem {
public:
    // A finger moves no faster than this. The pixels it lands on are whole,
    // so that a recording of them replays the very same drag deltas.
    static constexpr float kMaxDragPixelsPerFrame = 40.f;
    // Game seconds after a click before another may go.
    static constexpr float kClickCooldown = 0.5f;
    // Game seconds a tap may go unanswered before the bot lifts and tries again.
    static constexpr float kStartRetry = 0.5f;

    // Adds its source to the current world's input system.
    AutoplayBot();
    ~AutoplayBot() override;
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    // After the every-frame hooks, on the state they left.
    static constexpr Engine::FrameSlot kFrameSlots[] = {Engine::FrameOrder::kFrameUpdate};
    std::span<const Engine::FrameSlot> FrameSlots() const override { return kFrameSlots; }
    void Run(Engine::FramePhase phase, float seconds) override;

    // Starts the bot's own draws (reaction times and the like) from `seed`,
    // so that each run seed plays as a player of its own.
    void SeedDraws(unsigned seed) { reactionDraws_ = AutoplayPolicy::ReactionDraws(seed); }

    const Engine::ScriptedInputSource& Source() const { return *source_; }
    // Clicks sent to next buttons so far.
    int NextClicks() const { return nextClicks_; }
    // Levels lost since the last one passed, as the bot saw on the forms.
    int LossesInARow() const { return lossesInARow_; }
    // Where the bot last meant to steer; none while it has no finger down.
    std::optional<float> SteeringTarget() const;

private:
    enum class Role { Roadblock, Oiltank, Gearwheel, Pad, Road, Car, Motorcycle, PoliceCar, Npc };
    struct Watched {
        Role role = Role::Roadblock;
        Engine::Ref<Engine::Transform> object;
        Engine::Ref<Engine::Transform> minMarker;  // gear wheels: the ends of the swing
        Engine::Ref<Engine::Transform> maxMarker;
    };
    struct Drag {
        Engine::Vec2 anchor;      // where the finger went down
        float anchorTargetX = 0;  // the steering target it went down with
        Engine::Vec2 position;
        double pressedAt = 0;
    };

    void PlayRun(PlayerRootEntity& player, double now);
    void Press(PlayerRootEntity& player, double now);
    void SteerTowards(float targetX, float halfTrack);
    void Lift();
    // Clicks the next button of an open form once it is there to be hit.
    void PressNextButton(double now);
    // Clicks `button` when the raycaster would hit it and the last click is
    // long enough ago; answers whether it did.
    bool Click(const Engine::GameObject& button, double now);
    void WatchLevel();
    void AddWatched(Engine::Transform& group, Role role);
    std::vector<AutoplaySighting> Look(const PlayerRootEntity& player, double now) const;
    // Keeps `threats_` to the leaps and aims under way behind the player.
    void GlanceBack(const PlayerRootEntity& player, double now);
    AutoplayThreat Notice(AutoplayThreat::Kind kind, double now);
    // A uniform draw in [low, high] from the bot's own stream.
    double Draw(double low, double high);
    float PressRowY() const;

    std::shared_ptr<Engine::ScriptedInputSource> source_;
    std::optional<Drag> drag_;
    std::vector<Watched> watched_;
    struct Noticed {
        Engine::Ref<Engine::Transform> npc;
        AutoplayThreat threat;
        double lastShownAt = 0;  // game seconds it last showed its sign
    };
    std::vector<Noticed> threats_;
    // The bot's own draws, apart from the game's random stream so that a
    // replay without the bot sees the same game.
    std::minstd_rand reactionDraws_ = AutoplayPolicy::ReactionDraws(7);
    Engine::Ref<Engine::GameObject> watchedLevelRoot_;
    double lastClickAt_ = -1e9;
    int nextClicks_ = 0;
    int lossesInARow_ = 0;
};

}  // namespace ZIDI
