#pragma once
// The scene objects the builder assembles before writing them out: a name,
// a tag, an active flag, a transform, component field sets and children.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Level {

using OrderedJson = nlohmann::ordered_json;

struct V3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

class SceneNode {
public:
    explicit SceneNode(std::string name) : name_(std::move(name)) {}

    SceneNode& At(V3 position);
    SceneNode& Turn(V3 eulerDegrees);
    SceneNode& Scale(V3 scale);
    SceneNode& Tag(std::string tag);
    SceneNode& Inactive();
    SceneNode& With(OrderedJson component);
    SceneNode& Add(SceneNode child);

    // The object as its document writes it; untouched fields are left out.
    OrderedJson ToJson() const;
    std::size_t CountObjects() const;

private:
    std::string name_;
    std::string tag_;
    bool active_ = true;
    V3 position_{};
    V3 rotation_{};
    V3 scale_{1, 1, 1};
    std::vector<OrderedJson> components_;
    std::vector<SceneNode> children_;
};

// Three decimals at most, so that the text stays short and free of noise.
double Rounded(double value);
OrderedJson Number(double value);
OrderedJson Vec(V3 v);
OrderedJson Vec2(double x, double y);

// Writes a scene: one object per line, children indented below it.
std::string WriteScene(const std::string& sceneName, const std::vector<SceneNode>& roots);

}  // namespace Level
