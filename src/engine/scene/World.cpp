#include "engine/scene/World.h"

#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/core/RunContext.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace Engine {
namespace {

// The run's world: one at a time in a run.
struct RunWorld {
    World* world = nullptr;
};

RunWorld& CurrentRunWorld() {
    return RunContext::Get().GetOrCreate<RunWorld>();
}

// Pre-order walk of a subtree; the visitor may not change the tree's shape.
template <class Fn>
void ForEachInTree(GameObject& root, Fn&& fn) {
    fn(root);
    const auto children = root.GetTransform().Children();
    for (Transform* c : children)
        ForEachInTree(c->GetGameObject(), fn);
}

// Calls `fn` with each behaviour the object has on entry, in order. Hooks may
// add components (those wait for the next walk) but never remove one before
// the end of the frame, so the walk goes by index and needs no list of its
// own: a scene's load and unload make no allocation per object here.
template <class Fn>
void ForEachBehaviourOf(GameObject& object, Fn&& fn) {
    const std::size_t count = object.Components().size();
    for (std::size_t i = 0; i < count; ++i) {
        if (auto* b = ComponentCast<Behaviour>(object.Components()[i].get()))
            fn(*b);
    }
}
}  // namespace

World::World() : run_(RunContext::Get()) {
    RunWorld& slot = run_.GetOrCreate<RunWorld>();
    assert(slot.world == nullptr && "one world at a time");
    slot.world = this;
    sequences_ = std::make_unique<SequenceScheduler>(time_);
    scenes_ = std::make_unique<SceneManager>(*this);
}

World::~World() {
    sequences_->StopAll();
    scenes_->UnloadAll();
    sequences_->StopAll();
    // Systems may hold handles into the scenes, which are gone now; they go
    // in the reverse order of their making.
    while (!ownedSystems_.empty()) {
        RemoveSystem(*ownedSystems_.back().second);
        ownedSystems_.pop_back();
    }
    scenes_.reset();
    sequences_.reset();
    run_.GetOrCreate<RunWorld>().world = nullptr;
}

World& World::Get() {
    World* world = CurrentRunWorld().world;
    assert(world != nullptr && "no world");
    return *world;
}

World* World::Find() {
    return CurrentRunWorld().world;
}

void World::AddSystem(WorldSystem& system) {
    if (std::find(systems_.begin(), systems_.end(), &system) != systems_.end())
        return;
    systems_.push_back(&system);
    for (const FrameSlot slot : system.FrameSlots())
        Place(system, slot);
}

void World::RemoveSystem(WorldSystem& system) {
    std::erase(systems_, &system);
    for (PhaseSystems& phase : phases_)
        Unplace(system, phase);
}

// After the systems of equal order already there.
void World::Place(WorldSystem& system, FrameSlot slot) {
    PhaseSystems& phase = phases_[static_cast<std::size_t>(slot.phase)];
    const auto at = std::upper_bound(
        phase.placed.begin(), phase.placed.end(), slot.order,
        [](int order, const PlacedSystem& placed) { return order < placed.order; });
    const auto index = static_cast<std::size_t>(at - phase.placed.begin());
    phase.placed.insert(at, {slot.order, &system});
    if (index < phase.next)
        ++phase.next;
}

void World::Unplace(const WorldSystem& system, PhaseSystems& phase) {
    for (std::size_t i = phase.placed.size(); i-- > 0;) {
        if (phase.placed[i].system != &system)
            continue;
        phase.placed.erase(phase.placed.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < phase.next)
            --phase.next;
    }
}

std::size_t World::BehaviourCount() const {
    return liveBehaviours_;
}

void World::OnComponentAttached(Component& component, BehaviourHooks::Set hooks) {
    ++componentEpoch_;
    auto* behaviour = ComponentCast<Behaviour>(&component);
    if (behaviour == nullptr)
        return;
    RegisterBehaviour(*behaviour, hooks);
    if (!IsInstantiating() && component.GetGameObject().ActiveInHierarchy())
        ActivateBehaviour(*behaviour);
}

void World::RegisterBehaviour(Behaviour& behaviour, BehaviourHooks::Set hooks) {
    behaviour.worldEntry_ = behaviours_.size();
    behaviours_.push_back({&behaviour, static_cast<BehaviourHooks::Set>(hooks | kPendingStart)});
    ListEntryUnderItsHooks(behaviour.worldEntry_);
    ++liveBehaviours_;
}

void World::ListEntryUnderItsHooks(std::size_t at) {
    const BehaviourHooks::Set hooks = behaviours_[at].calls & BehaviourHooks::kAll;
    for (std::size_t slot = 0; slot < kHookCount; ++slot) {
        if ((hooks & (1u << slot)) != 0)
            hookEntries_[slot].push_back(static_cast<std::uint32_t>(at));
    }
}

// The entry stays, empty, until the end of the frame: a walk in progress
// keeps its indices.
void World::UnregisterBehaviour(Behaviour& behaviour) {
    const std::size_t at = behaviour.worldEntry_;
    if (at >= behaviours_.size() || behaviours_[at].behaviour != &behaviour)
        return;
    behaviours_[at] = {};
    --liveBehaviours_;
}

// Every change of a behaviour's live flag and of its destroying mark comes
// through here, so that the walks may trust its entry.
void World::RefreshEntry(const Behaviour& behaviour) {
    const std::size_t at = behaviour.worldEntry_;
    if (at >= behaviours_.size() || behaviours_[at].behaviour != &behaviour)
        return;
    BehaviourHooks::Set& calls = behaviours_[at].calls;
    if (!behaviour.live_ || behaviour.IsDestroying()) {
        calls &= static_cast<BehaviourHooks::Set>(~kRunsHooks);
        return;
    }
    calls |= kRunsHooks;
    if ((calls & kPendingStart) != 0)
        startsDue_ = true;
}

void World::SetLive(Behaviour& behaviour, bool live) {
    behaviour.live_ = live;
    RefreshEntry(behaviour);
}

void World::MarkComponentDestroying(Component& component) {
    component.destroying_ = true;
    ++componentEpoch_;
    if (const auto* behaviour = ComponentCast<Behaviour>(&component))
        RefreshEntry(*behaviour);
}

void World::CompactBehaviours() {
    for (std::vector<std::uint32_t>& entries : hookEntries_)
        entries.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        const BehaviourEntry entry = behaviours_[i];
        if (entry.behaviour == nullptr)
            continue;
        entry.behaviour->worldEntry_ = kept;
        behaviours_[kept] = entry;
        ListEntryUnderItsHooks(kept++);
    }
    behaviours_.resize(kept);
}

void World::ActivateBehaviour(Behaviour& b) {
    if (b.IsDestroying())
        return;
    if (!b.created_) {
        b.created_ = true;
        b.OnCreate();
    }
    // OnCreate may have disabled, deactivated or destroyed it.
    if (b.enabled_ && !b.live_ && !b.IsDestroying() && b.GetGameObject().ActiveInHierarchy()) {
        SetLive(b, true);
        b.OnEnable();
    }
}

void World::DeactivateBehaviour(Behaviour& b) {
    if (b.live_) {
        SetLive(b, false);
        b.OnDisable();
    }
}

void World::ActivateTree(GameObject& root) {
    // Flags first, so that hooks see the whole subtree active.
    std::vector<GameObject*> turnedOn;
    ForEachInTree(root, [&](GameObject& o) {
        const Transform* parent = o.GetTransform().Parent();
        const bool parentActive = parent == nullptr || parent->GetGameObject().ActiveInHierarchy();
        const bool now = o.ActiveSelf() && parentActive;
        if (now && !o.activeInHierarchy_)
            turnedOn.push_back(&o);
        const bool changed = now != o.activeInHierarchy_;
        o.activeInHierarchy_ = now;
        if (changed)
            o.GetTransform().TellWatchers();
    });
    if (IsInstantiating())
        return;
    for (GameObject* o : turnedOn) {
        if (!ObjectStore::IsAlive(o->Id()) || !o->ActiveInHierarchy())
            continue;
        ForEachBehaviourOf(*o, [&](Behaviour& b) {
            if (o->ActiveInHierarchy())
                ActivateBehaviour(b);
        });
    }
}

void World::DeactivateTree(GameObject& root) {
    std::vector<GameObject*> turnedOff;
    ForEachInTree(root, [&](GameObject& o) {
        if (!o.activeInHierarchy_)
            return;
        turnedOff.push_back(&o);
        o.activeInHierarchy_ = false;
        o.GetTransform().TellWatchers();
    });
    for (GameObject* o : turnedOff) {
        ForEachBehaviourOf(*o, [&](Behaviour& b) {
            DeactivateBehaviour(b);
            sequences_->StopAllOwnedBy(b.Id());
        });
    }
}

void World::EndInstantiate(const std::vector<GameObject*>& roots) {
    assert(instantiateDepth_ > 0);
    if (--instantiateDepth_ > 0)
        return;
    for (GameObject* root : roots) {
        if (!ObjectStore::IsAlive(root->Id()))
            continue;
        std::vector<GameObject*> active;
        ForEachInTree(*root, [&](GameObject& o) {
            if (o.ActiveInHierarchy())
                active.push_back(&o);
        });
        for (GameObject* o : active) {
            if (!ObjectStore::IsAlive(o->Id()))
                continue;
            ForEachBehaviourOf(*o, [&](Behaviour& b) {
                if (o->ActiveInHierarchy())
                    ActivateBehaviour(b);
            });
        }
    }
}

// The behaviours that run `hook`, have started and are not being destroyed,
// in registration order: their entries say so (a started behaviour is one
// whose start is no longer pending). Only the entries listed under the hook
// are read. Behaviours registered by `fn` wait for the next walk; the lists
// may grow (and move) under the walk, so it goes by index.
template <class Fn>
void World::ForEachStartedBehaviour(BehaviourHooks::Set hook, Fn&& fn) {
    const auto wanted = static_cast<BehaviourHooks::Set>(hook | kRunsHooks);
    const auto isCalled = [wanted](const BehaviourEntry& entry) {
        return (entry.calls & (wanted | kPendingStart)) == wanted;
    };
    assert(std::has_single_bit(hook));
    const std::vector<std::uint32_t>& listed =
        hookEntries_[static_cast<std::size_t>(std::countr_zero(hook))];
    // Far enough ahead that the trip to memory for a behaviour is over by
    // the time its hook is called, near enough that it is still cached then.
    constexpr std::size_t kFetchAhead = 8;
    const std::size_t count = listed.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The line of its table pointer, which the call reads first.
        if (i + kFetchAhead < count) {
            const BehaviourEntry ahead = behaviours_[listed[i + kFetchAhead]];
            if (isCalled(ahead))
                Prefetch(ahead.behaviour);
        }
        const BehaviourEntry entry = behaviours_[listed[i]];
        if (isCalled(entry))
            fn(*entry.behaviour);
    }
}

void World::RunPendingStarts() {
    if (!startsDue_)
        return;
    // Cleared first: a start that brings another behaviour to life sets it
    // again, so that the next walk finds that one.
    startsDue_ = false;
    constexpr BehaviourHooks::Set due = kPendingStart | kRunsHooks;
    const std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if ((behaviours_[i].calls & due) != due)
            continue;
        Behaviour* b = behaviours_[i].behaviour;
        behaviours_[i].calls &= static_cast<BehaviourHooks::Set>(~kPendingStart);
        if (b->started_)
            continue;
        b->started_ = true;
        b->OnStart();
    }
}

// The frame of FrameOrder, top to bottom.
void World::RunFrame(float deltaSeconds, float realSeconds) {
    AdvanceClock(deltaSeconds, realSeconds);
    RunSystems(FramePhase::Input, time_.deltaTime);
    RunPhysicsSteps();
    RunFrameUpdates();
    RunTweensAndAnimation();
    RunSystems(FramePhase::Render, time_.deltaTime);
    RunEndOfFrame();
    // Game time of the next frame.
    time_.time += time_.deltaTime;
}

void World::AdvanceClock(float deltaSeconds, float realSeconds) {
    ++time_.frameCount;
    time_.unscaledDeltaTime = realSeconds >= 0 ? realSeconds : deltaSeconds;
    time_.realTime += time_.unscaledDeltaTime;
    time_.deltaTime = deltaSeconds * time_.timeScale;
}

void World::RunSystems(FramePhase phase, float seconds) {
    PhaseSystems& systems = phases_[static_cast<std::size_t>(phase)];
    // A system's run may drive a whole frame in turn (a callback stepping
    // the world); the walk around that frame goes on where it was.
    const std::size_t outerWalk = systems.next;
    for (systems.next = 0; systems.next < systems.placed.size();) {
        WorldSystem& system = *systems.placed[systems.next++].system;
        system.Run(phase, seconds);
    }
    systems.next = outerWalk;
}

void World::RunPhysicsSteps() {
    physicsAccumulator_ += time_.deltaTime;
    const float step = time_.fixedDeltaTime;
    // A little slack keeps 50 frames of 0.02 s from losing a step to rounding.
    while (physicsAccumulator_ + 1e-6f >= step) {
        physicsAccumulator_ -= step;
        RunPhysicsStep(step);
    }
    if (physicsAccumulator_ < 0)
        physicsAccumulator_ = 0;
}

void World::RunPhysicsStep(float step) {
    time_.fixedTime += step;
    ++time_.physicsStepCount;
    time_.inPhysicsStep = true;
    RunPendingStarts();
    ForEachStartedBehaviour(BehaviourHooks::kPhysicsStep, [](Behaviour& b) { b.OnPhysicsStep(); });
    RunSystems(FramePhase::PhysicsStep, step);
    time_.inPhysicsStep = false;
}

void World::RunFrameUpdates() {
    RunPendingStarts();
    ForEachStartedBehaviour(BehaviourHooks::kFrameUpdate, [](Behaviour& b) { b.OnFrameUpdate(); });
    RunSystems(FramePhase::FrameUpdate, time_.deltaTime);
}

void World::RunTweensAndAnimation() {
    RunSystems(FramePhase::Tweens, time_.deltaTime);
    sequences_->ResumeUpdatePhase();
    ForEachStartedBehaviour(BehaviourHooks::kAfterFrame, [](Behaviour& b) { b.OnAfterFrame(); });
}

void World::RunEndOfFrame() {
    sequences_->ResumeEndOfFramePhase();
    SweepDestroyed();
    scenes_->RunPendingUnloads();
    RunSystems(FramePhase::EndOfFrame, time_.deltaTime);
    auto actions = std::move(endOfFrameActions_);
    endOfFrameActions_.clear();
    for (auto& action : actions)
        action();
}

void World::AtEndOfFrame(std::function<void()> action) {
    endOfFrameActions_.push_back(std::move(action));
}

void World::MarkDestroying(GameObject& object) {
    ForEachInTree(object, [&](GameObject& o) {
        o.destroying_ = true;
        for (const auto& c : o.Components())
            MarkComponentDestroying(*c);
        o.GetTransform().TellWatchers();
    });
}

void World::Destroy(GameObject& object) {
    if (object.IsDestroying())
        return;
    // The object goes at the end of the frame; its hooks stop now, and it
    // leaves the hierarchy's active set, so its behaviours see OnDisable then.
    MarkDestroying(object);
    pendingDestroy_.push_back(object.Id());
}

void World::Destroy(Component& component) {
    if (component.IsDestroying())
        return;
    if (ComponentCast<Transform>(&component) != nullptr) {
        Destroy(component.GetGameObject());
        return;
    }
    MarkComponentDestroying(component);
    component.GetTransform().TellWatchers();
    pendingDestroy_.push_back(component.Id());
}

void World::TearDownTree(GameObject& object) {
    // Children before parents; within an object, components in order.
    const auto children = object.GetTransform().Children();
    for (Transform* c : children)
        TearDownTree(c->GetGameObject());
    ForEachBehaviourOf(object, [&](Behaviour& b) {
        if (b.live_) {
            SetLive(b, false);
            b.OnDisable();
        }
        sequences_->StopAllOwnedBy(b.Id());
        if (b.created_ && !b.destroyed_) {
            b.destroyed_ = true;
            b.OnDestroy();
        }
        sequences_->StopAllOwnedBy(b.Id());
        UnregisterBehaviour(b);
    });
}

void World::ReleaseObject(GameObject& object) {
    // Dropping the owning pointer destroys the subtree.
    Transform& t = object.GetTransform();
    if (Transform* parent = t.Parent()) {
        auto& owned = parent->GetGameObject().ownedChildren_;
        std::erase(parent->children_, &t);
        std::erase_if(owned, [&](const auto& p) { return p.get() == &object; });
    } else if (Scene* scene = object.GetScene()) {
        std::unique_ptr<GameObject> taken = scene->TakeRoot(object);
        taken.reset();
    }
}

void World::DestroyImmediate(GameObject& object) {
    MarkDestroying(object);
    TearDownTree(object);
    ReleaseObject(object);
}

void World::SweepDestroyed() {
    // Destroy hooks may destroy more; keep sweeping until nothing is left.
    while (!pendingDestroy_.empty()) {
        auto pending = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (const ObjectId id : pending) {
            Object* object = ObjectStore::Resolve(id);
            if (object == nullptr)
                continue;  // went with its parent already
            if (auto* go = dynamic_cast<GameObject*>(object)) {
                TearDownTree(*go);
                ReleaseObject(*go);
                continue;
            }
            auto* component = static_cast<Component*>(object);
            GameObject& owner = component->GetGameObject();
            if (auto* b = ComponentCast<Behaviour>(component)) {
                if (b->live_) {
                    SetLive(*b, false);
                    b->OnDisable();
                }
                if (b->created_ && !b->destroyed_) {
                    b->destroyed_ = true;
                    b->OnDestroy();
                }
                sequences_->StopAllOwnedBy(b->Id());
                UnregisterBehaviour(*b);
            }
            std::erase_if(owner.components_, [&](const auto& c) { return c.get() == component; });
        }
    }
    if (behaviours_.size() != liveBehaviours_)
        CompactBehaviours();
}

}  // namespace Engine
