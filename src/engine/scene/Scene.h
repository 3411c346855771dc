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
    std::size_t RootCount() const { return roots_.size(); }

private:
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    friend class World;
    std::unique_ptr<GameObject> TakeRoot(GameObject& object);
    void AddRoot(std::unique_ptr<GameObject> object);

    std::string name_;
    std::string path_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace Engine
