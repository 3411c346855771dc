#pragma once
// The world: the loaded scenes, the clock, the behaviours and the frame loop.
// A run has one world at a time (the application's, or a test's), made in its
// run context; objects find the current run's world through World::Get().

#include "engine/core/Time.h"
#include "engine/core/TypeSlot.h"
#include "engine/scene/BehaviourHooks.h"
#include "engine/scene/ComponentIndex.h"
#include "engine/sequence/SequenceScheduler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace Engine {

class Behaviour;
class Component;
class RunContext;
class GameObject;
class Scene;
class SceneManager;

// The frame, top to bottom. World::RunFrame runs these phases in this order,
// each once a frame but the physics step, which runs once per fixed step the
// frame's time holds.
enum class FramePhase : std::uint8_t {
    Input,
    PhysicsStep,
    FrameUpdate,
    Tweens,
    Render,
    EndOfFrame,
};
inline constexpr std::size_t kFramePhaseCount =
    static_cast<std::size_t>(FramePhase::EndOfFrame) + 1;

// A system's place in one phase: lower orders run first; systems of equal
// order run in the order they were added.
struct FrameSlot {
    FramePhase phase;
    int order;
};

// Each phase, with the world's own work around its systems, and the places
// the systems take. Systems take their places from this table, so that the
// whole frame reads here and its order does not depend on which system
// happened to be made first.
namespace FrameOrder {
// Input: the sources' events become the frame's fingers and keys; then the
// UI hears its pointers, so a click acts in the frame it lands in.
inline constexpr FrameSlot kInput{FramePhase::Input, 100};       // InputSystem
inline constexpr FrameSlot kUIPointers{FramePhase::Input, 200};  // UIEventSystem

// Physics steps, one per fixed step the accumulator holds. In each: the
// first-frame hooks of components that became ready, the physics-step hooks,
// then these.
inline constexpr FrameSlot kPhysicsWorld{FramePhase::PhysicsStep, 100};   // moves, contacts
inline constexpr FrameSlot kPhysicsTweens{FramePhase::PhysicsStep, 200};  // TweenManager
// Last in the step, so that it sees the step's work done (the trace).
inline constexpr FrameSlot kStepRecord{FramePhase::PhysicsStep, 900};

// Frame updates: the first-frame hooks, the every-frame hooks (animators and
// the framework's managers among them), then these.
inline constexpr FrameSlot kFrameUpdate{FramePhase::FrameUpdate, 100};  // the autoplay bot

// Tweens and animation: tweens by game time, so that tweens made in the
// every-frame hooks move in the same frame; then the sequences waiting on
// time or the next frame, then the after-frame hooks (pose drivers, the
// camera's look-at).
inline constexpr FrameSlot kFrameTweens{FramePhase::Tweens, 100};  // TweenManager

// Render: every camera's view, then the UI on top, then the overlay.
inline constexpr FrameSlot kRender{FramePhase::Render, 100};  // RenderSystem

// End of frame: the sequences waiting for the end of the frame, the deferred
// destroys, the pending scene unloads, the systems placed here, then the
// actions queued by AtEndOfFrame; game time moves on to the next frame.
}  // namespace FrameOrder

// A platform, engine or game system that takes part in the frame, at the
// places its type declares.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // Fixed for the system's type; read once, when the system is added.
    virtual std::span<const FrameSlot> FrameSlots() const = 0;
    // The system's work in one of its phases: `seconds` is the fixed step in
    // a physics step and the frame's game seconds otherwise.
    virtual void Run(FramePhase phase, float seconds) = 0;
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

    // Systems are not owned; they must outlive their registration. Their
    // places are read at once, so a system may add itself in its own
    // constructor. A system added while its phase runs still runs in it if
    // its place is yet to come.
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
        ownedSystems_.emplace_back(TypeSlot<T>(), std::move(system));
        AddSystem(added);
        return added;
    }
    // Asked for by every tween handle's call: the types compare as numbers.
    template <class T>
    T* FindSystem() const {
        const std::size_t wanted = TypeSlot<T>();
        for (const auto& [type, system] : ownedSystems_) {
            if (type == wanted)
                return static_cast<T*>(system.get());
        }
        return nullptr;
    }

    // One frame of `deltaSeconds` game seconds (scaled by the time scale),
    // phase by phase in the order of FramePhase (see FrameOrder).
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

    // Bumped whenever a component is attached to an object or marked for
    // destruction: what a search of objects' components found before may
    // have changed (with Transform::HierarchyEpoch for searches that go up
    // or down the hierarchy).
    std::uint64_t ComponentEpoch() const { return componentEpoch_; }

private:
    friend class GameObject;
    friend class Behaviour;
    void RegisterBehaviour(Behaviour& behaviour, BehaviourHooks::Set hooks);
    void ListEntryUnderItsHooks(std::size_t at);
    void UnregisterBehaviour(Behaviour& behaviour);
    void CompactBehaviours();
    void OnComponentAttached(Component& component, BehaviourHooks::Set hooks);
    void ActivateTree(GameObject& root);
    void DeactivateTree(GameObject& root);
    void ActivateBehaviour(Behaviour& behaviour);
    void DeactivateBehaviour(Behaviour& behaviour);
    void SetLive(Behaviour& behaviour, bool live);
    void MarkComponentDestroying(Component& component);
    void RefreshEntry(const Behaviour& behaviour);
    void AdvanceClock(float deltaSeconds, float realSeconds);
    void RunSystems(FramePhase phase, float seconds);
    void RunPendingStarts();
    void RunPhysicsSteps();
    void RunPhysicsStep(float step);
    void RunFrameUpdates();
    void RunTweensAndAnimation();
    void RunEndOfFrame();
    template <class Fn>
    void ForEachStartedBehaviour(BehaviourHooks::Set hook, Fn&& fn);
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
    std::vector<WorldSystem*> systems_;  // in the order they were added
    // A phase's systems in their order; `next` is the one to run next while
    // the phase runs, so that adding or removing a system keeps the walk.
    struct PlacedSystem {
        int order = 0;
        WorldSystem* system = nullptr;
    };
    struct PhaseSystems {
        std::vector<PlacedSystem> placed;
        std::size_t next = 0;
    };
    void Place(WorldSystem& system, FrameSlot slot);
    void Unplace(const WorldSystem& system, PhaseSystems& phase);
    std::array<PhaseSystems, kFramePhaseCount> phases_;
    // By the type slot of the system.
    std::vector<std::pair<std::size_t, std::unique_ptr<WorldSystem>>> ownedSystems_;
    // A behaviour and what the world still has to call on it: the hooks its
    // type overrides, whether it runs hooks at all (enabled, active and not
    // being destroyed), and its start until it has run. The walks read these
    // flags here, in one array, and visit a behaviour only when it has
    // something to run: a crowd's behaviours are scattered over the heap,
    // and each one touched is a trip to memory. Registration order; a
    // destroyed behaviour's entry is none until the end of the frame.
    struct BehaviourEntry {
        Behaviour* behaviour = nullptr;
        BehaviourHooks::Set calls = 0;
    };
    // Mirrors the behaviour's live flag while it is not being destroyed.
    static constexpr BehaviourHooks::Set kRunsHooks = 1u << 6;
    static constexpr BehaviourHooks::Set kPendingStart = 1u << 7;
    static_assert((BehaviourHooks::kAll & (kRunsHooks | kPendingStart)) == 0);
    std::vector<BehaviourEntry> behaviours_;
    // For each hook, where the behaviours whose types override it stand in
    // behaviours_, in registration order. Most of a level's behaviours leave
    // any one hook alone, so a hook's walk reads only the entries that may
    // run it instead of the flags of every behaviour, three walks a frame and
    // more. A type's hooks never change: a list changes only when an entry is
    // added and when the entries are compacted.
    static constexpr std::size_t kHookCount = 3;
    static_assert(BehaviourHooks::kAll == (1u << kHookCount) - 1);
    std::array<std::vector<std::uint32_t>, kHookCount> hookEntries_;
    // Set whenever a behaviour still to start comes to run hooks; with it
    // clear, the start walk would find nothing and is skipped.
    bool startsDue_ = false;
    std::vector<ObjectId> pendingDestroy_;
    std::vector<std::function<void()>> endOfFrameActions_;
    float physicsAccumulator_ = 0;
    int instantiateDepth_ = 0;
    std::size_t liveBehaviours_ = 0;
    std::uint64_t componentEpoch_ = 1;
};

}  // namespace Engine
