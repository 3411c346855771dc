#pragma once
// The part the entity and UI-form managers share: both build instances of
// `.template` assets under named group objects below one instance root, take
// their templates from a resource loader and tell the event bus how a request
// ended. The kind of instance ("Entity", "UI") names them in log lines.

#include "framework/core/FrameworkComponent.h"
#include "framework/event/GameEvent.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {
class DocumentNode;
class GameObject;
class Transform;
}  // namespace Engine

namespace Framework {

class ResourceComponent;

// Whether a manager may still use the object: it exists and is not on its way out.
bool IsUsable(const Engine::GameObject* object);

// The ids of a map keyed by int, in ascending order.
template <class Map>
std::vector<int> SortedKeys(const Map& map) {
    std::vector<int> ids;
    ids.reserve(map.size());
    for (const auto& entry : map)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The record kept under `id` in a map of owned records, or none.
template <class Map>
auto RecordOf(const Map& map, int id) -> decltype(map.begin()->second.get()) {
    const auto it = map.find(id);
    return it == map.end() ? nullptr : it->second.get();
}

// A manager's groups in the order they were added, found by name.
template <class Group>
class GroupList {
public:
    Group* Find(std::string_view name) const {
        for (const auto& g : groups_) {
            if (g->Name() == name)
                return g.get();
        }
        return nullptr;
    }
    std::vector<Group*> All() const {
        std::vector<Group*> all;
        all.reserve(groups_.size());
        for (const auto& g : groups_)
            all.push_back(g.get());
        return all;
    }
    int Count() const { return static_cast<int>(groups_.size()); }
    // The first non-null answer of `find` over the groups, or none.
    template <class Find>
    auto FirstOf(Find find) const -> decltype(find(std::declval<const Group&>())) {
        for (const auto& g : groups_) {
            if (auto* found = find(static_cast<const Group&>(*g)))
                return found;
        }
        return nullptr;
    }
    // The answers of `list` over the groups, one after another.
    template <class List>
    auto Collect(List list) const {
        std::remove_cvref_t<decltype(list(std::declval<const Group&>()))> all;
        for (const auto& g : groups_) {
            const auto& part = list(static_cast<const Group&>(*g));
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }
    void Add(std::unique_ptr<Group> group) { groups_.push_back(std::move(group)); }
    auto begin() const { return groups_.begin(); }
    auto end() const { return groups_.end(); }

private:
    std::vector<std::unique_ptr<Group>> groups_;
};

class InstanceManager : public FrameworkComponent {
public:
    ~InstanceManager() override;

    // Where templates come from; by default the registered resource loader.
    void SetResourceComponent(ResourceComponent* resource);

protected:
    // `kind` names the instances in log lines; `defaultRootName` is the child
    // made for the instance root when no path is authored.
    InstanceManager(std::string_view kind, std::string_view defaultRootName);

    // Reads the "instanceRoot" field.
    void ReadInstanceRoot(const Engine::DocumentNode& fields);
    Engine::Transform& InstanceRoot();
    ResourceComponent* Resource() const;

    // False (and logged) for an empty name or one that `exists` already.
    bool IsNewGroupName(const std::string& name, bool exists) const;
    // The group's object: the child of the instance root named after it (an
    // authored one is reused), made when missing.
    Engine::GameObject& GroupObjectNamed(const std::string& name);

    // Asks `resource` for the template. The answer comes to OnTemplateLoaded
    // or OnTemplateFailed with `id` and `ticket`, unless this manager is gone
    // by then.
    void LoadTemplate(ResourceComponent& resource, const std::string& assetName, int priority,
                      int id, std::uint64_t ticket);
    virtual void OnTemplateLoaded(int id, std::uint64_t ticket, const std::string& text,
                                  float duration) = 0;
    virtual void OnTemplateFailed(int id, std::uint64_t ticket,
                                  const std::string& errorMessage) = 0;

    // Queued on the event bus, with this manager as the sender.
    void FireEvent(GameEventPtr e) const;

private:
    std::string kind_;
    std::string defaultRootName_;
    Engine::Ref<ResourceComponent> resource_;
    Engine::Ref<Engine::Transform> instanceRoot_;
    std::string instanceRootPath_;
};

}  // namespace Framework
