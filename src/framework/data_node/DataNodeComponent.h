#pragma once
// A tree of named data nodes reached by "/"-paths ("Player/Stats/Money"),
// each holding one value of any type. Paths are relative to the root, or to a
// given node; empty parts are ignored, so "a//b/" is "a/b".

#include "framework/core/FrameworkComponent.h"

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {

class DataNode {
public:
    explicit DataNode(std::string name, DataNode* parent = nullptr);
    DataNode(const DataNode&) = delete;
    DataNode& operator=(const DataNode&) = delete;

    const std::string& Name() const { return name_; }
    // The path from the root, e.g. "Player/Stats"; empty for the root.
    std::string FullName() const;
    DataNode* Parent() const { return parent_; }

    bool HasData() const { return data_.has_value(); }
    template <class T>
    const T* GetData() const {
        return std::any_cast<T>(&data_);
    }
    // The value when it is a T, else `fallback`.
    template <class T>
    T GetDataOr(T fallback) const {
        const T* value = GetData<T>();
        return value ? *value : fallback;
    }
    void SetData(std::any data) { data_ = std::move(data); }
    void ClearData() { data_.reset(); }

    std::size_t ChildCount() const { return children_.size(); }
    const DataNode* GetChild(std::size_t index) const;
    DataNode* GetChild(std::size_t index);
    const DataNode* GetChild(std::string_view name) const;
    DataNode* GetChild(std::string_view name);
    // Refuses (none) names holding "/".
    DataNode* GetOrAddChild(std::string_view name);
    bool RemoveChild(std::string_view name);
    // Drops the value and every child.
    void Clear();

private:
    std::string name_;
    DataNode* parent_;
    std::any data_;
    std::vector<std::unique_ptr<DataNode>> children_;
};

class DataNodeComponent final : public FrameworkComponent {
public:
    DataNodeComponent();
    ~DataNodeComponent() override;

    DataNode& Root() { return root_; }
    const DataNode& Root() const { return root_; }

    const DataNode* GetNode(std::string_view path, const DataNode* from = nullptr) const;
    DataNode* GetNode(std::string_view path, DataNode* from = nullptr);
    DataNode& GetOrAddNode(std::string_view path, DataNode* from = nullptr);
    // False when there is no such node; the root itself can not be removed.
    bool RemoveNode(std::string_view path, DataNode* from = nullptr);
    void Clear() { root_.Clear(); }

    template <class T>
    const T* GetData(std::string_view path, const DataNode* from = nullptr) const {
        const DataNode* node = GetNode(path, from);
        return node ? node->GetData<T>() : nullptr;
    }
    void SetData(std::string_view path, std::any data, DataNode* from = nullptr) {
        GetOrAddNode(path, from).SetData(std::move(data));
    }

private:
    DataNode root_{""};
};

}  // namespace Framework
