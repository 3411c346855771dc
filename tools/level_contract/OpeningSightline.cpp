/*
 * Replays the bank opening without the game and reports which rendered objects come between the
 * camera and the player's chest, and when. FindHiddenOpening reads the scene into a tree of nodes,
 * finds the bank, its doors and the camera rig, then steps through the opening at the physics
 * rate. Each step places the camera and the player, and tests the line between them against the
 * solids of a Layout, which holds the scene for one position of the doors. The camera views come
 * from the settings asset through LoadOpeningViews, which has to succeed before there is anything
 * to replay.
 */
#include "OpeningSightline.h"

#include "engine/core/FileBytes.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

namespace LevelContract {
namespace {

using Json = nlohmann::json;

// The opening's timeline and path, as the player entity plays them.
constexpr glm::dvec3 kBankStart{15, 0, 0};
constexpr glm::dvec3 kTrackStart{0, 0, 0};
// Times are seconds from the start of the opening. The doors turn from 1.0 to 1.5, the player runs
// out from 1.5 to 3.5, and the camera swings from 4.7 to 5.2, which is where the 260 steps of 1/50
// s end.
constexpr double kDoorsOpenAt = 1.0;
constexpr double kDoorsSeconds = 0.5;
constexpr double kRunOutAt = 1.5;
constexpr double kRunSeconds = 2.0;
constexpr double kSwingAt = 4.7;
constexpr double kSwingSeconds = 0.5;
constexpr int kPhysicsStepsPerSecond = 50;
constexpr int kOpeningSteps = 260;  // 5.2 s
constexpr double kChestHeight = 1.0;
constexpr std::string_view kPlayerRootName = "PlayerRoot";

// The mesh shapes the line can be tested against; a node with another mesh, or none, is None and
// never blocks.
enum class Shape { None, Box, Sphere, Cylinder };

// A scene node with the transform, mesh shape and camera flag the replay needs. Values are copied
// out of the JSON, and `parent` stays valid because nodes are held by unique_ptr.
struct Node {
    std::string name;
    std::string tag;
    glm::dvec3 position{0};
    glm::dvec3 euler{0};  // degrees
    glm::dvec3 scale{1};
    Shape shape = Shape::None;
    bool hasCamera = false;
    std::vector<std::unique_ptr<Node>> children;
    const Node* parent = nullptr;

    std::string Path() const { return parent ? parent->Path() + "/" + name : name; }
};

// Takes the vector whole or not at all: a missing key, a length other than three or one entry that
// is not a number gives the full fallback, never a mix of the two.
glm::dvec3 ReadVec3(const Json& node, const char* key, glm::dvec3 fallback) {
    const auto it = node.find(key);
    if (it == node.end() || !it->is_array() || it->size() != 3)
        return fallback;
    for (const Json& value : *it)
        if (!value.is_number())
            return fallback;
    return {(*it)[0].get<double>(), (*it)[1].get<double>(), (*it)[2].get<double>()};
}

Shape ShapeOf(const Json& meshRenderer) {
    const std::string mesh = meshRenderer.value("mesh", std::string());
    if (mesh == "box")
        return Shape::Box;
    if (mesh == "sphere")
        return Shape::Sphere;
    if (mesh == "cylinder")
        return Shape::Cylinder;
    return Shape::None;
}

void ReadComponents(const Json& node, Node& out) {
    const auto components = node.find("components");
    if (components == node.end() || !components->is_array())
        return;
    for (const Json& component : *components) {
        if (!component.is_object())
            continue;
        const std::string type = component.value("type", std::string());
        // The first MeshRenderer with a known mesh decides the shape; later ones do not replace
        // it.
        if (type == "MeshRenderer" && out.shape == Shape::None)
            out.shape = ShapeOf(component);
        out.hasCamera = out.hasCamera || type == "Camera";
    }
}

// An entry that is not an object becomes an empty node, keeping its place among its siblings for
// the first-child steps of the rig. Missing transform fields leave position 0, rotation 0 and
// scale 1.
std::unique_ptr<Node> ReadNode(const Json& node, const Node* parent) {
    auto out = std::make_unique<Node>();
    out->parent = parent;
    if (!node.is_object())
        return out;
    out->name = node.value("name", std::string("GameObject"));
    if (const auto tag = node.find("tag"); tag != node.end() && tag->is_string())
        out->tag = tag->get<std::string>();
    if (const auto transform = node.find("transform");
        transform != node.end() && transform->is_object()) {
        out->position = ReadVec3(*transform, "position", out->position);
        out->euler = ReadVec3(*transform, "rotation", out->euler);
        out->scale = ReadVec3(*transform, "scale", out->scale);
    }
    ReadComponents(node, *out);
    if (const auto children = node.find("children"); children != node.end() && children->is_array())
        for (const Json& child : *children)
            out->children.push_back(ReadNode(child, out.get()));
    return out;
}

// The engine's Euler convention: roll first, then pitch, then yaw.
glm::dquat FromEuler(glm::dvec3 degrees) {
    const glm::dvec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::dvec3(0, 1, 0)) * glm::angleAxis(r.x, glm::dvec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::dvec3(0, 0, 1));
}

// The product acts from right to left: a point is scaled, then turned, then moved into the
// parent's space. Another order would let the scale stretch the offset or the turn swing it round.
glm::dmat4 Local(glm::dvec3 position, const glm::dquat& rotation, glm::dvec3 scale) {
    return glm::translate(glm::dmat4(1), position) * glm::mat4_cast(rotation) *
           glm::scale(glm::dmat4(1), scale);
}

glm::dmat4 Local(const Node& node) {
    return Local(node.position, FromEuler(node.euler), node.scale);
}

// Goes depth first: a node is tried before its children, and its whole subtree before the next
// sibling. Descendant differs in trying all direct children first.
template <typename Match>
const Node* FindFirst(const std::vector<std::unique_ptr<Node>>& nodes, Match match) {
    for (const auto& node : nodes) {
        if (match(*node))
            return node.get();
        if (const Node* found = FindFirst(node->children, match))
            return found;
    }
    return nullptr;
}

// The game's descendant search: direct children first, then each subtree.
const Node* Descendant(const Node& parent, std::string_view name) {
    for (const auto& child : parent.children)
        if (child->name == name)
            return child.get();
    for (const auto& child : parent.children)
        if (const Node* found = Descendant(*child, name))
            return found;
    return nullptr;
}

// The chain from just below `from` down to `to`, top first; empty when `to`
// does not lie below `from`.
std::vector<const Node*> ChainBelow(const Node& from, const Node& to) {
    std::vector<const Node*> chain;
    for (const Node* node = &to; node != nullptr && node != &from; node = node->parent)
        chain.push_back(node);
    // A climb that never met `from` ends at a root, whose parent is null, so the last link tells
    // the two cases apart. `to` equal to `from` gives an empty chain as well.
    if (chain.empty() || chain.back()->parent != &from)
        return {};
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// The camera rig: the tagged object, its first-child chain of root, arm and
// camera point, and the camera's fixed place below the point.
struct Rig {
    const Node* follower = nullptr;
    const Node* root = nullptr;
    const Node* arm = nullptr;
    const Node* point = nullptr;
    glm::dmat4 pointToCamera{1};
};

// Passes null through, so FindRig can chain three calls and test just the last result.
const Node* FirstChild(const Node* node) {
    return node != nullptr && !node->children.empty() ? node->children.front().get() : nullptr;
}

std::optional<Rig> FindRig(const std::vector<std::unique_ptr<Node>>& roots) {
    Rig rig;
    rig.follower = FindFirst(roots, [](const Node& n) { return n.tag == "CameraFollower"; });
    rig.root = FirstChild(rig.follower);
    rig.arm = FirstChild(rig.root);
    rig.point = FirstChild(rig.arm);
    if (rig.point == nullptr)
        return std::nullopt;
    const Node* camera = FindFirst(
        rig.point->children, [](const Node& n) { return n.hasCamera && n.tag == "MainCamera"; });
    if (camera == nullptr)
        return std::nullopt;
    // The chain runs top first, so multiplying on the right builds the map from the camera's space
    // up to the point's. It is computed once, since nothing below the point moves during the
    // opening.
    for (const Node* link : ChainBelow(*rig.point, *camera))
        rig.pointToCamera = rig.pointToCamera * Local(*link);
    return rig;
}

double Mix(double from, double to, double share) {
    return from + (to - from) * share;
}

// Yaw is tweened the shortest way round.
double MixAngle(double from, double to, double share) {
    // The remainder lies within -180..180. From 350 to 10 the difference of -340 becomes 20, so
    // half way is 360, not 180. The result may leave 0..360, which makes no difference to a
    // rotation.
    return from + std::remainder(to - from, 360.0) * share;
}

// The view's offset has its z turned round to become the point's local position: {0, 3, 5} gives
// {0, 3, -5}.
glm::dvec3 PointGoal(const CameraPose& pose) {
    return {pose.offset[0], pose.offset[1], -pose.offset[2]};
}

// The camera's world position with the rig `swing` of the way from the bank
// view to the running view.
glm::dvec3 CameraPosition(const Rig& rig, const OpeningViews& views, double swing) {
    // The timeline replaces the follower's position, the root's yaw, the arm's pitch and the
    // point's position; the other parts of these transforms come from the scene. A swing of 0 is
    // the bank view and 1 the running view.
    const glm::dvec3 rigAt = glm::mix(kBankStart, kTrackStart, swing);
    const double yaw = MixAngle(views.bank.rotate, views.running.rotate, swing);
    const double pitch = Mix(views.bank.evel, views.running.evel, swing);
    const glm::dvec3 point = glm::mix(PointGoal(views.bank), PointGoal(views.running), swing);
    const glm::dmat4 world = Local(rigAt, FromEuler(rig.follower->euler), rig.follower->scale) *
                             Local(rig.root->position, FromEuler({0, yaw, 0}), rig.root->scale) *
                             Local(rig.arm->position, FromEuler({pitch, 0, 0}), rig.arm->scale) *
                             Local(point, FromEuler(rig.point->euler), rig.point->scale) *
                             rig.pointToCamera;
    // The fourth column of the matrix is where the camera's own origin lands in the world.
    return glm::dvec3(world[3]);
}

// `openEuler` is the door's full local rotation when open, in degrees, not a turn added to the one
// in the scene.
struct Door {
    const Node* node = nullptr;
    glm::dvec3 openEuler{0};
};

// A rendered object in world space, kept as the map from world space into
// its mesh's own unit space.
struct Solid {
    const Node* node = nullptr;
    Shape shape = Shape::None;
    glm::dmat4 worldToMesh{1};
};

// The scene's solids for one share of the door movement, gathered in the constructor. It keeps a
// reference to the door list and pointers to the nodes, so both must outlive it.
class Layout {
public:
    Layout(const std::vector<std::unique_ptr<Node>>& roots, const std::vector<Door>& doors,
           double doorShare)
        : doors_(doors), doorShare_(doorShare) {
        for (const auto& root : roots)
            Collect(*root, glm::dmat4(1));
    }

    const std::vector<Solid>& Solids() const { return solids_; }

private:
    glm::dmat4 LocalOf(const Node& node) const {
        for (const Door& door : doors_) {
            if (door.node != &node)
                continue;
            // The turn is blended between the two rotations, not angle by angle. At 1.1 s the
            // share is 0.2, so a door that rests at yaw 0 and opens to -90 stands at -18.
            const glm::dquat turned =
                glm::slerp(FromEuler(node.euler), FromEuler(door.openEuler), doorShare_);
            return Local(node.position, turned, node.scale);
        }
        return Local(node);
    }

    void Collect(const Node& node, const glm::dmat4& parentWorld) {
        // The player's own meshes surround the chest the line ends at and would count as hiding
        // it, so that whole subtree is left out.
        if (node.name == kPlayerRootName)
            return;
        const glm::dmat4 world = parentWorld * LocalOf(node);
        // A matrix with a determinant near zero, such as one with a scale of 0 on an axis, has no
        // usable inverse, so the node is not kept as a solid. Its children are still visited.
        if (node.shape != Shape::None && std::abs(glm::determinant(world)) > 1e-12)
            solids_.push_back({&node, node.shape, glm::inverse(world)});
        for (const auto& child : node.children)
            Collect(*child, world);
    }

    const std::vector<Door>& doors_;
    double doorShare_;
    std::vector<Solid> solids_;
};

// Segment a + u (b - a), u in [0, 1], against the mesh's unit shape.
bool SegmentMeetsBox(glm::dvec3 a, glm::dvec3 b) {
    const glm::dvec3 d = b - a;
    double low = 0;
    double high = 1;
    for (int axis = 0; axis < 3; ++axis) {
        // A segment parallel to these faces is either outside them all along, or inside and sets
        // no limit. Dividing by its near-zero step has to be avoided.
        if (std::abs(d[axis]) < 1e-12) {
            if (std::abs(a[axis]) > 0.5)
                return false;
            continue;
        }
        double enter = (-0.5 - a[axis]) / d[axis];
        double leave = (0.5 - a[axis]) / d[axis];
        // A segment running towards the negative side meets the far face first, so the two values
        // change places.
        if (enter > leave)
            std::swap(enter, leave);
        low = std::max(low, enter);
        high = std::min(high, leave);
        if (low > high)
            return false;
    }
    return true;
}

// The closest approach to the y axis over u in [low, high], squared.
double NearestToAxisSquared(glm::dvec3 a, glm::dvec3 d, double low, double high) {
    const glm::dvec2 a2{a.x, a.z};
    const glm::dvec2 d2{d.x, d.z};
    const double length2 = glm::dot(d2, d2);
    // Minimises the distance in the xz plane and clamps to the allowed stretch, which needs low <=
    // high. From (-1, 0.3) with step (2, 0) over 0..1, u is 0.5 and the squared distance 0.09. A
    // segment parallel to the axis is equally far everywhere, so `low` will do.
    const double u = length2 < 1e-12 ? low : std::clamp(-glm::dot(a2, d2) / length2, low, high);
    const glm::dvec2 nearest = a2 + u * d2;
    return glm::dot(nearest, nearest);
}

// The engine's cylinder: radius 0.5 around y, from y -1 to 1.
bool SegmentMeetsCylinder(glm::dvec3 a, glm::dvec3 b) {
    const glm::dvec3 d = b - a;
    double low = 0;
    double high = 1;
    // The segment is first cut to the height between the caps. Without that, its closest approach
    // to the axis could lie above or below the cylinder and still count as a hit.
    if (std::abs(d.y) < 1e-12) {
        if (std::abs(a.y) > 1)
            return false;
    } else {
        double enter = (-1 - a.y) / d.y;
        double leave = (1 - a.y) / d.y;
        if (enter > leave)
            std::swap(enter, leave);
        low = std::max(low, enter);
        high = std::min(high, leave);
        if (low > high)
            return false;
    }
    // Compares squares to spare a root: 0.25 is the radius 0.5 squared, and touching the surface
    // counts.
    return NearestToAxisSquared(a, d, low, high) <= 0.25;
}

// Finds the point of the segment nearest the centre and compares its squared distance with the
// squared radius. Clamping u keeps it between the two ends; a segment of no length is tested as
// its first point.
bool SegmentMeetsSphere(glm::dvec3 a, glm::dvec3 b) {
    const glm::dvec3 d = b - a;
    const double length2 = glm::dot(d, d);
    const double u = length2 < 1e-12 ? 0 : std::clamp(-glm::dot(a, d) / length2, 0.0, 1.0);
    const glm::dvec3 nearest = a + u * d;
    return glm::dot(nearest, nearest) <= 0.25;
}

// Moves both ends into the mesh's own space instead of moving the mesh. The map keeps straight
// lines straight, so turned and unevenly scaled objects need no tests of their own: in a box
// scaled by 4 at the origin, world x 1 becomes 0.25, inside the 0.5 face.
bool Blocks(const Solid& solid, glm::dvec3 from, glm::dvec3 to) {
    const glm::dvec3 a = glm::dvec3(solid.worldToMesh * glm::dvec4(from, 1));
    const glm::dvec3 b = glm::dvec3(solid.worldToMesh * glm::dvec4(to, 1));
    switch (solid.shape) {
        case Shape::Box:
            return SegmentMeetsBox(a, b);
        case Shape::Sphere:
            return SegmentMeetsSphere(a, b);
        case Shape::Cylinder:
            return SegmentMeetsCylinder(a, b);
        case Shape::None:
            break;
    }
    return false;
}

// The part of a movement done at time t: 0 before it starts and 1 once it is over, so callers need
// no tests for either. `seconds` must not be 0.
double Share(double t, double start, double seconds) {
    return std::clamp((t - start) / seconds, 0.0, 1.0);
}

// Half way through the run, at 2.5 s, the share is 0.5 and the player is at x 7.5.
glm::dvec3 PlayerAt(double t) {
    return glm::mix(kBankStart, kTrackStart, Share(t, kRunOutAt, kRunSeconds));
}

// Two decimals are enough to tell the steps apart, since they lie 0.02 s apart.
std::string Seconds(double t) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", t);
    return text;
}

// When one object hides the player, first and last.
struct Hidden {
    const Node* node = nullptr;
    double first = 0;
    double last = 0;
};

// Relies on times arriving in rising order: the first call for a node fixes `first`, later ones
// move `last`. The entry is a span, so a node that hides the player at 1.00 and again at 3.00 is
// described as 1.00-3.00, and nodes stay in the order they first got in the way.
void Note(std::vector<Hidden>& hidden, const Node* node, double t) {
    for (Hidden& entry : hidden)
        if (entry.node == node) {
            entry.last = t;
            return;
        }
    hidden.push_back({node, t, t});
}

std::string Describe(const Hidden& entry) {
    const std::string when = entry.first == entry.last
                                 ? Seconds(entry.first) + " s"
                                 : Seconds(entry.first) + "-" + Seconds(entry.last) + " s";
    return "\"" + entry.node->Path() + "\" stands between the bank opening's camera and the " +
           "player at " + when;
}

constexpr std::string_view kGameSettingAsset = "Assets/GameMain/Configs/GameSetting.asset";

// A view field of the settings asset: the name of a view asset, or the view
// written in place.
std::optional<CameraPose> ReadView(const Json& setting, const char* key,
                                   const std::filesystem::path& contentRoot, std::string& error) {
    const auto it = setting.find(key);
    const std::string where = std::string(kGameSettingAsset) + ": \"" + key + "\"";
    if (it != setting.end() && it->is_object()) {
        // The nested object is written back to text so that both forms of a view go through the
        // same parser and rules.
        std::optional<CameraPose> pose = ParseCameraPose(it->dump(), error);
        if (!pose)
            error = where + ": " + error;
        return pose;
    }
    if (it == setting.end() || !it->is_string()) {
        error = where + ": names no camera view";
        return std::nullopt;
    }
    // The name is taken relative to the content root, as is the settings asset's own path.
    const std::filesystem::path path = contentRoot / it->get<std::string>();
    const std::optional<std::string> text = Engine::ReadFileBytes(path);
    if (!text) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    std::optional<CameraPose> pose = ParseCameraPose(*text, error);
    if (!pose)
        error = path.string() + ": " + error;
    return pose;
}

}  // namespace

// Both views are needed, so the first failure ends the load with nullopt and `error` naming the
// asset or field at fault.
std::optional<OpeningViews> LoadOpeningViews(const std::filesystem::path& contentRoot,
                                             std::string& error) {
    const std::filesystem::path settingPath = contentRoot / kGameSettingAsset;
    const std::optional<std::string> text = Engine::ReadFileBytes(settingPath);
    if (!text) {
        error = settingPath.string() + ": cannot be read";
        return std::nullopt;
    }
    const Json setting = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (setting.is_discarded() || !setting.is_object()) {
        error = settingPath.string() + ": not a settings asset (a JSON object)";
        return std::nullopt;
    }
    const std::optional<CameraPose> bank = ReadView(setting, "Camera_Bank", contentRoot, error);
    if (!bank)
        return std::nullopt;
    const std::optional<CameraPose> running =
        ReadView(setting, "Camera_PlayerMove", contentRoot, error);
    if (!running)
        return std::nullopt;
    return OpeningViews{*bank, *running};
}

std::optional<CameraPose> ParseCameraPose(std::string_view assetText, std::string& error) {
    const Json asset = Json::parse(assetText, nullptr, /*allow_exceptions=*/false);
    if (asset.is_discarded() || !asset.is_object()) {
        error = "not a camera view (a JSON object)";
        return std::nullopt;
    }
    // A key the asset leaves out keeps the value CameraPose starts with; a key that is present
    // with the wrong type fails the whole view.
    CameraPose pose;
    // Pairs each key with the address of its field in `pose`, so one loop reads and checks both
    // angles.
    const std::array<std::pair<const char*, double*>, 2> angles = {
        {{"rotate", &pose.rotate}, {"evel", &pose.evel}}};
    for (const auto& [key, field] : angles) {
        const auto it = asset.find(key);
        if (it == asset.end())
            continue;
        if (!it->is_number()) {
            error = std::string("\"") + key + "\" is not a number";
            return std::nullopt;
        }
        *field = it->get<double>();
    }
    if (const auto it = asset.find("offset"); it != asset.end()) {
        if (!it->is_array() || it->size() != 3 ||
            !std::all_of(it->begin(), it->end(), [](const Json& v) { return v.is_number(); })) {
            error = "\"offset\" is not three numbers";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < 3; ++i)
            pose.offset[i] = (*it)[i].get<double>();
    }
    return pose;
}

// The result is empty when nothing hides the player, and also when the text is not a scene or has
// no bank or complete camera rig, as there is then no opening to replay. The roots must outlive
// `hidden`, whose entries point at nodes and are described last.
std::vector<std::string> FindHiddenOpening(std::string_view sceneText, const OpeningViews& views) {
    const Json document = Json::parse(sceneText, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded() || !document.is_object() || !document.contains("objects") ||
        !document["objects"].is_array())
        return {};
    std::vector<std::unique_ptr<Node>> roots;
    for (const Json& node : document["objects"])
        roots.push_back(ReadNode(node, nullptr));

    const Node* bank = FindFirst(roots, [](const Node& n) { return n.name == "Bank"; });
    const std::optional<Rig> rig = FindRig(roots);
    if (bank == nullptr || !rig)
        return {};
    // A door that is not found is left out of the list, and the replay goes on without it. The two
    // leaves open in opposite directions.
    std::vector<Door> doors;
    if (const Node* left = Descendant(*bank, "BankDoorL1"))
        doors.push_back({left, {0, -90, 0}});
    if (const Node* right = Descendant(*bank, "BankDoorR1"))
        doors.push_back({right, {0, 90, 0}});

    std::vector<Hidden> hidden;
    std::optional<Layout> layout;
    // Lies outside the 0..1 that Share returns, so it cannot equal a real share.
    double layoutShare = -1;
    // The last step is included, so 261 instants are tested, from 0 to 5.2 s, when the camera
    // swing is complete.
    for (int step = 0; step <= kOpeningSteps; ++step) {
        const double t = static_cast<double>(step) / kPhysicsStepsPerSecond;
        const double doorShare = Share(t, kDoorsOpenAt, kDoorsSeconds);
        // Inverting the solids' matrices is worth doing only when a door has moved. The share
        // changes on the 25 steps after 1.0 s up to 1.5 s, so with the first one 26 layouts serve
        // the whole opening.
        if (!layout || doorShare != layoutShare) {
            layout.emplace(roots, doors, doorShare);
            layoutShare = doorShare;
        }
        const glm::dvec3 camera = CameraPosition(*rig, views, Share(t, kSwingAt, kSwingSeconds));
        // The line ends at a single point one unit above the player's feet, so an object that
        // covers other parts of the body but not the chest is not reported.
        const glm::dvec3 chest = PlayerAt(t) + glm::dvec3(0, kChestHeight, 0);
        for (const Solid& solid : layout->Solids())
            if (Blocks(solid, camera, chest))
                Note(hidden, solid.node, t);
    }
    std::vector<std::string> problems;
    problems.reserve(hidden.size());
    for (const Hidden& entry : hidden)
        problems.push_back(Describe(entry));
    return problems;
}

}  // namespace LevelContract
