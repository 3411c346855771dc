#pragma once
#include "engine/scene/ComponentIndex.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

    // Found in the same order as a depth-first walk of every loaded scene:
    // objects in hierarchy order, then components in their object's order.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        const std::vector<Component*> found =
            FindableInWalkOrder(CandidatesOfType<T>(), includeInactive);
        return found.empty() ? nullptr : ComponentCast<T>(found.front());
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        const std::vector<Component*> found =
            FindableInWalkOrder(CandidatesOfType<T>(), includeInactive);
        std::vector<T*> typed;
        typed.reserve(found.size());
        for (Component* c : found)
            typed.push_back(ComponentCast<T>(c));
        return typed;
    }

private:
    friend class World;
    template <class T>
    std::vector<Component*> CandidatesOfType() const {
        std::vector<Component*> candidates;
        AttachedComponents().ForEachOfType<T>([&](Component& c) { candidates.push_back(&c); });
        return candidates;
    }
    const ComponentIndex& AttachedComponents() const;
    // Keeps the components a walk of the loaded scenes would reach (alive,
    // and active unless `includeInactive`) and sorts them into walk order.
    std::vector<Component*> FindableInWalkOrder(const std::vector<Component*>& candidates,
                                                bool includeInactive) const;
    bool ForEachObjectUntil(const std::function<bool(GameObject&)>& visit,
                            bool includeInactive) const;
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
