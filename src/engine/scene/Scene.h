#pragma once
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class GameObject;

// A loaded scene: its root objects, in order. A scene owns its roots; each
// object owns its children.
class Scene {
public:
    Scene(std::string name, std::string path);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    // The asset name the scene was loaded from (empty for scenes made in code).
    const std::string& Path() const { return path_; }
    std::vector<GameObject*> RootObjects() const;
    std::size_t RootCount() const { return roots_.size() - holes_; }
    // The root's index among the roots; RootCount() when it is not one of them.
    std::size_t RootIndexOf(const GameObject& object);

private:
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    friend class World;
    std::unique_ptr<GameObject> TakeRoot(GameObject& object);
    void AddRoot(std::unique_ptr<GameObject> object);
    bool HoldsRoot(const GameObject& object) const;
    // Where the root sits in the list: ascending in root order, holes or not.
    std::size_t RootSlotOf(const GameObject& object) const;
    void CloseHoles();

    std::string name_;
    std::string path_;
    // A root taken out leaves a hole, so that taking any root costs the same
    // however many there are (an unload takes every one of them); the holes
    // are closed once they are half the list.
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::size_t holes_ = 0;
};

}  // namespace Engine
