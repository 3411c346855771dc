#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {

class World;

// The loaded scenes. Scenes are loaded additively; finds search every loaded
// scene in load order, the kept-across-loads scene last.
class SceneManager {
public:
    explicit SceneManager(World& world);
    ~SceneManager();

    // A new empty scene; the first one becomes the active scene.
    Scene& CreateScene(std::string name, std::string path = {});
    Scene* ActiveScene() const { return active_; }
    void SetActiveScene(Scene& scene) { active_ = &scene; }
    const std::vector<std::unique_ptr<Scene>>& LoadedScenes() const { return scenes_; }
    Scene* FindSceneByPath(std::string_view path) const;
    Scene* FindSceneByName(std::string_view name) const;
    bool IsLoaded(std::string_view path) const { return FindSceneByPath(path) != nullptr; }

    // Unloads at the end of the frame: every object of the scene is destroyed
    // (hooks run) and the scene goes; `done` runs afterwards.
    void UnloadScene(Scene& scene, std::function<void()> done = {});
    // Immediate unload, for teardown outside the frame loop.
    void UnloadSceneImmediate(Scene& scene);
    void UnloadAll();

    // Moves a root object into the scene kept across scene loads and unloads.
    void KeepAcrossLoads(GameObject& object);

    // The first active object of that name; a "/" path names a root and then
    // children.
    GameObject* FindObjectByName(std::string_view name) const;
    GameObject* FindObjectWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;

    // Visits every object of every loaded scene depth-first, in order; with
    // `includeInactive` false, inactive subtrees are skipped.
    void ForEachObject(const std::function<void(GameObject&)>& visit, bool includeInactive) const;

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachObjectUntil(
            [&](GameObject& o) {
                if (!includeInactive && !o.ActiveInHierarchy()) return false;
                found = o.GetComponent<T>();
                return found != nullptr;
            },
            includeInactive);
        return found;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> found;
        ForEachObject([&](GameObject& o) { o.GetComponents(found); }, includeInactive);
        return found;
    }

private:
    friend class World;
    bool ForEachObjectUntil(const std::function<bool(GameObject&)>& visit, bool includeInactive) const;
    void RunPendingUnloads();

    World& world_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* kept_ = nullptr;
    struct PendingUnload {
        Scene* scene;
        std::function<void()> done;
    };
    std::vector<PendingUnload> pendingUnloads_;
};

}  // namespace Engine
