#pragma once
// Scene documents: JSON describing objects (name, tag, layer, active,
// transform, components with their fields, children). The JSON library stays
// behind this header; components read their fields through DocumentNode.
//
//   {"name": "Level3", "objects": [
//     {"name": "Gear01", "tag": "Untagged", "layer": "Default", "active": true,
//      "transform": {"position": [0, 0, 84], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
//      "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": "#c9a227"}],
//      "children": [ ... ]}]}
//
// "rotation" holds Euler degrees; "layer" a layer number or name. Unknown
// component types are logged and skipped; a bad field keeps its default.
//
// A document is refused whole when it breaks the bounds of outside JSON
// (engine/core/JsonBounds.h: 512 levels of nesting, strings of 64 KiB) or
// would build more than Document::kMaxObjects objects.

#include "engine/core/Math.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;
class Scene;
class Transform;

class DocumentNode {
public:
    DocumentNode() = default;
    explicit DocumentNode(const void* json) : json_(json) {}

    bool IsNull() const;
    bool IsObject() const;
    bool IsArray() const;
    bool IsString() const;
    bool IsNumber() const;
    bool Has(std::string_view key) const;
    DocumentNode operator[](std::string_view key) const;
    std::size_t Size() const;
    DocumentNode At(std::size_t index) const;
    std::vector<std::string> Keys() const;

    std::string AsString(std::string_view fallback = {}) const;
    float AsFloat(float fallback = 0) const;
    int AsInt(int fallback = 0) const;
    bool AsBool(bool fallback = false) const;

    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    int GetInt(std::string_view key, int fallback = 0) const;
    bool GetBool(std::string_view key, bool fallback = false) const;
    Vec2 GetVec2(std::string_view key, Vec2 fallback = {}) const;
    Vec3 GetVec3(std::string_view key, Vec3 fallback = {}) const;
    Vec4 GetVec4(std::string_view key, Vec4 fallback = {}) const;
    // "#rrggbb[aa]" text or an [r, g, b(, a)] array of 0..1 values.
    Color GetColor(std::string_view key, Color fallback = Color::White()) const;
    std::vector<float> GetFloats(std::string_view key) const;
    std::vector<std::string> GetStrings(std::string_view key) const;

    // The node as compact JSON text.
    std::string Dump() const;

private:
    const void* json_ = nullptr;
};

class Document {
public:
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;

    // The most objects one document may build, children included: five times
    // the 200,000 a level scene is made to hold.
    static constexpr std::size_t kMaxObjects = 1'000'000;

    // None, with the reason in `error`, when the text is not JSON or breaks
    // the bounds above.
    static std::unique_ptr<Document> Parse(std::string_view text, std::string* error = nullptr);

    DocumentNode Root() const;
    std::string Name() const { return Root().GetString("name"); }
    // The "objects" array of a scene or template document.
    DocumentNode Objects() const { return Root()["objects"]; }

private:
    Document();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Builds the objects of a document's "objects" array as roots of `scene` or as
// children of `parent`. Hooks run once the whole tree is built. `source` names
// the document in log lines.
std::vector<GameObject*> InstantiateObjects(const DocumentNode& objects, Scene* scene,
                                            Transform* parent, std::string_view source);
// Loads a scene document into a new scene with the given asset path.
Scene* LoadSceneDocument(std::string_view text, const std::string& path,
                         std::string* error = nullptr);
// The same for a document parsed already (ahead of its load, say).
Scene* LoadSceneDocument(const Document& document, const std::string& path,
                         std::string* error = nullptr);

}  // namespace Engine
