/*
 * Builds, wires up and tears down scene objects. A new object makes its own transform first, then
 * hangs below a parent or becomes a root of a scene, and that owner holds its only unique_ptr.
 * Attach links each later component to the object and its transform before the world hears of it.
 * The active state is the object's own flag combined with its parent's, and a toggle goes on to
 * the world only when that result changes.
 */
#include "engine/scene/GameObject.h"

#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

namespace Engine {

// The transform is entered here because Attach turns transforms away. It has to be the first
// component, as the destructor keeps slot 0 until last. Without a world the index step is skipped.
GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {
    auto transform = std::make_unique<Transform>();
    transform->gameObject_ = this;
    transform->transform_ = transform.get();
    transform_ = transform.get();
    if (World* world = World::Find())
        world->componentIndex_.Add(*transform);
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Children first, so that none outlives the transform it hangs below.
    while (!ownedChildren_.empty())
        ownedChildren_.pop_back();
    // The component added last goes first. The transform stays until the others are gone, as their
    // transform_ points to it.
    while (components_.size() > 1)
        components_.pop_back();
    components_.clear();
}

GameObject& GameObject::Create(std::string name, Transform* parent) {
    World& world = World::Get();
    if (parent != nullptr) {
        Scene* scene = parent->GetGameObject().GetScene();
        std::unique_ptr<GameObject> object(new GameObject(std::move(name), scene));
        GameObject& ref = *object;
        ref.transform_->parent_ = parent;
        parent->children_.push_back(ref.transform_);
        parent->GetGameObject().ownedChildren_.push_back(std::move(object));
        // A child of an inactive parent starts with ActiveSelf() true and ActiveInHierarchy()
        // false.
        ref.activeInHierarchy_ = parent->GetGameObject().ActiveInHierarchy();
        return ref;
    }
    Scene* scene = world.Scenes().ActiveScene();
    if (scene == nullptr)
        scene = &world.Scenes().CreateScene("Untitled");
    return CreateInScene(std::move(name), *scene);
}

GameObject& GameObject::CreateInScene(std::string name, Scene& scene) {
    std::unique_ptr<GameObject> object(new GameObject(std::move(name), &scene));
    GameObject& ref = *object;
    scene.AddRoot(std::move(object));
    return ref;
}

void GameObject::Attach(std::unique_ptr<Component> component, BehaviourHooks::Set hooks) {
    if (ComponentCast<Transform>(component.get()) != nullptr) {
        Log::Warning("A scene object has exactly one transform; the extra one is dropped.");
        return;
    }
    component->gameObject_ = this;
    component->transform_ = transform_;
    Component& ref = *component;
    components_.push_back(std::move(component));
    World& world = World::Get();
    world.componentIndex_.Add(ref);
    world.OnComponentAttached(ref, hooks);
}

void GameObject::SetLayer(int layer) {
    if (layer == layer_)
        return;
    layer_ = layer;
    transform_->TellWatchers();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform_->Parent();
    const bool parentActive = parent == nullptr || parent->GetGameObject().ActiveInHierarchy();
    // Below an inactive parent this is false whatever the object's own flag says, so toggling the
    // flag there changes nothing in the world.
    const bool now = activeSelf_ && parentActive;
    if (now == activeInHierarchy_)
        return;
    World& world = World::Get();
    if (now) {
        world.ActivateTree(*this);
    } else {
        world.DeactivateTree(*this);
    }
}

}  // namespace Engine
