#pragma once
// The autoplay bot: plays the game the way a player at the screen would. It
// looks at where things are in the level, but everything it does goes through
// a scripted input source of its own as the mouse finger: a tap (or the
// opening) starts the run, one held drag steers it, and a click on the next
// button leaves the success and fail forms. A recorder sees its input like any
// other, so a recorded run replays without the bot.
//
// It decides after the frame's updates, so what it does reaches the game at
// the next input phase. Nothing in it depends on the wall clock or on an
// unseeded random source: the same seed and frame time give the same input.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/World.h"

#include <memory>
#include <optional>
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

    void FrameUpdate(float deltaSeconds) override;

    const Engine::ScriptedInputSource& Source() const { return *source_; }
    // Clicks sent to next buttons so far.
    int NextClicks() const { return nextClicks_; }
    // Where the bot last meant to steer; none while it has no finger down.
    std::optional<float> SteeringTarget() const;

private:
    enum class Role { Roadblock, Oiltank, Gearwheel, Pad, Road, Car, Motorcycle, PoliceCar, Npc };
    struct Watched {
        Role role;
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
    void WatchLevel();
    void AddWatched(Engine::Transform& group, Role role);
    std::vector<AutoplaySighting> Look(const PlayerRootEntity& player) const;
    void LookAtBullets(const PlayerRootEntity& player, std::vector<AutoplaySighting>& out) const;
    float PressRowY() const;

    std::shared_ptr<Engine::ScriptedInputSource> source_;
    std::optional<Drag> drag_;
    std::vector<Watched> watched_;
    Engine::Ref<Engine::GameObject> watchedLevelRoot_;
    double lastClickAt_ = -1e9;
    int nextClicks_ = 0;
};

}  // namespace ZIDI
