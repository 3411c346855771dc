/*
 * Keeps a scene's root objects in order and hands their ownership in and out. Each held root
 * stores its slot in the list, so finding or taking one needs no search. Taking a root from the
 * middle leaves a null slot, and closing such holes renumbers the roots that shift.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/GameObject.h"

namespace Engine {

Scene::Scene(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}

Scene::~Scene() {
    while (!roots_.empty())
        roots_.pop_back();
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    roots.reserve(RootCount());
    for (const auto& r : roots_) {
        if (r != nullptr)
            roots.push_back(r.get());
    }
    return roots;
}

bool Scene::HoldsRoot(const GameObject& object) const {
    // A child object also points to this scene and carries some slot number, so only the pointer
    // test proves that it is a root. The range test has to come before the lookup.
    return object.scene_ == this && object.rootSlot_ < roots_.size() &&
           roots_[object.rootSlot_].get() == &object;
}

std::size_t Scene::RootSlotOf(const GameObject& object) const {
    return HoldsRoot(object) ? object.rootSlot_ : roots_.size();
}

std::size_t Scene::RootIndexOf(const GameObject& object) {
    if (!HoldsRoot(object))
        return RootCount();
    CloseHoles();
    return object.rootSlot_;
}

std::unique_ptr<GameObject> Scene::TakeRoot(GameObject& object) {
    if (!HoldsRoot(object))
        return nullptr;
    std::unique_ptr<GameObject> taken = std::move(roots_[object.rootSlot_]);
    if (object.rootSlot_ + 1 == roots_.size()) {
        roots_.pop_back();
        // Trailing holes go as well, so the list never ends in a hole.
        while (!roots_.empty() && roots_.back() == nullptr) {
            roots_.pop_back();
            --holes_;
        }
    } else {
        ++holes_;
        // With five slots the third hole closes them all, since 3 * 2 > 5.
        if (holes_ * 2 > roots_.size())
            CloseHoles();
    }
    return taken;
}

void Scene::CloseHoles() {
    if (holes_ == 0)
        return;
    std::size_t kept = 0;
    for (auto& root : roots_) {
        if (root == nullptr)
            continue;
        root->rootSlot_ = kept;
        roots_[kept++] = std::move(root);
    }
    roots_.resize(kept);
    holes_ = 0;
}

void Scene::AddRoot(std::unique_ptr<GameObject> object) {
    std::vector<GameObject*> stack{object.get()};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->scene_ = this;
        for (Transform* c : o->GetTransform().Children())
            stack.push_back(&c->GetGameObject());
    }
    // Set before the move below empties `object`.
    object->rootSlot_ = roots_.size();
    roots_.push_back(std::move(object));
}

}  // namespace Engine
