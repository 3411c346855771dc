#pragma once
// The world: the loaded scenes, the clock, the behaviours and the frame loop.
// A run has one world at a time (the application's, or a test's), made in its
// run context; objects find the current run's world through World::Get().

#include "engine/core/Time.h"
#include "engine/scene/BehaviourHooks.h"
#include "engine/scene/ComponentIndex.h"
#include "engine/sequence/SequenceScheduler.h"

#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace Engine {

class Behaviour;
class Component;
class RunContext;
class GameObject;
class Scene;
class SceneManager;

// A platform or engine system that takes part in the frame: input before the
// physics steps, the physics world after each step's hooks, rendering after
// the frame's updates.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void BeginFrame() {}
    virtual void PhysicsStep(float /*fixedDelta*/) {}
    // After the every-frame hooks, before the sequences waiting on time.
    virtual void FrameUpdate(float /*deltaSeconds*/) {}
    virtual void Render() {}
    virtual void EndFrame() {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Get();
    // The current world, or none between worlds.
    static World* Find();

    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    SequenceScheduler& Sequences() { return *sequences_; }
    SceneManager& Scenes() { return *scenes_; }
    // Every component attached to an object of this world, by type.
    const ComponentIndex& AttachedComponents() const { return componentIndex_; }

    // Systems are not owned; they must outlive their registration.
    void AddSystem(WorldSystem& system);
    void RemoveSystem(WorldSystem& system);
    // The world's own system of type T, made (and added) on first use; it
    // lives as long as the world and goes before the scenes do.
    template <class T, class... Args>
    T& GetOrCreateSystem(Args&&... args) {
        if (T* existing = FindSystem<T>())
            return *existing;
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *system;
        ownedSystems_.emplace_back(typeid(T), std::move(system));
        AddSystem(added);
        return added;
    }
    template <class T>
    T* FindSystem() const {
        for (const auto& [type, system] : ownedSystems_) {
            if (type == typeid(T))
                return static_cast<T*>(system.get());
        }
        return nullptr;
    }

    // One frame of `deltaSeconds` game seconds (scaled by the time scale), in
    // the order: input, physics steps, first-frame and every-frame hooks,
    // sequences, after-frame hooks, render, end-of-frame sequences, deferred
    // destroys.
    void RunFrame(float deltaSeconds, float realSeconds = -1.f);

    // Deferred to the end of the frame; the object stops running hooks at once.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Runs a callable at the end of the frame, after the deferred destroys.
    void AtEndOfFrame(std::function<void()> action);

    // Scene documents build whole trees before any hook runs: between Begin and
    // End, added components wait; End then activates the given roots.
    void BeginInstantiate() { ++instantiateDepth_; }
    void EndInstantiate(const std::vector<GameObject*>& roots);
    bool IsInstantiating() const { return instantiateDepth_ > 0; }

    // Immediate destruction, for scene unloads at a safe point and teardown.
    void DestroyImmediate(GameObject& object);

    std::size_t BehaviourCount() const;

private:
    friend class GameObject;
    friend class Behaviour;
    void RegisterBehaviour(Behaviour& behaviour, BehaviourHooks::Set hooks);
    void UnregisterBehaviour(Behaviour& behaviour);
    void CompactBehaviours();
    void OnComponentAttached(Component& component, BehaviourHooks::Set hooks);
    void ActivateTree(GameObject& object);
    void DeactivateTree(GameObject& object);
    void ActivateBehaviour(Behaviour& behaviour);
    void DeactivateBehaviour(Behaviour& behaviour);
    void RunPendingStarts();
    void RunPhysicsSteps();
    template <class Fn>
    void ForEachLiveBehaviour(BehaviourHooks::Set hook, Fn&& fn);
    void SweepDestroyed();
    void TearDownTree(GameObject& object);
    void ReleaseObject(GameObject& object);
    void MarkDestroying(GameObject& object);

    // The run this world belongs to, which outlives it.
    RunContext& run_;
    Time time_;
    // Declared before the scenes, so that it outlives every component.
    ComponentIndex componentIndex_;
    std::unique_ptr<SequenceScheduler> sequences_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<WorldSystem*> systems_;
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> ownedSystems_;
    // A behaviour and what the world still has to call on it: the hooks its
    // type overrides, and its start until it has run. The walks read these
    // flags here, in one array, and visit a behaviour only when it has
    // something to run. Registration order; a destroyed behaviour's entry
    // is none until the end of the frame.
    struct BehaviourEntry {
        Behaviour* behaviour = nullptr;
        BehaviourHooks::Set calls = 0;
    };
    static constexpr BehaviourHooks::Set kPendingStart = 1u << 7;
    static_assert((BehaviourHooks::kAll & kPendingStart) == 0);
    std::vector<BehaviourEntry> behaviours_;
    std::vector<ObjectId> pendingDestroy_;
    std::vector<std::function<void()>> endOfFrameActions_;
    float physicsAccumulator_ = 0;
    int instantiateDepth_ = 0;
    std::size_t liveBehaviours_ = 0;
};

}  // namespace Engine
