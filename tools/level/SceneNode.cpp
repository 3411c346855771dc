/*
 * Builds a tree of scene objects through chained setters and turns it into JSON text with a fixed
 * layout. WriteScene calls ToJson on each root, which converts the whole subtree, and WriteObject
 * then walks that JSON to place line breaks and indents. Vectors pass through Number, and the
 * tests for default transforms round the same way, so a value is left out exactly when it would
 * print as its default.
 */
#include "SceneNode.h"

#include <cmath>
#include <cstdint>

namespace Level {

double Rounded(double value) {
    // For example, 1.23456 becomes 1234.56, then 1235, then 1.235. An input of -0.0004 rounds to
    // negative zero, which the next line replaces with plain 0.
    const double rounded = std::round(value * 1000) / 1000;
    return rounded == 0 ? 0 : rounded;  // no "-0" in the text
}

OrderedJson Number(double value) {
    // The size limit is tested before the cast, so the conversion to a 64-bit integer cannot
    // overflow. Whole values from 1e9 up stay doubles.
    const double rounded = Rounded(value);
    // Whole numbers are written without a fraction: "3", not "3.0".
    if (rounded == std::floor(rounded) && std::abs(rounded) < 1e9)
        return static_cast<std::int64_t>(rounded);
    return rounded;
}

OrderedJson Vec(V3 v) {
    return OrderedJson::array({Number(v.x), Number(v.y), Number(v.z)});
}

OrderedJson Vec2(double x, double y) {
    return OrderedJson::array({Number(x), Number(y)});
}

SceneNode& SceneNode::At(V3 position) {
    position_ = position;
    return *this;
}

SceneNode& SceneNode::Turn(V3 eulerDegrees) {
    rotation_ = eulerDegrees;
    return *this;
}

SceneNode& SceneNode::Scale(V3 scale) {
    scale_ = scale;
    return *this;
}

SceneNode& SceneNode::Tag(std::string tag) {
    tag_ = std::move(tag);
    return *this;
}

SceneNode& SceneNode::Inactive() {
    active_ = false;
    return *this;
}

SceneNode& SceneNode::With(OrderedJson component) {
    components_.push_back(std::move(component));
    return *this;
}

// Returns this node, not the child, so chained calls keep changing the parent. The child is held
// by value and must be complete before it is added.
SceneNode& SceneNode::Add(SceneNode child) {
    children_.push_back(std::move(child));
    return *this;
}

namespace {

bool IsZero(V3 v) {
    return Rounded(v.x) == 0 && Rounded(v.y) == 0 && Rounded(v.z) == 0;
}
bool IsOne(V3 v) {
    return Rounded(v.x) == 1 && Rounded(v.y) == 1 && Rounded(v.z) == 1;
}

// Key order is kept because OrderedJson preserves insertion order.
OrderedJson Head(const OrderedJson& object) {
    OrderedJson head = OrderedJson::object();
    for (const auto& [key, value] : object.items())
        if (key != "children")
            head[key] = value;
    return head;
}

void WriteObject(std::string& out, const OrderedJson& object, int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    const std::string head = Head(object).dump();
    const auto children = object.find("children");
    if (children == object.end()) {
        out += indent + head;
        return;
    }
    // Drops the closing brace of the head to append the children: {"name":"A"} becomes
    // {"name":"A","children":[. The leading comma is valid only because ToJson always writes a
    // name, so the head is never empty.
    out += indent + head.substr(0, head.size() - 1) + ",\"children\":[\n";
    for (std::size_t i = 0; i < children->size(); ++i) {
        WriteObject(out, (*children)[i], depth + 1);
        out += i + 1 < children->size() ? ",\n" : "\n";
    }
    out += indent + "]}";
}

}  // namespace

OrderedJson SceneNode::ToJson() const {
    OrderedJson object = OrderedJson::object();
    object["name"] = name_;
    if (!tag_.empty())
        object["tag"] = tag_;
    if (!active_)
        object["active"] = false;
    if (!IsZero(position_) || !IsZero(rotation_) || !IsOne(scale_)) {
        OrderedJson transform = OrderedJson::object();
        if (!IsZero(position_))
            transform["position"] = Vec(position_);
        if (!IsZero(rotation_))
            transform["rotation"] = Vec(rotation_);
        if (!IsOne(scale_))
            transform["scale"] = Vec(scale_);
        object["transform"] = std::move(transform);
    }
    if (!components_.empty())
        object["components"] = components_;
    // A leaf gets no children key, which is what makes WriteObject finish it on one line.
    if (!children_.empty()) {
        OrderedJson children = OrderedJson::array();
        for (const SceneNode& child : children_)
            children.push_back(child.ToJson());
        object["children"] = std::move(children);
    }
    return object;
}

// Counts this node and all its descendants, inactive ones included.
std::size_t SceneNode::CountObjects() const {
    std::size_t count = 1;
    for (const SceneNode& child : children_)
        count += child.CountObjects();
    return count;
}

std::string WriteScene(const std::string& sceneName, const std::vector<SceneNode>& roots) {
    std::string out = "{\"name\":" + OrderedJson(sceneName).dump() + ",\"objects\":[\n";
    for (std::size_t i = 0; i < roots.size(); ++i) {
        WriteObject(out, roots[i].ToJson(), 1);
        out += i + 1 < roots.size() ? ",\n" : "\n";
    }
    out += "]}\n";
    return out;
}

}  // namespace Level
