/*
 * Parses a scene's JSON text, copies it into a tree of objects and reports, one line each, what
 * that tree lacks of the names, tags, components and colliders the game looks up. FindMissingNames
 * builds the roots and hands them to a Checker, whose checks run in a fixed order and append to
 * one shared list. A check first finds its top object by searching the scene, then looks for the
 * parts beneath it by child position, child name or descendant name. The tree points into the
 * parsed document, so the document has to outlive the checker.
 */
#include "LevelContract.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <memory>
#include <optional>

namespace LevelContract {
namespace {

using Json = nlohmann::json;

// A scene node reduced to what the checks read. `components` points into the parsed JSON and is
// null when the node has no component list. `parent` is a plain back pointer; it stays valid
// because objects are held by unique_ptr and keep their address when the vectors around them grow
// or move.
struct Object {
    std::string name;
    std::string tag;
    bool active = true;
    const Json* components = nullptr;
    std::vector<std::unique_ptr<Object>> children;
    const Object* parent = nullptr;

    std::string Path() const { return parent ? parent->Path() + "/" + name : name; }
};

// A node that is not a JSON object still gives an empty, nameless object, so its siblings keep
// their positions. The theme count and the rig's first-child steps depend on those positions.
std::unique_ptr<Object> ReadObject(const Json& node, const Object* parent) {
    auto object = std::make_unique<Object>();
    object->parent = parent;
    if (!node.is_object())
        return object;
    object->name = node.value("name", std::string("GameObject"));
    if (const auto tag = node.find("tag"); tag != node.end() && tag->is_string())
        object->tag = tag->get<std::string>();
    if (const auto active = node.find("active"); active != node.end() && active->is_boolean())
        object->active = active->get<bool>();
    if (const auto components = node.find("components");
        components != node.end() && components->is_array())
        object->components = &*components;
    if (const auto children = node.find("children");
        children != node.end() && children->is_array()) {
        for (const Json& child : *children)
            object->children.push_back(ReadObject(child, object.get()));
    }
    return object;
}

// Gives the first component of the type, as a pointer into the parsed document; entries that are
// not objects or carry no type are passed over.
const Json* FindComponent(const Object& object, std::string_view type) {
    if (object.components == nullptr)
        return nullptr;
    for (const Json& component : *object.components) {
        if (component.is_object() && component.value("type", std::string()) == type)
            return &component;
    }
    return nullptr;
}

constexpr std::array<std::string_view, 3> kColliderTypes = {"BoxCollider", "SphereCollider",
                                                            "CapsuleCollider"};

// The first collider of the wanted kind: triggers, solids or either.
enum class ColliderKind { Any, Trigger, Solid };

// Looks at the first component of each collider type. One without "isTrigger" counts as solid, and
// comparing its flag with "is a trigger wanted" serves both Trigger and Solid.
bool HasCollider(const Object& object, ColliderKind kind) {
    for (const std::string_view type : kColliderTypes) {
        const Json* collider = FindComponent(object, type);
        if (collider == nullptr)
            continue;
        const bool trigger = collider->value("isTrigger", false);
        if (kind == ColliderKind::Any || trigger == (kind == ColliderKind::Trigger))
            return true;
    }
    return false;
}

const Object* DirectChild(const Object& parent, std::string_view name) {
    for (const auto& child : parent.children)
        if (child->name == name)
            return child.get();
    return nullptr;
}

// The game's descendant search: the direct children first, then each child's
// subtree in child order.
const Object* Descendant(const Object& parent, std::string_view name) {
    // A direct child wins over a deeper namesake: with children A and X, where A holds an X of its
    // own, the second child is returned although A comes first.
    if (const Object* child = DirectChild(parent, name))
        return child;
    for (const auto& child : parent.children)
        if (const Object* found = Descendant(*child, name))
            return found;
    return nullptr;
}

// The object itself counts as well as what lies below it, and active flags play no part.
bool AnyInTree(const Object& object, std::string_view componentType) {
    if (FindComponent(object, componentType))
        return true;
    for (const auto& child : object.children)
        if (AnyInTree(*child, componentType))
            return true;
    return false;
}

// Owns the tree and gathers the problems. The Find methods search the scene from its roots and
// honour active flags; the Require methods look at or below one given object, ignore those flags
// and report what they do not find. A null result from either kind is already reported, so callers
// just skip the checks that depend on it.
class Checker {
public:
    explicit Checker(std::vector<std::unique_ptr<Object>> roots) : roots_(std::move(roots)) {}

    // The order of the calls is the order of the report lines. The list is moved out at the end,
    // so a checker serves for one run.
    std::vector<std::string> Run() {
        CheckCameraRig();
        CheckThemes();
        CheckEnd();
        CheckObstacles();
        CheckNpcs();
        CheckVehicles();
        CheckBank();
        return std::move(problems_);
    }

private:
    void Missing(const std::string& what) { problems_.push_back("missing " + what); }

    // Objects the engine's scene search can see once the reader has activated
    // the roots: every object whose non-root ancestors are all active.
    template <typename Match>
    void Collect(const Object& object, bool isRoot, Match match,
                 std::vector<const Object*>& out) const {
        // An inactive root is still searched, but an inactive object further down hides itself and
        // its whole subtree.
        if (!isRoot && !object.active)
            return;
        if (match(object))
            out.push_back(&object);
        for (const auto& child : object.children)
            Collect(*child, false, match, out);
    }

    // Several matches are a problem but do not stop the checks: they go on with the first one in
    // document order, a parent before its children. Two objects named "END" give one line starting
    // "2 objects answer to", and the first is then checked for its "EndLine".
    template <typename Match>
    const Object* FindUnique(Match match, const std::string& what) {
        std::vector<const Object*> found;
        for (const auto& root : roots_)
            Collect(*root, true, match, found);
        if (found.empty()) {
            Missing(what);
            return nullptr;
        }
        if (found.size() > 1)
            problems_.push_back(std::to_string(found.size()) + " objects answer to " + what +
                                "; the game takes the first, '" + found.front()->Path() + "'");
        return found.front();
    }

    const Object* FindByName(std::string_view name) {
        return FindUnique([name](const Object& o) { return o.name == name; },
                          "\"" + std::string(name) + "\"");
    }

    const Object* RequireChild(const Object& parent, std::string_view name) {
        const Object* child = DirectChild(parent, name);
        if (child == nullptr)
            Missing("\"" + std::string(name) + "\" under \"" + parent.Path() + "\"");
        return child;
    }

    const Object* RequireDescendant(const Object& parent, std::string_view name) {
        const Object* found = Descendant(parent, name);
        if (found == nullptr)
            Missing("\"" + std::string(name) + "\" below \"" + parent.Path() + "\"");
        return found;
    }

    void RequireComponent(const Object& object, std::string_view type) {
        if (FindComponent(object, type) == nullptr)
            Missing("a " + std::string(type) + " on \"" + object.Path() + "\"");
    }

    void RequireCollider(const Object& object, ColliderKind kind) {
        if (HasCollider(object, kind))
            return;
        const char* what = kind == ColliderKind::Trigger ? "a trigger collider"
                           : kind == ColliderKind::Solid ? "a solid (non-trigger) collider"
                                                         : "a collider";
        Missing(std::string(what) + " on \"" + object.Path() + "\"");
    }

    // The rig's links are known by position, not by name: starting at the tagged object, the first
    // child is taken three times, giving root, arm and camera point.
    void CheckCameraRig() {
        const Object* rig = FindUnique([](const Object& o) { return o.tag == "CameraFollower"; },
                                       "an object tagged \"CameraFollower\"");
        if (rig == nullptr)
            return;
        const Object* link = rig;
        for (const char* part : {"root", "arm", "camera point"}) {
            if (link->children.empty()) {
                Missing(std::string("the rig's ") + part + " (first child of \"" + link->Path() +
                        "\")");
                // Nothing further along the chain can be looked up once a link is missing, so one
                // line is enough.
                return;
            }
            link = link->children.front().get();
        }
        // The point is passed as a non-root, so an inactive point, or an inactive object between
        // it and the camera, makes the camera count as missing.
        std::vector<const Object*> cameras;
        Collect(
            *link, false,
            [](const Object& o) { return o.tag == "MainCamera" && FindComponent(o, "Camera"); },
            cameras);
        if (cameras.empty())
            Missing("a Camera tagged \"MainCamera\" below \"" + link->Path() + "\"");
    }

    void CheckThemes() {
        constexpr std::size_t kThemeCount = 4;  // the scene theme indices 0..3
        const Object* list = FindByName("ThemeList");
        if (list == nullptr)
            return;
        // The loop starts at the number of children present: with two children it reports theme 2
        // (child 3) and theme 3 (child 4). Four or more children give no line.
        for (std::size_t i = list->children.size(); i < kThemeCount; ++i)
            Missing("theme " + std::to_string(i) + " (child " + std::to_string(i + 1) +
                    " of \"ThemeList\")");
    }

    void CheckEnd() {
        const Object* end = FindByName("END");
        if (end == nullptr)
            return;
        if (const Object* line = RequireChild(*end, "EndLine"))
            RequireCollider(*line, ColliderKind::Trigger);
    }

    // The five groups are checked independently, so one missing group does not hide problems in
    // the next. A group has to exist but may be empty; each child it does have is held to that
    // group's rule.
    void CheckObstacles() {
        const Object* obstacle = FindByName("Obstacle");
        if (obstacle == nullptr)
            return;
        if (const Object* group = RequireChild(*obstacle, "Roadblock"))
            for (const auto& block : group->children)
                RequireCollider(*block, ColliderKind::Solid);
        if (const Object* group = RequireChild(*obstacle, "Oiltank"))
            for (const auto& tank : group->children)
                RequireCollider(*tank, ColliderKind::Solid);
        if (const Object* group = RequireChild(*obstacle, "Gearwheel"))
            for (const auto& gear : group->children)
                CheckGearwheel(*gear);
        if (const Object* group = RequireChild(*obstacle, "Accelerate"))
            for (const auto& pad : group->children)
                RequireCollider(*pad, ColliderKind::Trigger);
        if (const Object* group = RequireChild(*obstacle, "AccelerationRoad"))
            for (const auto& road : group->children)
                CheckAccelerationRoad(*road);
    }

    // The two markers need nothing but their names; the wheel between them must carry the trigger.
    void CheckGearwheel(const Object& gear) {
        if (const Object* wheel = RequireChild(gear, "Wheel"))
            RequireCollider(*wheel, ColliderKind::Trigger);
        RequireChild(gear, "MaxX");
        RequireChild(gear, "MinX");
    }

    void CheckAccelerationRoad(const Object& road) {
        RequireCollider(road, ColliderKind::Trigger);
        const Object* surface = RequireDescendant(road, "Road");
        if (surface == nullptr)
            return;
        // The texture is asked for only once a MeshRenderer is found, so a surface without one
        // gives a single line.
        const Json* mesh = FindComponent(*surface, "MeshRenderer");
        if (mesh == nullptr)
            Missing("a MeshRenderer on \"" + surface->Path() + "\"");
        else if (!mesh->contains("texture"))
            Missing("the scrolling texture of \"" + surface->Path() + "\"");
    }

    // "NPC" and the decimal type number; none for other names.
    static std::optional<int> NpcType(std::string_view name) {
        constexpr std::string_view kPrefix = "NPC";
        // The bare prefix is refused here, so there is at least one character to read as a number.
        if (name.substr(0, kPrefix.size()) != kPrefix || name.size() == kPrefix.size())
            return std::nullopt;
        const std::string_view digits = name.substr(kPrefix.size());
        int type = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), type);
        // The number must fill the rest of the name: "NPC12x" stops at the x and is refused, as is
        // a number too large for int. "NPC-5" does parse, to -5, and is left to the range test in
        // CheckNpc.
        if (error != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
        return type;
    }

    void CheckNpcs() {
        const Object* group = FindByName("NPC");
        if (group == nullptr)
            return;
        for (const auto& npc : group->children)
            CheckNpc(*npc);
    }

    // A type outside 1..8 and 101 ends the check after one line, because the type decides which
    // parts are required. Both kinds need a Rigidbody, a collider of either sort and a "Body" with
    // Animator and Ragdoll.
    void CheckNpc(const Object& npc) {
        constexpr int kPolice = 101;
        const std::optional<int> type = NpcType(npc.name);
        if (!type || !((*type >= 1 && *type <= 8) || *type == kPolice)) {
            problems_.push_back(
                "\"" + npc.Path() +
                "\" is not named NPC1..NPC8 or NPC101, the NPC types the game knows");
            return;
        }
        RequireComponent(npc, "Rigidbody");
        RequireCollider(npc, ColliderKind::Any);
        const Object* body = RequireDescendant(npc, "Body");
        if (body != nullptr) {
            RequireComponent(*body, "Animator");
            RequireComponent(*body, "Ragdoll");
        }
        // Ordinary types need the exclamation effect, which is looked for even when "Body" is
        // missing because the search starts at the NPC itself.
        if (*type != kPolice) {
            if (const Object* fx = RequireDescendant(npc, "FX_Exclamations1"))
                RequireComponent(*fx, "ParticleBurst");
            return;
        }
        // The police parts are searched below "Body", so without it, already reported, there is
        // nowhere to look.
        if (body == nullptr)
            return;
        if (const Object* scope = RequireDescendant(*body, "Scope1"))
            RequireComponent(*scope, "MeshRenderer");
        RequireDescendant(*body, "FX_Shoot");
        RequireDescendant(*body, "Point");
    }

    // A vehicle with an unknown name is reported and skipped, and the loop goes on with its
    // siblings. The three known names all need a trigger collider; PoliceCar also needs its
    // "PoliceMan".
    void CheckVehicles() {
        const Object* group = FindByName("Vehicle");
        if (group == nullptr)
            return;
        for (const auto& vehicle : group->children) {
            const std::string& name = vehicle->name;
            if (name != "SportsCars" && name != "Motorcycle" && name != "PoliceCar") {
                problems_.push_back("\"" + vehicle->Path() +
                                    "\" is not named SportsCars, Motorcycle or PoliceCar");
                continue;
            }
            RequireCollider(*vehicle, ColliderKind::Trigger);
            if (name != "PoliceCar")
                continue;
            const Object* man = RequireDescendant(*vehicle, "PoliceMan");
            // The Animator may sit on the man or anywhere below him, unlike the NPC's, which must
            // be on "Body" itself.
            if (man != nullptr && !AnyInTree(*man, "Animator"))
                Missing("an Animator on or below \"" + man->Path() + "\"");
        }
    }

    void CheckBank() {
        const Object* bank = FindByName("Bank");
        if (bank == nullptr)
            return;
        RequireDescendant(*bank, "BankDoorL1");
        RequireDescendant(*bank, "BankDoorR1");
    }

    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<std::string> problems_;
};

}  // namespace

// Bad JSON is turned into a one-line answer rather than an exception, because parsing is told to
// return a discarded value. `document` must stay alive until Run returns, since the objects hold
// pointers to its component lists.
std::vector<std::string> FindMissingNames(std::string_view sceneText) {
    const Json document = Json::parse(sceneText, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded() || !document.is_object())
        return {"the text is not a scene document (a JSON object)"};
    const auto objects = document.find("objects");
    if (objects == document.end() || !objects->is_array())
        return {"the scene document has no \"objects\" list"};
    std::vector<std::unique_ptr<Object>> roots;
    for (const Json& node : *objects)
        roots.push_back(ReadObject(node, nullptr));
    return Checker(std::move(roots)).Run();
}

}  // namespace LevelContract
