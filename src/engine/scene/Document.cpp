/*
 * Parses JSON text into a Document, hands out DocumentNode views of it and builds scene objects
 * from those views. A node is a bare pointer into the document's JSON and must not outlive it. A
 * missing key, a wrong type or an index out of range gives a null node, so lookups can be chained
 * unchecked and end in a fallback. A load goes from Parse, which counts the objects before one is
 * built, through CreateScene to InstantiateObjects, which calls the recursive BuildObject between
 * the world's BeginInstantiate and EndInstantiate.
 */
#include "engine/scene/Document.h"

#include "engine/core/JsonBounds.h"
#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

namespace Engine {
namespace {

using Json = nlohmann::json;

const Json& NullJson() {
    static const Json null;
    return null;
}

// Turns a node's untyped pointer back into json. Nothing checks the cast, so a DocumentNode may
// only be made from the address of a Json.
const Json& J(const void* p) {
    return p ? *static_cast<const Json*>(p) : NullJson();
}

// A number out of a float's range (1e39) is as bad a field as a text: it keeps
// the fallback rather than turning into an infinity.
bool IsFloat(const Json& j) {
    if (!j.is_number())
        return false;
    const double wide = j.get<double>();
    return std::isfinite(wide) && std::fabs(wide) <= std::numeric_limits<float>::max();
}

float ToFloat(const Json& j, float fallback) {
    return IsFloat(j) ? static_cast<float>(j.get<double>()) : fallback;
}

// Fractions are cut towards zero; a number beyond an int's range keeps the
// fallback (converting it would be undefined).
int ToInt(const Json& j, int fallback) {
    if (!j.is_number())
        return fallback;
    // Cutting before the range test lets 2147483647.9 through as 2147483647, while 2147483648
    // keeps the fallback (with a 32-bit int).
    const double wide = std::trunc(j.get<double>());
    const bool fits = wide >= static_cast<double>(std::numeric_limits<int>::min()) &&
                      wide <= static_cast<double>(std::numeric_limits<int>::max());
    return fits ? static_cast<int>(wide) : fallback;
}

// The objects a document's "objects" array builds, children included: every
// element of an "objects" or "children" array becomes one. Counted without
// recursion, stopping once past `limit`.
std::size_t CountObjects(const Json& root, std::size_t limit) {
    std::size_t count = 0;
    std::vector<const Json*> arrays;
    if (root.is_object()) {
        const auto objects = root.find("objects");
        if (objects != root.end() && objects->is_array())
            arrays.push_back(&*objects);
    }
    // Two objects, one of them with three children, count 2 and then 5. The last array added may
    // carry the count well past the limit, so a result above it only means "too many".
    while (!arrays.empty() && count <= limit) {
        const Json& array = *arrays.back();
        arrays.pop_back();
        count += array.size();
        for (const Json& object : array) {
            if (!object.is_object())
                continue;
            const auto children = object.find("children");
            if (children != object.end() && children->is_array() && !children->empty())
                arrays.push_back(&*children);
        }
    }
    return count;
}

}  // namespace

bool DocumentNode::IsNull() const {
    return J(json_).is_null();
}
bool DocumentNode::IsObject() const {
    return J(json_).is_object();
}
bool DocumentNode::IsArray() const {
    return J(json_).is_array();
}
bool DocumentNode::IsString() const {
    return J(json_).is_string();
}
bool DocumentNode::IsNumber() const {
    return J(json_).is_number();
}

bool DocumentNode::Has(std::string_view key) const {
    const Json& j = J(json_);
    return j.is_object() && j.contains(key);
}

DocumentNode DocumentNode::operator[](std::string_view key) const {
    const Json& j = J(json_);
    if (!j.is_object())
        return DocumentNode();
    // Uses find because json's own const operator[] has undefined behaviour for a missing key.
    const auto it = j.find(key);
    return it == j.end() ? DocumentNode() : DocumentNode(&*it);
}

std::size_t DocumentNode::Size() const {
    const Json& j = J(json_);
    // json's size() answers 1 for a number or a text; answering 0 here keeps loops over a node
    // from running on such a value.
    return j.is_array() || j.is_object() ? j.size() : 0;
}

DocumentNode DocumentNode::At(std::size_t index) const {
    const Json& j = J(json_);
    return j.is_array() && index < j.size() ? DocumentNode(&j[index]) : DocumentNode();
}

std::vector<std::string> DocumentNode::Keys() const {
    std::vector<std::string> keys;
    const Json& j = J(json_);
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            keys.push_back(it.key());
    }
    return keys;
}

std::string DocumentNode::AsString(std::string_view fallback) const {
    const Json& j = J(json_);
    // The type is tested first because get throws on a mismatch.
    return j.is_string() ? j.get<std::string>() : std::string(fallback);
}
float DocumentNode::AsFloat(float fallback) const {
    return ToFloat(J(json_), fallback);
}
int DocumentNode::AsInt(int fallback) const {
    return ToInt(J(json_), fallback);
}
bool DocumentNode::AsBool(bool fallback) const {
    const Json& j = J(json_);
    // Only true and false count: a 0 or 1 keeps the fallback.
    return j.is_boolean() ? j.get<bool>() : fallback;
}

std::string DocumentNode::GetString(std::string_view key, std::string_view fallback) const {
    return (*this)[key].AsString(fallback);
}
float DocumentNode::GetFloat(std::string_view key, float fallback) const {
    return (*this)[key].AsFloat(fallback);
}
int DocumentNode::GetInt(std::string_view key, int fallback) const {
    return (*this)[key].AsInt(fallback);
}
bool DocumentNode::GetBool(std::string_view key, bool fallback) const {
    return (*this)[key].AsBool(fallback);
}

// The vector readers take the value whole or not at all: a short array or one bad element gives
// the full fallback, never a mix. Surplus elements are ignored.
Vec2 DocumentNode::GetVec2(std::string_view key, Vec2 fallback) const {
    const std::vector<float> v = GetFloats(key);
    return v.size() >= 2 ? Vec2{v[0], v[1]} : fallback;
}
Vec3 DocumentNode::GetVec3(std::string_view key, Vec3 fallback) const {
    const std::vector<float> v = GetFloats(key);
    return v.size() >= 3 ? Vec3{v[0], v[1], v[2]} : fallback;
}
Vec4 DocumentNode::GetVec4(std::string_view key, Vec4 fallback) const {
    const std::vector<float> v = GetFloats(key);
    return v.size() >= 4 ? Vec4{v[0], v[1], v[2], v[3]} : fallback;
}

Color DocumentNode::GetColor(std::string_view key, Color fallback) const {
    const DocumentNode node = (*this)[key];
    if (node.IsString()) {
        Color c = fallback;
        // Answers the fallback itself on failure, whatever the parser left in c.
        return TryParseHtmlColor(node.AsString().c_str(), c) ? c : fallback;
    }
    const std::vector<float> v = GetFloats(key);
    // Three values make an opaque colour: [0.5, 0.2, 0] becomes {0.5, 0.2, 0, 1}. Array values are
    // not clamped.
    if (v.size() == 3)
        return {v[0], v[1], v[2], 1.f};
    if (v.size() >= 4)
        return {v[0], v[1], v[2], v[3]};
    return fallback;
}

std::vector<float> DocumentNode::GetFloats(std::string_view key) const {
    std::vector<float> out;
    const DocumentNode node = (*this)[key];
    // Size also counts the members of an object, hence the IsArray test.
    for (std::size_t i = 0; i < node.Size() && node.IsArray(); ++i) {
        const Json& e = J(node.At(i).json_);
        // One bad element empties the whole list, so [1, "x", 3] makes GetVec3 use its fallback
        // instead of shifting 3 into second place.
        if (!IsFloat(e))
            return {};
        out.push_back(static_cast<float>(e.get<double>()));
    }
    return out;
}

std::vector<std::string> DocumentNode::GetStrings(std::string_view key) const {
    std::vector<std::string> out;
    const DocumentNode node = (*this)[key];
    // An element that is not a text becomes an empty string, so the positions still match those in
    // the document.
    for (std::size_t i = 0; i < node.Size() && node.IsArray(); ++i)
        out.push_back(node.At(i).AsString());
    return out;
}

std::string DocumentNode::Dump() const {
    return J(json_).dump();
}

// The implicit constructor only runs json's default one: a null, which cannot throw.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct Document::Impl {
    Json json;
};

Document::Document() : impl_(std::make_unique<Impl>()) {}
// The destructor and the moves are defined here because unique_ptr needs the complete Impl to
// delete it.
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

std::unique_ptr<Document> Document::Parse(std::string_view text, std::string* error) {
    std::optional<Json> parsed = JsonBounds::Parse<Json>(text, error);
    if (!parsed)
        return nullptr;
    const std::size_t objects = CountObjects(*parsed, kMaxObjects);
    if (objects > kMaxObjects) {
        if (error)
            *error = "the document holds more than " + std::to_string(kMaxObjects) +
                     " objects (children included)";
        return nullptr;
    }
    // The constructor is private, which make_unique could not call.
    std::unique_ptr<Document> doc(new Document());
    doc->impl_->json = std::move(*parsed);
    return doc;
}

DocumentNode Document::Root() const {
    // The JSON lives on the heap, so nodes stay valid when the Document is moved. A moved-from
    // Document has no impl_ and must not be asked for its root.
    return DocumentNode(&impl_->json);
}

namespace {

// A number is passed on without a lookup, cut to an int (2.7 gives 2). An unknown name is logged
// and gives layer 0; an absent layer gives 0 silently.
int ReadLayer(const DocumentNode& node, std::string_view source) {
    const DocumentNode layer = node["layer"];
    if (layer.IsNumber())
        return layer.AsInt();
    if (layer.IsString()) {
        const int id = Layers::NameToLayer(layer.AsString());
        if (id >= 0)
            return id;
        Log::Warning("Unknown layer '" + layer.AsString() + "' in '" + std::string(source) + "'.");
    }
    return 0;
}

void ReadTransform(Transform& t, const DocumentNode& node) {
    // Without a transform the new object keeps the one it was created with. A given transform sets
    // all three parts: with only a position, rotation becomes zero and scale one.
    if (node.IsNull())
        return;
    t.SetLocalPosition(node.GetVec3("position", {}));
    t.SetLocalEulerAngles(node.GetVec3("rotation", {}));
    t.SetLocalScale(node.GetVec3("scale", Vec3::One()));
}

GameObject& BuildObject(const DocumentNode& node, Scene* scene, Transform* parent,
                        std::string_view source) {
    std::string name = node.GetString("name", "GameObject");
    // The scene is used only when there is no parent, so it may be null for objects built under
    // one.
    GameObject& object = parent != nullptr ? GameObject::Create(std::move(name), parent)
                                           : GameObject::CreateInScene(std::move(name), *scene);
    if (node.Has("tag"))
        object.SetTag(node.GetString("tag"));
    object.SetLayer(ReadLayer(node, source));
    ReadTransform(object.GetTransform(), node["transform"]);
    const DocumentNode children = node["children"];
    // Each child gets this object as its parent, so only top-level calls can reach CreateInScene.
    // The recursion goes as deep as the children are nested.
    for (std::size_t i = 0; i < children.Size(); ++i)
        BuildObject(children.At(i), scene, &object.GetTransform(), source);
    // Components after children, so that their fields may name the children.
    const DocumentNode components = node["components"];
    for (std::size_t i = 0; i < components.Size(); ++i) {
        const DocumentNode fields = components.At(i);
        const std::string type = fields.GetString("type");
        Component* component = ComponentTypeRegistry::AddByName(object, type);
        if (component == nullptr) {
            Log::Warning("Unknown component type '" + type + "' on '" + object.Name() + "' in '" +
                         std::string(source) + "'.");
            // Only this component is skipped; the object and its other components are still built.
            continue;
        }
        component->ReadFields(fields);
        // The "enabled" key is applied to behaviours only, after their fields have been read.
        if (auto* behaviour = dynamic_cast<Behaviour*>(component)) {
            behaviour->SetEnabled(fields.GetBool("enabled", true));
        }
    }
    // Applied last, when the object's children and components are in place.
    object.SetActive(node.GetBool("active", true));
    return object;
}

}  // namespace

// Either parent or scene must be given. The answer lists the top-level objects in document order,
// without their children.
std::vector<GameObject*> InstantiateObjects(const DocumentNode& objects, Scene* scene,
                                            Transform* parent, std::string_view source) {
    std::vector<GameObject*> roots;
    World& world = World::Get();
    // Every BuildObject call must stay between this and EndInstantiate, which receives the
    // finished roots.
    world.BeginInstantiate();
    for (std::size_t i = 0; i < objects.Size(); ++i)
        roots.push_back(&BuildObject(objects.At(i), scene, parent, source));
    world.EndInstantiate(roots);
    return roots;
}

Scene* LoadSceneDocument(std::string_view text, const std::string& path, std::string* error) {
    std::string parseError;
    const std::unique_ptr<Document> doc = Document::Parse(text, &parseError);
    if (!doc) {
        if (error)
            *error = parseError;
        return nullptr;
    }
    // The document dies when this returns, so a component must copy what it needs in ReadFields
    // and not keep the node.
    return LoadSceneDocument(*doc, path, error);
}

Scene* LoadSceneDocument(const Document& document, const std::string& path, std::string* error) {
    // Tested before CreateScene, so a refused document leaves no empty scene behind.
    if (!document.Root().IsObject()) {
        if (error)
            *error = "a scene document is a JSON object";
        return nullptr;
    }
    World& world = World::Get();
    std::string name = document.Name();
    // An unnamed document is named after its file: "levels/Level3.json" gives "Level3". Only the
    // last extension goes, so "a.b.json" gives "a.b".
    if (name.empty()) {
        const std::size_t slash = path.find_last_of('/');
        name = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::size_t dot = name.find_last_of('.');
        if (dot != std::string::npos)
            name.resize(dot);
    }
    Scene& scene = world.Scenes().CreateScene(std::move(name), path);
    InstantiateObjects(document.Objects(), &scene, nullptr, path);
    return &scene;
}

}  // namespace Engine
