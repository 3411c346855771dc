#pragma once
#include "engine/core/Object.h"
#include "engine/scene/BehaviourHooks.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

class Scene;

// A scene object: name, tag, layer, active flag, a transform and components.
// Objects are made by GameObject::Create (or by loading a scene document) and
// removed by World::Destroy at the end of the frame.
class GameObject final : public Object {
public:
    // A new active object: a root of the world's active scene, or a child of
    // `parent` when one is given.
    static GameObject& Create(std::string name, Transform* parent = nullptr);
    static GameObject& CreateInScene(std::string name, Scene& scene);
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& GetTransform() { return *transform_; }
    const Transform& GetTransform() const { return *transform_; }
    Scene* GetScene() const { return scene_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component), BehaviourHooks::OverriddenBy<T>());
        return ref;
    }
    // The component's type is not known here: a behaviour added this way is
    // called in every hook.
    Component& AddComponentOwned(std::unique_ptr<Component> component) {
        Component& ref = *component;
        Attach(std::move(component), BehaviourHooks::kAll);
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->IsDestroying())
                continue;
            if (auto* t = ComponentCast<T>(c.get()))
                return t;
        }
        return nullptr;
    }
    template <class T>
    T& GetOrAddComponent() {
        if (T* existing = GetComponent<T>())
            return *existing;
        return AddComponent<T>();
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_) {
            if (c->IsDestroying())
                continue;
            if (auto* t = ComponentCast<T>(c.get()))
                out.push_back(t);
        }
    }
    // This object, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t != nullptr; t = t->Parent()) {
            if (T* found = t->GetGameObject().template GetComponent<T>())
                return found;
        }
        return nullptr;
    }
    // This object, then its descendants depth-first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_)
            return nullptr;
        if (T* found = GetComponent<T>())
            return found;
        for (const Transform* child : transform_->Children()) {
            if (T* found =
                    child->GetGameObject().template GetComponentInChildren<T>(includeInactive))
                return found;
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_)
            return;
        GetComponents(out);
        for (const Transform* child : transform_->Children())
            child->GetGameObject().GetComponentsInChildren(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class World;
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    GameObject(std::string name, Scene* scene);
    void Attach(std::unique_ptr<Component> component, BehaviourHooks::Set hooks);
    void RefreshActiveInHierarchy();

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    Scene* scene_ = nullptr;
    // Where its scene keeps it while it is a root.
    std::size_t rootSlot_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;  // the transform first
    std::vector<std::unique_ptr<GameObject>> ownedChildren_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace Engine
