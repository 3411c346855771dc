#pragma once
// The first level opens at the bank: the player kicks the doors open and runs
// out to the start of the track while the level's camera rig, placed by the
// bank camera view, keeps turning towards them. A level whose scenery stands
// between that camera and the player shows a wall instead of the opening, so
// the checker replays the opening's camera and player positions and tests the
// line of sight against every rendered object of the scene.
//
// The replay, as the game plays it (player entity and camera follower):
// - 0 s: the player stands at (15, 0, 0); the rig is placed at once at the
//   player's position, its root turned to the bank view's `rotate`, its arm to
//   `evel`, its camera point at (offset.x, offset.y, -offset.z); the camera
//   below the point keeps its scene position and only turns (look-at), so
//   it stays where it is until the swing.
// - 1.0-1.5 s: the doors "BankDoorL1" and "BankDoorR1" turn from their scene
//   rotation to (0, -90, 0) and (0, 90, 0).
// - 1.5-3.5 s: the player runs in a straight line to the origin.
// - 4.7-5.2 s: the rig swings to the running view: its position to the
//   player's, root, arm and camera point to the running view's pose, all four
//   over the same time with the same easing. The easing only changes when a
//   pose is reached, not which poses are passed, so the replay moves through
//   them evenly; the per-step follow of those steps aims at the same goal.
// - The line is tested every physics step (0.02 s) from the camera to the
//   player's chest, 1 unit above the feet; the player's own body is an entity,
//   not part of the scene, and an object named "PlayerRoot" would be skipped.
//
// Rendered objects are those with a MeshRenderer of a box, sphere or
// cylinder, taken with their world transform, active or not (the game turns
// theme variants on and off), colliders or none.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LevelContract {

// The parts of a camera view settings asset that place the camera.
struct CameraPose {
    double rotate = 0;  // yaw of the rig root, degrees
    double evel = 0;    // pitch of the arm, degrees
    std::array<double, 3> offset{};
};

struct OpeningViews {
    CameraPose bank;
    CameraPose running;
};

// A camera view asset's text as a pose; none, with the reason, when the text
// is not such an asset.
std::optional<CameraPose> ParseCameraPose(std::string_view assetText, std::string& error);

// The bank and running views the game's settings asset names, read below the
// content root (the folder holding "Assets/GameMain/..."); none, with the
// reason, when either cannot be read.
std::optional<OpeningViews> LoadOpeningViews(const std::filesystem::path& contentRoot,
                                             std::string& error);

// One line per rendered object that stands between the opening's camera and
// the player, naming it and the time span it does; empty when the opening is
// in view all the way, and for a scene without a "Bank" or a camera rig (the
// names check reports those).
std::vector<std::string> FindHiddenOpening(std::string_view sceneText, const OpeningViews& views);

}  // namespace LevelContract
