/*
 * Finds, adds and removes nodes of a named tree by slash-separated paths. A path is split into its
 * non-empty parts, which are then followed one child at a time from the given node or the root.
 * Lookup gives up at the first missing part, while GetOrAddNode creates it and goes on. Each node
 * owns its children, so removing or clearing one destroys everything below it and leaves pointers
 * into that subtree dangling.
 */
#include "framework/data_node/DataNodeComponent.h"

#include "framework/core/Log.h"

#include <algorithm>

namespace Framework {
namespace {

// The parts are views into `path`, whose characters must outlive them. "/x//y" gives "x" and "y";
// "" and "/" give no parts.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty())
            parts.push_back(part);
        // Without this break, npos + 1 would wrap to 0, nothing would be removed and the last part
        // would be added forever.
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

}  // namespace

DataNode::DataNode(std::string name, DataNode* parent) : name_(std::move(name)), parent_(parent) {}

// Recurses up to the root, which contributes an empty string; the check for it keeps a leading
// slash off first-level names.
std::string DataNode::FullName() const {
    if (parent_ == nullptr)
        return {};
    const std::string above = parent_->FullName();
    return above.empty() ? name_ : above + "/" + name_;
}

const DataNode* DataNode::GetChild(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

DataNode* DataNode::GetChild(std::size_t index) {
    return index < children_.size() ? children_[index].get() : nullptr;
}

const DataNode* DataNode::GetChild(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->Name() == name)
            return child.get();
    }
    return nullptr;
}

DataNode* DataNode::GetChild(std::string_view name) {
    for (const auto& child : children_) {
        if (child->Name() == name)
            return child.get();
    }
    return nullptr;
}

DataNode* DataNode::GetOrAddChild(std::string_view name) {
    // SplitPath cuts at every slash and drops empty parts, so a child with such a name could not
    // be reached by path.
    if (name.empty() || name.find('/') != std::string_view::npos) {
        Log::Warning("Data node name '{0}' is invalid.", name);
        return nullptr;
    }
    if (DataNode* existing = GetChild(name))
        return existing;
    // The vector may reallocate, but the nodes sit on the heap, so pointers to existing siblings
    // stay valid.
    children_.push_back(std::make_unique<DataNode>(std::string(name), this));
    return children_.back().get();
}

bool DataNode::RemoveChild(std::string_view name) {
    const auto it = std::find_if(children_.begin(), children_.end(),
                                 [&](const auto& c) { return c->Name() == name; });
    if (it == children_.end())
        return false;
    children_.erase(it);
    return true;
}

void DataNode::Clear() {
    data_.reset();
    children_.clear();
}

DataNodeComponent::DataNodeComponent() = default;

DataNodeComponent::~DataNodeComponent() = default;

namespace {

// One body for both GetNode overloads: the constness of Node picks the matching GetChild. A path
// without parts answers the start node itself.
template <class Node>
Node* Walk(Node* node, std::string_view path) {
    for (const std::string_view part : SplitPath(path)) {
        node = node->GetChild(part);
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

}  // namespace

const DataNode* DataNodeComponent::GetNode(std::string_view path, const DataNode* from) const {
    return Walk(from ? from : &root_, path);
}

DataNode* DataNodeComponent::GetNode(std::string_view path, DataNode* from) {
    return Walk(from ? from : &root_, path);
}

DataNode& DataNodeComponent::GetOrAddNode(std::string_view path, DataNode* from) {
    DataNode* node = from ? from : &root_;
    // GetOrAddChild answers null only for empty names or names with a slash, and SplitPath yields
    // neither, so `node` is never null here.
    for (const std::string_view part : SplitPath(path))
        node = node->GetOrAddChild(part);
    return *node;
}

bool DataNodeComponent::RemoveNode(std::string_view path, DataNode* from) {
    DataNode* node = GetNode(path, from);
    // Only a node with a parent can be removed, since the parent owns it. An empty path with
    // `from` set means `from` itself.
    if (node == nullptr || node->Parent() == nullptr)
        return false;
    // Copied because the node that holds the name is destroyed by the removal.
    const std::string name = node->Name();
    return node->Parent()->RemoveChild(name);
}

}  // namespace Framework
