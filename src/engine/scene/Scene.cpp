#include "engine/scene/Scene.h"

#include "engine/scene/GameObject.h"

namespace Engine {

Scene::Scene(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}

Scene::~Scene() {
    while (!roots_.empty()) roots_.pop_back();
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    roots.reserve(roots_.size());
    for (const auto& r : roots_) roots.push_back(r.get());
    return roots;
}

std::unique_ptr<GameObject> Scene::TakeRoot(GameObject& object) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it) {
        if (it->get() == &object) {
            std::unique_ptr<GameObject> taken = std::move(*it);
            roots_.erase(it);
            return taken;
        }
    }
    return nullptr;
}

void Scene::AddRoot(std::unique_ptr<GameObject> object) {
    std::vector<GameObject*> stack{object.get()};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->scene_ = this;
        for (Transform* c : o->GetTransform().Children()) stack.push_back(&c->GetGameObject());
    }
    roots_.push_back(std::move(object));
}

}  // namespace Engine
