/*
 * Builds the scene text of one level in one skin. BuildLevelScene picks the palette and the
 * scenery, seeds a Dice from level and skin, collects a tree of SceneNodes from each builder and
 * hands the roots to WriteScene. Small helpers produce component JSON and coloured primitives,
 * which the larger builders nest into obstacles, people, vehicles, the bank and the roadside. A
 * child's position is relative to its parent; in the world z runs along the track, x across it and
 * y up. Only the buildings draw from the Dice, so the order of their draws is part of a level's
 * look.
 */
#include "SceneBuilder.h"

#include "SceneNode.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace Level {
namespace {

// ---------------------------------------------------------------- components

OrderedJson Mesh(std::string_view mesh, std::string_view color) {
    return {{"type", "MeshRenderer"}, {"mesh", mesh}, {"color", color}};
}

// Road blocks and oil tanks pass false for `isTrigger`; pads, speed roads, vehicles and the end
// line pass true.
OrderedJson BoxCollider(V3 size, V3 center, bool isTrigger) {
    return {{"type", "BoxCollider"},
            {"size", Vec(size)},
            {"center", Vec(center)},
            {"isTrigger", isTrigger}};
}

OrderedJson SphereCollider(double radius, bool isTrigger) {
    return {{"type", "SphereCollider"}, {"radius", Number(radius)}, {"isTrigger", isTrigger}};
}

OrderedJson CapsuleCollider(double radius, double height, V3 center) {
    return {{"type", "CapsuleCollider"},
            {"radius", Number(radius)},
            {"height", Number(height)},
            {"center", Vec(center)},
            {"isTrigger", false}};
}

OrderedJson KinematicBody() {
    return {{"type", "Rigidbody"}, {"isKinematic", true}};
}

// `loop` also sets playOnEnable, so a burst made with false is not set to start on being enabled.
// Both uses here, FX_Shoot and FX_Exclamations1, pass false.
OrderedJson Burst(std::string_view color, int count, bool loop) {
    return {{"type", "ParticleBurst"},
            {"count", count},
            {"lifetime", 0.6},
            {"speed", 1.6},
            {"size", 0.16},
            {"color", color},
            {"gravity", -2},
            {"loop", loop},
            {"playOnEnable", loop}};
}

// A primitive of the given size standing centred at `center`.
SceneNode Block(std::string name, std::string_view mesh, std::string_view color, V3 center,
                V3 size) {
    SceneNode node(std::move(name));
    // The scale sits on the node itself, so whatever is added to a block is stretched along with
    // it. Builders that want unscaled children hang the block below a plain node instead.
    node.At(center).Scale(size).With(Mesh(mesh, color));
    return node;
}

// ---------------------------------------------------------------- look

struct Palette {
    // The two tables below fill this by position, and nearly all members have the same type. A
    // member added or moved here must be added or moved at the same place in both tables, or the
    // colours after it shift without a compile error.
    std::string_view road, laneLine, kerb, sidewalk, ground, water;
    std::array<std::string_view, 4> buildings;
    std::string_view trunk, crown;            // skin A: trees
    std::string_view pole, lamp;              // skin B: street lamps
    std::string_view barrier, barrierStripe;  // skin A road blocks
    std::array<std::string_view, 2> bricks;   // skin B road blocks
    std::string_view oil, oilBand;
    std::string_view car, motorcycle;
    std::string_view bankWall, bankTrim, bankDoor;
    std::string_view pad, padArrow, speedRoad;
    std::string_view gear, gantry;
    std::array<std::string_view, 4> shirts;
    std::string_view pants;
};

// Both palettes fill every member, including those only the other skin uses. The views point at
// string literals, which last as long as the program.
constexpr Palette kPaletteA{"#4a4f57",
                            "#f4f4f4",
                            "#d9d9d9",
                            "#cfc6b4",
                            "#78c25e",
                            "#3f8fd2",
                            {"#f2b872", "#e58f65", "#f6d68a", "#9fd3c7"},
                            "#8a5a33",
                            "#3f9e4a",
                            "#6b6b6b",
                            "#fff2b0",
                            "#e23b3b",
                            "#f7f7f7",
                            {"#b5523b", "#c9694c"},
                            "#d94b2b",
                            "#f0f0f0",
                            "#e53935",
                            "#222831",
                            "#efe3c6",
                            "#c9a227",
                            "#7a4a22",
                            "#36d1ff",
                            "#ffffff",
                            "#ffd54a",
                            "#c9a227",
                            "#3a3a3a",
                            {"#ff7043", "#42a5f5", "#ab47bc", "#66bb6a"},
                            "#37474f"};

// Skin B: a warm brick town at dusk colours; lamps instead of trees, brick walls
// instead of striped barriers, blue drums, a yellow car.
constexpr Palette kPaletteB{"#6d5446",
                            "#f2d14b",
                            "#a0522d",
                            "#b5653f",
                            "#c9a35b",
                            "#2e6f95",
                            {"#8fa3b8", "#6f7f96", "#b0bfcf", "#d0c2a8"},
                            "#5c4033",
                            "#2e7d32",
                            "#2f2f38",
                            "#ffe08a",
                            "#b0413e",
                            "#ffffff",
                            {"#9c3b2a", "#c45a3c"},
                            "#2b6cd9",
                            "#ffd54a",
                            "#f2c230",
                            "#0d47a1",
                            "#9aa7b8",
                            "#34495e",
                            "#3e2723",
                            "#ff4fa3",
                            "#fff59d",
                            "#ff8a3d",
                            "#8d99ae",
                            "#c0392b",
                            {"#26a69a", "#ef5350", "#ffca28", "#5c6bc0"},
                            "#4e342e"};

const Palette& PaletteFor(Skin skin) {
    return skin == Skin::A ? kPaletteA : kPaletteB;
}

// A hash of the level, the skin and a running index: the same description
// always lays out the same scenery.
class Dice {
public:
    // Levels start 7919 apart and skin B adds 1, so level 3 starts from 23757 in skin A and from
    // 23758 in skin B.
    Dice(int level, Skin skin)
        : state_(static_cast<std::uint64_t>(level) * 7919 + (skin == Skin::B)) {}

    double Next() {
        // A SplitMix64 step: the state advances by a fixed odd constant, and a scrambled copy of
        // it is the result. Unsigned arithmetic wraps around by definition, which the
        // multiplications rely on.
        state_ += 0x9e3779b97f4a7c15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The
        // result runs from 0 up to, but not including, 1.
        return static_cast<double>(z >> 11) / 9007199254740992.0;
    }
    double Between(double low, double high) { return low + (high - low) * Next(); }
    // `count` must not be 0. A draw of 0.8 with four choices gives 3.2 and so index 3; the modulo
    // keeps the index in range should the product round up to `count`.
    std::size_t Pick(std::size_t count) {
        return static_cast<std::size_t>(Next() * static_cast<double>(count)) % count;
    }

private:
    std::uint64_t state_;
};

// Counts from one and pads to two digits: index 0 with "Tree" gives "Tree01", index 9 "Tree10" and
// index 99 "Tree100".
std::string Numbered(std::string_view stem, std::size_t index) {
    const std::string digits = std::to_string(index + 1);
    return std::string(stem) + (digits.size() < 2 ? "0" : "") + digits;
}

// ---------------------------------------------------------------- camera rig

SceneNode CameraRig() {
    // Built from the innermost node outwards, because each child is moved into its parent and has
    // to be finished by then.
    SceneNode camera("Main Camera");
    camera.Tag("MainCamera")
        .At({0, 1, -10})
        .With({{"type", "Camera"},
               {"fieldOfView", 60},
               {"nearClipPlane", 0.3},
               {"farClipPlane", 500},
               {"backgroundColor", "#a7e8c8"}});
    SceneNode point("CameraPoint");
    // The two offsets add up to {0, 7, -14} in the arm's frame. The arm's turn of 22 degrees then
    // tips point and camera together about the root.
    point.At({0, 6, -4}).Add(std::move(camera));
    SceneNode arm("CameraArm");
    arm.Turn({22, 0, 0}).Add(std::move(point));
    SceneNode root("CameraRoot");
    root.Add(std::move(arm));
    SceneNode rig("CameraFollower");
    rig.Tag("CameraFollower").Add(std::move(root));
    return rig;
}

// ---------------------------------------------------------------- themes

struct Theme {
    // `light`, `ambient` and `intensity` go into the light component, `sun` and `hills` colour the
    // two shapes in the distance, and `lightTurn` is the light's rotation in degrees.
    std::string_view name, light, ambient, sun, hills;
    double intensity;
    V3 lightTurn;
};

// In the order of the scene theme table's indices 0..3.
constexpr std::array<Theme, 4> kThemes{{
    {"Day", "#fff6e0", "#8a9bb0", "#fff3a0", "#6fae7a", 1.0, {50, -30, 0}},
    {"Sunset", "#ffb07a", "#8a6a70", "#ff8a50", "#b36b5e", 0.85, {18, -60, 0}},
    {"Dusk", "#a99cff", "#4e4a7a", "#e0d8ff", "#4b4a8a", 0.6, {30, 40, 0}},
    {"Morning", "#f0fff4", "#8fb8a8", "#fffbe0", "#8fd1a5", 0.95, {35, -20, 0}},
}};

SceneNode ThemeList(double length) {
    SceneNode list("ThemeList");
    for (std::size_t i = 0; i < kThemes.size(); ++i) {
        const Theme& theme = kThemes[i];
        SceneNode node{std::string(theme.name)};
        // Leaves the last entry, index 3, as the only active one.
        if (i + 1 != kThemes.size())
            node.Inactive();  // the first level's theme shows until the game picks one
        node.Add(SceneNode("Sun Light")
                     .Turn(theme.lightTurn)
                     .With({{"type", "Light"},
                            {"color", theme.light},
                            {"intensity", theme.intensity},
                            {"ambientColor", theme.ambient}}));
        // Sun and hills belong to the theme's node, so they switch together with its light. Both
        // stand beyond the road, which ends 40 units past the track: for a length of 230 the sun
        // is at z 450 and the hills are at 400.
        node.Add(Block("Sun", "sphere", theme.sun, {-90, 70, length + 220}, {24, 24, 24}));
        node.Add(Block("Hills", "box", theme.hills, {0, 8, length + 170}, {420, 30, 20}));
        list.Add(std::move(node));
    }
    return list;
}

// ---------------------------------------------------------------- end line

SceneNode EndGroup(double length) {
    SceneNode end("END");
    // With the group placed at the track's length, its children count z from the finish line.
    end.At({0, 0, length});
    // As wide as the track, so it cannot be passed at the side; it reaches from the ground to a
    // height of 3.
    end.Add(SceneNode("EndLine").With(BoxCollider({9, 3, 1}, {0, 1.5, 0}, true)));
    end.Add(Block("FinishStripe", "box", "#ffffff", {0, 0.01, 0}, {9, 0.02, 1.2}));
    // Tiles 0.9 wide at x -3.6, -1.8, 0, 1.8 and 3.6 alternate between the near and the far half
    // of the stripe, which makes a chequered pattern. Their tops lie at 0.03, above the stripe's
    // 0.02, so the surfaces do not coincide.
    for (int i = 0; i < 5; ++i)
        end.Add(Block(Numbered("FinishCheck", static_cast<std::size_t>(i)), "box", "#111111",
                      {-3.6 + 1.8 * i, 0.02, (i % 2 == 0) ? -0.3 : 0.3}, {0.9, 0.02, 0.6}));
    // The posts' inner faces are at 4.7, just outside the track's edge at 4.5. The banner's width
    // of 10.2 spans them from outer face to outer face.
    end.Add(Block("ArchPostL", "box", "#fafafa", {-4.9, 2, 0}, {0.4, 4, 0.4}));
    end.Add(Block("ArchPostR", "box", "#fafafa", {4.9, 2, 0}, {0.4, 4, 0.4}));
    end.Add(Block("ArchBanner", "box", "#e53935", {0, 4.1, 0}, {10.2, 0.9, 0.3}));
    return end;
}

// ---------------------------------------------------------------- obstacles

SceneNode Roadblock(const Spot& spot, std::size_t index, Skin skin, const Palette& look) {
    SceneNode block(Numbered("Roadblock", index));
    // The collider sits on the block's own node and is the same for both skins. The parts added
    // below are meshes alone, so a change of look does not change what is hit.
    block.At({spot.x, 0, spot.z}).With(BoxCollider({2.8, 1.2, 0.5}, {0, 0.6, 0}, false));
    if (skin == Skin::A) {
        block.Add(Block("Board", "box", look.barrier, {0, 0.85, 0}, {2.8, 0.45, 0.25}));
        // The stripes are 0.02 higher and deeper than the board, so they stand out from its faces
        // instead of sharing them.
        block.Add(Block("StripeL", "box", look.barrierStripe, {-0.7, 0.85, 0}, {0.45, 0.47, 0.27}));
        block.Add(Block("StripeR", "box", look.barrierStripe, {0.7, 0.85, 0}, {0.45, 0.47, 0.27}));
        block.Add(Block("LegL", "box", look.barrierStripe, {-1.1, 0.32, 0}, {0.15, 0.64, 0.15}));
        block.Add(Block("LegR", "box", look.barrierStripe, {1.1, 0.32, 0}, {0.15, 0.64, 0.15}));
        return block;
    }
    // A low wall of bricks in running bond.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The lower row has its bricks at -0.93, 0 and 0.93, the upper one 0.2 further right.
            // Bricks 0.9 wide at a step of 0.93 leave joints of 0.03.
            const double x = -0.93 + 0.93 * column + (row == 1 ? 0.2 : 0);
            // Row and column give the names Brick01 to Brick06. The colour follows the parity of
            // row plus column, so it changes from brick to brick and from row to row.
            block.Add(Block(Numbered("Brick", static_cast<std::size_t>(row) * 3 +
                                                  static_cast<std::size_t>(column)),
                            "box", look.bricks[static_cast<std::size_t>((row + column) % 2)],
                            {x, 0.3 + 0.6 * row, 0}, {0.9, 0.58, 0.5}));
        }
    }
    return block;
}

SceneNode Oiltank(const Spot& spot, std::size_t index, const Palette& look) {
    SceneNode tank(Numbered("Oiltank", index));
    tank.At({spot.x, 0, spot.z}).With(BoxCollider({1.3, 1.8, 1.3}, {0, 0.9, 0}, false));
    // The cylinder mesh is 2 units tall at scale 1, so its y scale is half the height: 0.9 makes a
    // drum of 1.8, as tall as the collider.
    tank.Add(Block("Drum", "cylinder", look.oil, {0, 0.9, 0}, {1.2, 0.9, 1.2}));
    tank.Add(Block("Band", "cylinder", look.oilBand, {0, 1.25, 0}, {1.24, 0.08, 1.24}));
    return tank;
}

SceneNode Gearwheel(const GearWheelSpot& spot, std::size_t index, const Palette& look) {
    SceneNode wheel("Wheel");
    // Starts halfway through its swing: limits of -4 and -1 put it at x -2.5. LeavesWayPast in
    // LevelDescription.cpp reckons with the same radius of 1.25, so the two have to change
    // together.
    wheel.At({(spot.minX + spot.maxX) / 2, 1.6, 0}).With(SphereCollider(1.25, true));
    // The turn about x lays the cylinder's axis along the track, so the flat face looks at the
    // player.
    wheel.Add(Block("Disc", "cylinder", look.gear, {}, {2.4, 0.25, 2.4}).Turn({90, 0, 0}));
    // Four bars through the centre, 45 degrees apart, make eight teeth. Each bar reaches 1.5 from
    // the centre, 0.3 past the disc's edge at 1.2.
    for (int i = 0; i < 4; ++i)
        wheel.Add(Block(Numbered("Tooth", static_cast<std::size_t>(i)), "box", look.gear, {},
                        {3.0, 0.4, 0.45})
                      .Turn({0, 0, 45.0 * i}));
    wheel.Add(Block("Hub", "cylinder", look.gantry, {}, {0.7, 0.3, 0.7}).Turn({90, 0, 0}));
    SceneNode gear(Numbered("Gear", index));
    gear.At({0, 0, spot.z});
    gear.Add(std::move(wheel));
    // Empty nodes that mark the ends of the swing. They are siblings of the wheel, not children,
    // so they stay put when it moves.
    gear.Add(SceneNode("MaxX").At({spot.maxX, 0, 0}));
    gear.Add(SceneNode("MinX").At({spot.minX, 0, 0}));
    // The beam's underside is at 3.2, above the highest reach of the teeth at 1.6 + 1.5 = 3.1. The
    // posts at 5.6 stand on the sidewalks, clear of the track.
    gear.Add(Block("GantryBeam", "box", look.gantry, {0, 3.35, 0}, {11.4, 0.3, 0.3}));
    gear.Add(Block("GantryPostL", "box", look.gantry, {-5.6, 1.7, 0}, {0.3, 3.4, 0.3}));
    gear.Add(Block("GantryPostR", "box", look.gantry, {5.6, 1.7, 0}, {0.3, 3.4, 0.3}));
    return gear;
}

SceneNode SpeedPad(const Spot& spot, std::size_t index, const Palette& look) {
    SceneNode pad(Numbered("Accelerate", index));
    pad.At({spot.x, 0, spot.z}).With(BoxCollider({2.4, 0.8, 2.4}, {0, 0.4, 0}, true));
    pad.Add(Block("Plate", "box", look.pad, {0, 0.03, 0}, {2.4, 0.06, 2.4}));
    // Turned by 90 degrees about x, the cone lies flat and points along the track.
    pad.Add(Block("Arrow", "cone", look.padArrow, {0, 0.1, 0}, {1.2, 0.6, 0.1}).Turn({90, 0, 0}));
    return pad;
}

constexpr std::string_view kSpeedRoadTexture =
    "Assets/GameMain/Scenes/Level/Textures/AccelerationRoad.png";

SceneNode AccelerationRoad(const RoadSpot& spot, std::size_t index, const Palette& look) {
    constexpr double kWidth = 3;
    SceneNode road(Numbered("SpeedRoad", index));
    // The node marks where the stretch begins, as ReadRoads measures it, so collider and surface
    // are pushed forward by half the length. A road at z 70 with length 14 covers 70 to 84.
    road.At({spot.at.x, 0, spot.at.z})
        .With(BoxCollider({kWidth, 0.8, spot.length}, {0, 0.4, spot.length / 2}, true));
    SceneNode surface("Road");
    OrderedJson mesh = Mesh("plane", look.speedRoad);
    mesh["texture"] = kSpeedRoadTexture;
    mesh["textureOffset"] = Vec2(0, 0);
    // One repeat across the width and one for each 3 units of length: a stretch of 12 gets four.
    mesh["textureScale"] = Vec2(1, spot.length / kWidth);  // square chevrons
    // The plane mesh measures 10 by 10 at scale 1, hence the division by 10.
    surface.At({0, 0.03, spot.length / 2}).Scale({kWidth / 10, 1, spot.length / 10}).With(mesh);
    road.Add(std::move(surface));
    return road;
}

// `make` gets each item with its index from 0, which the makers pass to Numbered. An empty list
// still yields the named group without children, so the obstacle node has the same five groups in
// every level.
template <typename Item, typename Make>
SceneNode Group(std::string name, const std::vector<Item>& items, Make make) {
    SceneNode group(std::move(name));
    for (std::size_t i = 0; i < items.size(); ++i)
        group.Add(make(items[i], i));
    return group;
}

SceneNode ObstacleGroup(const LevelDescription& level, Skin skin, const Palette& look) {
    SceneNode obstacle("Obstacle");
    obstacle.Add(Group("Roadblock", level.roadBlocks,
                       [&](const Spot& s, std::size_t i) { return Roadblock(s, i, skin, look); }));
    obstacle.Add(Group("Oiltank", level.oilTanks,
                       [&](const Spot& s, std::size_t i) { return Oiltank(s, i, look); }));
    obstacle.Add(Group("Gearwheel", level.gearWheels, [&](const GearWheelSpot& s, std::size_t i) {
        return Gearwheel(s, i, look);
    }));
    obstacle.Add(Group("Accelerate", level.pads,
                       [&](const Spot& s, std::size_t i) { return SpeedPad(s, i, look); }));
    obstacle.Add(Group("AccelerationRoad", level.roads, [&](const RoadSpot& s, std::size_t i) {
        return AccelerationRoad(s, i, look);
    }));
    return obstacle;
}

// ---------------------------------------------------------------- people

constexpr int kPoliceType = 101;

// One animation clip. Name, length and loop go to the Animator and the pose to the PoseDriver; as
// both are filled from the same table, neither can know a state that the other lacks.
struct AnimationState {
    std::string_view name;
    double length;
    bool loop;
    std::string_view pose;
};

// The names are plain text keys. A state returned by IdleState or named in PoliceMan has to be
// spelled exactly as it is here, or the Animator's default state would not be in its list.
constexpr std::array<AnimationState, 13> kNpcStates{{
    {"Ani_NpcWalk", 1.0, true, "Walk"},
    {"Ani_NpcCell", 2.0, true, "Phone"},
    {"Ani_Npc3ldle1", 2.0, true, "Stand"},
    {"Ani_Npc4ldle1", 1.6, true, "Stand"},
    {"Ani_Npc4ldle2", 1.6, true, "LookAround"},
    {"Ani_NpcHandleboy1", 1.8, true, "Stand"},
    {"Ani_NpcHandlegile1", 1.8, true, "Stand"},
    {"Ani_NpcStandby1", 2.0, true, "Stand"},
    {"Ani_NpcRun1", 0.6, true, "Run"},
    {"Ani_NpcSwoop", 0.5, false, "Leap"},
    {"Ani_Police2Aming", 1.0, true, "Aim"},
    {"Ani_Police2Attack", 0.6, true, "RunAim"},
    {"Ani_Police2AttackMove", 0.6, true, "RunAim"},
}};

// Types 1 and 6 have no case of their own and walk, as does any number not listed.
std::string_view IdleState(int type) {
    switch (type) {
        case 2:
            return "Ani_NpcCell";
        case 3:
            return "Ani_Npc3ldle1";
        case 4:
            return "Ani_Npc4ldle2";
        case 5:
            return "Ani_Npc4ldle1";
        case 7:
            return "Ani_NpcHandleboy1";
        case 8:
            return "Ani_NpcHandlegile1";
        case kPoliceType:
            return "Ani_NpcStandby1";
        default:
            return "Ani_NpcWalk";
    }
}

// Each figure carries the whole state table whatever its type, so figures differ only in
// controller and default state.
OrderedJson Animator(std::string_view controller, std::string_view defaultState) {
    OrderedJson states = OrderedJson::array();
    for (const AnimationState& state : kNpcStates)
        states.push_back({{"name", state.name}, {"length", state.length}, {"loop", state.loop}});
    return {{"type", "Animator"},
            {"controller", controller},
            {"states", std::move(states)},
            {"defaultState", defaultState}};
}

// Maps state names to poses in an object, where the Animator has a list. The height is the one the
// skeleton was built for, so both must come from the same Figure.
OrderedJson PoseDriver(double height) {
    OrderedJson poses = OrderedJson::object();
    for (const AnimationState& state : kNpcStates)
        poses[std::string(state.name)] = state.pose;
    return {{"type", "PoseDriver"}, {"poses", std::move(poses)}, {"height", Number(height)}};
}

// 1.8 is the height the skeleton's proportions are written for. Hair left empty means that no hair
// mesh is made.
struct Figure {
    double height = 1.8;
    std::string_view shirt, pants, skin, hair;
};

// A limb: the joint at `joint`, the capsule hanging below it.
SceneNode Limb(std::string name, V3 joint, double length, double thickness,
               std::string_view color) {
    SceneNode limb(std::move(name));
    // The joint node keeps a scale of 1 and the mesh hangs half its length below, so turning the
    // node swings the limb about its upper end. Like the cylinder, the capsule is 2 units tall at
    // scale 1, hence length / 2.
    limb.At(joint).Add(
        Block("Mesh", "capsule", color, {0, -length / 2, 0}, {thickness, length / 2, thickness}));
    return limb;
}

// The bones the pose layer bends: Hips carry the spine and legs, the spine
// carries the head and arms.
SceneNode Skeleton(const Figure& f) {
    // All measures below are for a height of 1.8 and are multiplied by this: a figure of 1.35 gets
    // 0.75.
    const double s = f.height / 1.8;
    // The torso mesh is a child of the bone, so that its scale leaves the head
    // and the arms alone.
    SceneNode spine("Spine");
    spine.At({0, 0.3 * s, 0})
        .Add(Block("Torso", "capsule", f.shirt, {0, 0.05 * s, 0}, {0.5 * s, 0.33 * s, 0.34 * s}));
    SceneNode head =
        Block("Head", "sphere", f.skin, {0, 0.62 * s, 0}, {0.36 * s, 0.36 * s, 0.36 * s});
    // The hair is a child of the scaled head, so its numbers are fractions of the head and take no
    // `s`. A width of 1.02 makes it a little wider than the head at any height.
    if (!f.hair.empty())
        head.Add(Block("Hair", "sphere", f.hair, {0, 0.18, -0.08}, {1.02, 0.7, 0.95}));
    spine.Add(std::move(head));
    spine.Add(Limb("ArmL", {-0.32 * s, 0.32 * s, 0}, 0.62 * s, 0.13 * s, f.shirt));
    spine.Add(Limb("ArmR", {0.32 * s, 0.32 * s, 0}, 0.62 * s, 0.13 * s, f.shirt));
    SceneNode hips("Hips");
    // At full height the hips are at 0.92 and the legs hang down 0.9, which ends them at 0.02,
    // just above the ground.
    hips.At({0, 0.92 * s, 0}).Add(std::move(spine));
    hips.Add(Limb("LegL", {-0.12 * s, 0, 0}, 0.9 * s, 0.17 * s, f.pants));
    hips.Add(Limb("LegR", {0.12 * s, 0, 0}, 0.9 * s, 0.17 * s, f.pants));
    return hips;
}

Figure FigureOf(int type, std::size_t index, const Palette& look) {
    Figure f;
    // Shirts repeat every four figures and skin tones every three, so a pairing comes back after
    // twelve. These are defaults that the switch below overrides for some types, so they have to
    // be set first.
    f.shirt = look.shirts[index % look.shirts.size()];
    f.pants = look.pants;
    f.skin = (index % 3 == 1) ? "#c68642" : (index % 3 == 2 ? "#8d5524" : "#f1c27d");
    f.hair = {};  // bald heads keep the object count down; only some types wear hair
    switch (type) {
        case 3:
            f.height = 1.6;
            f.hair = "#d8d8d8";
            f.shirt = "#b39ddb";
            break;
        case 4:
        case 7:
            f.height = 1.35;
            break;
        case 5:
        case 8:
            f.height = 1.35;
            f.hair = "#6d3b1f";
            break;
        case kPoliceType:
            f.shirt = "#1e3a8a";
            f.pants = "#0f1f4d";
            f.hair = "#1e3a8a";
            break;
        default:
            break;
    }
    return f;
}

// What the figure holds: a phone, headphones, a money bag or a pistol.
void AddProp(SceneNode& body, int type, double height) {
    // Props are placed by the figure's height but mostly keep their size: for a height of 1.35 the
    // money bag hangs at about 0.41 and is as big as ever. They belong to the body and not to an
    // arm, so a bending arm does not carry them along.
    const double s = height / 1.8;
    switch (type) {
        case 2:
            body.Add(Block("Phone", "box", "#212121", {0.22 * s, 1.55 * s, 0.18 * s},
                           {0.08, 0.16, 0.03}));
            break;
        case 6:
            body.Add(Block("Headset", "box", "#e53935", {0, 1.62 * s, 0}, {0.44 * s, 0.12, 0.14}));
            break;
        case 7:
        case 8:
            body.Add(Block("MoneyBag", "sphere", "#f2c94c", {0.42 * s, 0.55 * s, 0.12},
                           {0.42, 0.48, 0.36}));
            break;
        default:
            break;
    }
}

// An officer's sight, muzzle effect and bullet spawn point, below the body.
void AddPoliceGear(SceneNode& body) {
    // Not scaled, because FigureOf leaves the police at the full 1.8. The barrel ends at z 0.65,
    // and the muzzle effect at 0.7 and the point at 0.75 lie just in front of it.
    body.Add(Block("Pistol", "box", "#111111", {0.32, 1.25, 0.45}, {0.1, 0.14, 0.4}));
    body.Add(Block("Scope1", "sphere", "#ffffff", {0.32, 1.32, 1.6}, {0.2, 0.2, 0.2}));
    body.Add(SceneNode("FX_Shoot").At({0.32, 1.27, 0.7}).With(Burst("#ffb300", 10, false)));
    body.Add(SceneNode("Point").At({0.32, 1.27, 0.75}));
}

SceneNode Npc(const NpcSpot& spot, std::size_t index, const Palette& look) {
    const bool police = spot.type == kPoliceType;
    const Figure figure = FigureOf(spot.type, index, look);
    SceneNode body("Body");
    // The animation, ragdoll and pose components sit on this inner node, while the collider and
    // the rigid body go on the outer one that is placed on the track.
    body.With(Animator(police ? "Police" : "Npc", IdleState(spot.type)))
        .With({{"type", "Ragdoll"}})
        .With(PoseDriver(figure.height));
    body.Add(Skeleton(figure));
    AddProp(body, spot.type, figure.height);
    if (police)
        AddPoliceGear(body);

    // Named after the type and not numbered, so two figures of type 7 are both called NPC7.
    SceneNode npc("NPC" + std::to_string(spot.type));
    // Facing the oncoming player.
    npc.At({spot.at.x, 0, spot.at.z}).Turn({0, 180, 0}).With(KinematicBody());
    // Centred at half the height, so the capsule stands on the ground for every figure.
    npc.With(CapsuleCollider(0.45, figure.height, {0, figure.height / 2, 0}));
    npc.Add(std::move(body));
    if (!police) {
        npc.Add(SceneNode("FX_Exclamations1")
                    .At({0, figure.height + 0.5, 0})
                    .With(Burst("#ffd21f", 12, false)));
    }
    // Goes by type and not by list, so a type 7 or 8 entered among the bystanders gets the heart
    // too.
    if (spot.type == 7 || spot.type == 8) {
        npc.Add(SceneNode("FX_Heart1")
                    .At({0, figure.height + 0.4, 0})
                    .With(Mesh("sphere", "#ff4f7a"))
                    .Scale({0.3, 0.3, 0.3}));
    }
    return npc;
}

SceneNode NpcGroup(const LevelDescription& level, const Palette& look) {
    SceneNode group("NPC");
    // Runs on through all three lists, so the shirt and skin cycles do not restart with each.
    // Adding a bystander therefore changes the colours of the figures after it.
    std::size_t index = 0;
    // Pointers, because an initializer list of the vectors themselves would copy them.
    for (const auto* list : {&level.bystanders, &level.moneyCarriers, &level.police})
        for (const NpcSpot& spot : *list)
            group.Add(Npc(spot, index++, look));
    return group;
}

// ---------------------------------------------------------------- vehicles

SceneNode PoliceMan(const Palette& look) {
    // The police type fixes shirt, trousers and hair, so the index 0 decides nothing but the skin
    // tone.
    Figure f = FigureOf(kPoliceType, 0, look);
    SceneNode man("PoliceMan");
    // In the car's frame, this is beside it: the car's collider ends at x 1.1. This figure has no
    // collider, ragdoll or pistol, unlike the officers made by Npc.
    man.At({1.6, 0, 1.2})
        .With(Animator("PoliceMan", "Ani_NpcStandby1"))
        .With(PoseDriver(f.height))
        .Add(Skeleton(f));
    return man;
}

SceneNode Vehicle(const VehicleSpot& spot, const Palette& look) {
    const V3 at{spot.at.x, 0, spot.at.z};
    switch (spot.kind) {
        case VehicleKind::Car: {
            // Vehicles are named by kind without a number, so two cars on a level share one name.
            SceneNode car("SportsCars");
            car.At(at).With(BoxCollider({2.2, 1.6, 4.4}, {0, 0.8, 0}, true));
            car.Add(SceneNode("CarBody").With(Mesh("car", look.car)));
            car.Add(Block("Spoiler", "box", "#222222", {0, 1.15, -1.9}, {1.8, 0.1, 0.35}));
            return car;
        }
        case VehicleKind::Motorcycle: {
            SceneNode bike("Motorcycle");
            bike.At(at).With(BoxCollider({1.2, 1.4, 2.4}, {0, 0.7, 0}, true));
            bike.Add(SceneNode("BikeBody").With(Mesh("motorcycle", look.motorcycle)));
            bike.Add(Block("Seat", "box", "#111111", {0, 0.82, -0.25}, {0.4, 0.1, 0.6}));
            return bike;
        }
        case VehicleKind::Police: {
            SceneNode car("PoliceCar");
            car.At(at).With(BoxCollider({2.2, 1.6, 4.4}, {0, 0.8, 0}, true));
            // The colours are fixed here and not taken from the palette, so the police car looks
            // the same in both skins.
            car.Add(SceneNode("CarBody").With(Mesh("car", "#f5f5f5")));
            car.Add(Block("Door Stripe", "box", "#1e3a8a", {0, 0.7, 0}, {1.94, 0.25, 2.4}));
            car.Add(Block("SirenRed", "box", "#e53935", {-0.3, 1.6, -0.3}, {0.5, 0.18, 0.3}));
            car.Add(Block("SirenBlue", "box", "#1e88e5", {0.3, 1.6, -0.3}, {0.5, 0.18, 0.3}));
            car.Add(PoliceMan(look));
            return car;
        }
    }
    // Reached only by a value outside the enum, since each of the three kinds returns from its own
    // case.
    return SceneNode("Vehicle");
}

SceneNode VehicleGroup(const LevelDescription& level, const Palette& look) {
    SceneNode group("Vehicle");
    for (const VehicleSpot& spot : level.vehicles)
        group.Add(Vehicle(spot, look));
    return group;
}

// ---------------------------------------------------------------- bank

// The bank stands across the opening's run: the player starts inside at
// (15, 0, 0) facing -x, kicks the doors open outwards and runs to the origin.
// In its own frame x runs along the facade towards world +z and z points out
// of the doors towards world -x.
//
// The bank camera looks on from high up on the track's near side (world -z,
// the bank's left), so the left half of the front is a shop window whose sill
// and header both stay clear of the line from that camera to the player
// inside; the doors are lower than the doorway, so that the left one, swung
// open, stays below the line while the player runs past it, and the lintel
// stays above it. The columns stand off to the sides of that line.
SceneNode Bank(const Palette& look) {
    constexpr double kDoorHeight = 2.1;
    constexpr double kDoorwayHeight = 2.9;
    constexpr double kWallHeight = 5;
    constexpr double kSillHeight = 1.2;
    constexpr double kWindowTop = 4.4;
    // The whole building is made of meshes; none of its parts is given a collider here.
    SceneNode bank("Bank");
    // With this turn a local (x, z) lands at world x = 13.5 - z and world z = x. The back wall at
    // local z -7 therefore stands at world x 20.5, and the player at world x 15 is at local z
    // -1.5, behind the doors.
    bank.At({13.5, 0, 0}).Turn({0, -90, 0});
    SceneNode left("BankDoorL1");
    // Each door's node sits at its hinge on the edge of the doorway, with the panel shifted
    // inwards, so turning the node swings the door. Panels 1.48 wide leave a slit of 0.02 where
    // they meet.
    left.At({-1.5, 0, 0})
        .Add(Block("Panel", "box", look.bankDoor, {0.75, kDoorHeight / 2, 0},
                   {1.48, kDoorHeight, 0.15}));
    SceneNode right("BankDoorR1");
    right.At({1.5, 0, 0})
        .Add(Block("Panel", "box", look.bankDoor, {-0.75, kDoorHeight / 2, 0},
                   {1.48, kDoorHeight, 0.15}));
    bank.Add(std::move(left));
    bank.Add(std::move(right));
    // Sill and header leave the window open between them: the sill ends at 1.2 and the header
    // fills 4.4 to 5. Their centres and heights are worked out from the constants, so moving an
    // edge takes one change.
    bank.Add(
        Block("SillL", "box", look.bankWall, {-3.75, kSillHeight / 2, 0}, {4.5, kSillHeight, 0.4}));
    bank.Add(Block("HeaderL", "box", look.bankWall, {-3.75, (kWindowTop + kWallHeight) / 2, 0},
                   {4.5, kWallHeight - kWindowTop, 0.4}));
    bank.Add(Block("FacadeR", "box", look.bankWall, {3.75, kWallHeight / 2, 0},
                   {4.5, kWallHeight, 0.4}));
    // Fills the wall above the doorway from 2.9 to 5. The doors end at 2.1, which leaves 0.8 free
    // above them.
    bank.Add(Block("Lintel", "box", look.bankWall, {0, (kDoorwayHeight + kWallHeight) / 2, 0},
                   {3, kWallHeight - kDoorwayHeight, 0.4}));
    bank.Add(Block("Sign", "box", look.bankTrim, {0, 5.4, 0.1}, {5, 0.8, 0.3}));
    bank.Add(Block("ColumnL", "cylinder", look.bankTrim, {-5.2, 2.5, 0.5}, {0.5, 2.5, 0.5}));
    bank.Add(Block("ColumnR", "cylinder", look.bankTrim, {2.2, 2.5, 0.5}, {0.5, 2.5, 0.5}));
    bank.Add(Block("WallL", "box", look.bankWall, {-6, 2.5, -3.5}, {0.4, 5, 7.4}));
    bank.Add(Block("WallR", "box", look.bankWall, {6, 2.5, -3.5}, {0.4, 5, 7.4}));
    bank.Add(Block("WallBack", "box", look.bankWall, {0, 2.5, -7}, {12.4, 5, 0.4}));
    bank.Add(Block("Floor", "box", "#d7ccc8", {0, 0.02, -3.5}, {12, 0.04, 7}));
    bank.Add(
        Block("Vault", "cylinder", "#9e9e9e", {0, 1.2, -6.6}, {2.2, 0.15, 2.2}).Turn({90, 0, 0}));
    return bank;
}

// ---------------------------------------------------------------- road and scenery

SceneNode Track(double length, Scenery scenery, const Palette& look) {
    // The road begins before the start and runs on past the finish. A length of 230 gives a road
    // from -20 to 270, so a span of 290 around the middle at 125.
    const double start = -20;
    const double end = length + 40;
    const double span = end - start;
    const double middle = (start + end) / 2;
    SceneNode track("Track");
    track.Add(Block("RoadSurface", "box", look.road, {0, -0.1, middle}, {9, 0.2, span}));
    // The lines at -1.5 and 1.5 lie halfway between lane centres 3 units apart. The road's top is
    // at 0, and the lines rest on it.
    track.Add(Block("LaneLineL", "box", look.laneLine, {-1.5, 0.005, middle}, {0.12, 0.01, span}));
    track.Add(Block("LaneLineR", "box", look.laneLine, {1.5, 0.005, middle}, {0.12, 0.01, span}));
    // Kerb, sidewalk and ground join without gaps: the kerb covers 4.5 to 4.9 from the middle, the
    // sidewalk goes on to 7.7 and the ground starts there. Changing one width means moving its
    // neighbours.
    track.Add(Block("KerbL", "box", look.kerb, {-4.7, 0.06, middle}, {0.4, 0.32, span}));
    track.Add(Block("KerbR", "box", look.kerb, {4.7, 0.06, middle}, {0.4, 0.32, span}));
    track.Add(Block("SidewalkL", "box", look.sidewalk, {-6.3, 0.04, middle}, {2.8, 0.16, span}));
    track.Add(Block("SidewalkR", "box", look.sidewalk, {6.3, 0.04, middle}, {2.8, 0.16, span}));
    // Longer than the road and shifted forward: it runs from -70 to 210 beyond the track's length,
    // which carries it under the hills at length + 170.
    track.Add(
        Block("GroundL", "box", look.ground, {-67.7, -0.06, middle + 60}, {120, 0.1, span + 220}));
    const bool water = scenery == Scenery::Harbour;
    // In the harbour the right side becomes water and lies lower, so the sidewalk's edge stands
    // above it like a quay.
    track.Add(Block(water ? "WaterR" : "GroundR", "box", water ? look.water : look.ground,
                    {67.7, water ? -0.4 : -0.06, middle + 60}, {120, 0.1, span + 220}));
    // The opening's run from the bank's doors to the start of the track.
    track.Add(Block("Plaza", "box", look.sidewalk, {9.1, 0.05, 0}, {8.8, 0.1, 6}));
    return track;
}

SceneNode Prop(Skin skin, std::size_t index, V3 at, const Palette& look) {
    if (skin == Skin::A) {
        SceneNode tree(Numbered("Tree", index));
        // The trunk is itself the scaled node, so the crown is given in trunk units: 6 * 0.3 makes
        // it 1.8 wide, 1.5 * 1.2 makes it 1.8 tall, and its centre is 1.2 + 1.5 * 1.2 = 3 above
        // the ground.
        tree.At({at.x, 1.2, at.z}).Scale({0.3, 1.2, 0.3}).With(Mesh("cylinder", look.trunk));
        tree.Add(Block("Crown", "sphere", look.crown, {0, 1.5, 0}, {6, 1.5, 6}));
        return tree;
    }
    SceneNode lamp(Numbered("Lamp", index));
    // The same holds here: the pole is 4 tall, and the lantern sits at 2 + 1.1 * 2 = 4.2, about
    // 0.56 wide and 0.5 tall.
    lamp.At({at.x, 2, at.z}).Scale({0.14, 2, 0.14}).With(Mesh("cylinder", look.pole));
    lamp.Add(Block("Lantern", "sphere", look.lamp, {0, 1.1, 0}, {4, 0.25, 4}));
    return lamp;
}

SceneNode Building(std::size_t index, double side, double z, Scenery scenery, Dice& dice,
                   const Palette& look) {
    // Each draw moves the Dice on for all later ones. Adding, dropping or reordering a draw in
    // this function changes the buildings of every level that follow it.
    const std::string_view color = look.buildings[dice.Pick(look.buildings.size())];
    double width = dice.Between(12, 20);
    double depth = dice.Between(8, 12);
    double height = dice.Between(8, 22);
    std::string stem = "Building";
    // The draws above have been made by now even where their results are replaced, and the draws
    // here come on top of them.
    if (scenery == Scenery::Park) {
        stem = "Pavilion";
        height = dice.Between(2.5, 4.5);
        depth = dice.Between(4, 7);
    } else if (scenery == Scenery::Harbour) {
        stem = "Container";
        width = 6;
        depth = 2.5;
        // One to three containers high, so 2.6, 5.2 or 7.8.
        height = 2.6 * static_cast<double>(1 + dice.Pick(3));
    }
    // Adding half the depth keeps the near face at least 9.5 from the middle, past the sidewalk's
    // edge at 7.7. A depth of 10 set back by 2 puts the centre at 9.5 + 5 + 2 = 16.5.
    const double x = side * (9.5 + depth / 2 + dice.Between(0, 3));
    // Depth runs across the track and width along it, so the long side of a building faces the
    // road.
    return Block(Numbered(stem, index), "box", color, {x, height / 2, z}, {depth, height, width});
}

SceneNode SceneryGroup(double length, Scenery scenery, Skin skin, Dice& dice, const Palette& look) {
    SceneNode group("Scenery");
    constexpr double kPropSpacing = 22;
    std::size_t props = 0;
    // The right side is set half a spacing, 11 units, further on, so the props alternate. Both
    // sides share one counter: the left has the odd numbers and the right the even ones.
    for (double z = -10; z <= length + 20; z += kPropSpacing) {
        group.Add(Prop(skin, props++, {-6.6, 0, z}, look));
        group.Add(Prop(skin, props++, {6.6, 0, z + kPropSpacing / 2}, look));
    }
    // Harbour containers stand on the quay side only; the other side is water.
    const bool rightSide = scenery != Scenery::Harbour;
    const double spacing = scenery == Scenery::City ? 24 : 30;
    std::size_t buildings = 0;
    // The right row starts half a spacing later as well. In the city its first building is centred
    // at z 24 and, at most 20 wide, begins no earlier than 14, clear of the bank, whose side wall
    // ends near 6.2.
    for (double z = 12; z <= length + 30; z += spacing) {
        group.Add(Building(buildings++, -1, z, scenery, dice, look));
        if (rightSide)
            group.Add(Building(buildings++, 1, z + spacing / 2, scenery, dice, look));
    }
    return group;
}

}  // namespace

std::string BuildLevelScene(const LevelDescription& description, Skin skin) {
    const Palette& look = PaletteFor(skin);
    // Resolved once for the skin, so that Track and SceneryGroup agree: water in the one goes with
    // the missing right-hand row in the other.
    const Scenery scenery = SceneryFor(description, skin);
    // A new Dice for each scene, so the result does not depend on which scenes were built before
    // it.
    Dice dice(description.level, skin);
    std::vector<SceneNode> roots;
    roots.push_back(CameraRig());
    roots.push_back(ThemeList(description.length));
    roots.push_back(EndGroup(description.length));
    roots.push_back(ObstacleGroup(description, skin, look));
    roots.push_back(NpcGroup(description, look));
    roots.push_back(VehicleGroup(description, look));
    roots.push_back(Bank(look));
    roots.push_back(Track(description.length, scenery, look));
    roots.push_back(SceneryGroup(description.length, scenery, skin, dice, look));
    return WriteScene(SceneNameFor(description, skin), roots);
}

}  // namespace Level
