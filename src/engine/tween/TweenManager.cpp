#include "engine/tween/TweenManager.h"

#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/tween_local.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine {

TweenManager& TweenManager::GetOrCreate(World& world) {
    // The world owns its manager, so a later world never meets the tweens of
    // an earlier one.
    return world.GetOrCreateSystem<TweenManager>(Passkey{}, world);
}

TweenManager* TweenManager::FindCurrent() {
    World* world = World::Find();
    return world != nullptr ? world->FindSystem<TweenManager>() : nullptr;
}

TweenManager::TweenManager(Passkey, World& world) : world_(world) {
    world_.AddSystem(*this);
}

TweenManager::~TweenManager() {
    world_.RemoveSystem(*this);
}

void TweenManager::Run(FramePhase phase, float seconds) {
    Advance(phase == FramePhase::PhysicsStep ? UpdateType::Physics : UpdateType::Frame, seconds);
}

void TweenManager::Advance(UpdateType type, float deltaSeconds) {
    if (busy_ > 0 || draining_)
        return;  // a callback driving the world from inside an advance
    BeginBusy();
    // Tweens made while this runs wait for the next advance.
    scratch_ = topLevel_;
    const std::size_t count = scratch_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kFetchAhead < count)
            Engine::Prefetch(AdvancedNode(scratch_[i + kFetchAhead], type));
        if (i + kFetchAhead / 2 < count) {
            if (const TweenNode* soon = AdvancedNode(scratch_[i + kFetchAhead / 2], type))
                soon->PrefetchForAdvance();
        }
        const TweenId id = scratch_[i];
        if (id.index >= slots_.size() || slots_[id.index].updateType != type)
            continue;
        TweenNode* node = Find(id);
        if (node == nullptr || !node->parent.IsNone() || node->paused)
            continue;
        if (node->TargetGone()) {
            MarkKilled(*node);
            continue;
        }
        node->elapsed += deltaSeconds;
        const double position = node->elapsed - node->delay;
        if (position < -kTimelineSlack)
            continue;
        node->GotoPosition(*this, position);
        if (node->completed)
            MarkKilled(*node);
    }
    EndBusy();
}

// A crowd's tweens lie apart on the heap, each a trip to memory: the advance
// asks for them a few tweens ahead, so that those trips overlap. The node
// the advance will reach under `id`, as far as the slot alone tells.
const TweenNode* TweenManager::AdvancedNode(TweenId id, UpdateType type) const {
    if (id.index >= slots_.size())
        return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.updateType == type && slot.generation == id.generation ? slot.node.get() : nullptr;
}

std::size_t TweenManager::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(topLevel_.begin(), topLevel_.end(), [&](TweenId id) {
            const TweenNode* node = Find(id);
            return node != nullptr && node->parent.IsNone();
        }));
}

TweenId TweenManager::Add(std::unique_ptr<TweenNode> node) {
    std::uint32_t index = 0;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    const TweenId id{index, slot.generation};
    node->self = id;
    slot.updateType = UpdateType::Frame;
    slot.node = std::move(node);
    topLevel_.push_back(id);
    return id;
}

void TweenManager::SetUpdateType(TweenId id, UpdateType type) {
    if (Find(id) != nullptr)
        slots_[id.index].updateType = type;
}

TweenNode* TweenManager::Find(TweenId id) const {
    if (id.IsNone() || id.index >= slots_.size())
        return nullptr;
    const Slot& slot = slots_[id.index];
    if (slot.generation != id.generation || !slot.node || slot.node->killed)
        return nullptr;
    return slot.node.get();
}

void TweenManager::MarkKilled(TweenNode& node) {
    if (node.killed)
        return;
    node.killed = true;
    killedSlots_.push_back(node.self.index);
    // No sweep while the children are marked: it would free this sequence
    // under the loop.
    ++busy_;
    if (const auto* sequence = dynamic_cast<const SequenceNode*>(&node)) {
        for (const SequenceItem& item : sequence->Items()) {
            if (TweenNode* child = Find(item.tween))
                MarkKilled(*child);
        }
    }
    --busy_;
    if (busy_ == 0 && !draining_)
        Sweep();
}

void TweenManager::Kill(TweenId id, bool complete) {
    TweenNode* node = Find(id);
    if (node == nullptr)
        return;
    if (!node->parent.IsNone()) {
        Log::Warning("A tween inside a sequence is killed with its sequence, not on its own.");
        return;
    }
    if (!complete) {
        MarkKilled(*node);
        return;
    }
    if (busy_ > 0 || draining_) {
        deferred_.push_back({id, true});
        return;
    }
    CompleteNow(*node, true);
}

void TweenManager::Complete(TweenId id) {
    TweenNode* node = Find(id);
    if (node == nullptr)
        return;
    if (!node->parent.IsNone()) {
        Log::Warning("A tween inside a sequence completes with its sequence, not on its own.");
        return;
    }
    if (busy_ > 0 || draining_) {
        // Jumping to the end from inside the tweens' own advance would play
        // the same timeline twice over; it waits until the advance is done.
        deferred_.push_back({id, false});
        return;
    }
    CompleteNow(*node, false);
}

void TweenManager::CompleteNow(TweenNode& node, bool kill) {
    BeginBusy();
    if (node.TargetGone()) {
        MarkKilled(node);
    } else {
        double end = node.TotalDuration();
        if (node.LoopsForever()) {
            const double d = node.LoopDuration();
            const double at = std::max(node.position, 0.0);
            end = d > 0 ? (std::floor(at / d) + 1) * d : 0;
        }
        node.GotoPosition(*this, end);
        if (!node.killed && !node.completed) {
            // Looping for ever: this loop's end stands for the end.
            node.completed = true;
            if (node.onComplete) {
                const auto callback = node.onComplete;
                callback();
            }
        }
        // Completed tweens go, as they would at the end of their own time.
        if (kill || node.completed)
            MarkKilled(node);
    }
    EndBusy();
}

void TweenManager::EndBusy() {
    if (--busy_ > 0 || draining_)
        return;
    draining_ = true;
    while (!deferred_.empty()) {
        const DeferredComplete next = deferred_.front();
        deferred_.erase(deferred_.begin());
        if (TweenNode* node = Find(next.id))
            CompleteNow(*node, next.kill);
    }
    draining_ = false;
    Sweep();
}

std::size_t TweenManager::KillTargets(const Object& target, bool complete) {
    const ObjectId id = target.Id();
    std::vector<TweenId> matches;
    for (const TweenId tween : topLevel_) {
        const TweenNode* node = Find(tween);
        if (node == nullptr || !node->parent.IsNone() || !node->hasTarget)
            continue;
        if (node->target.Id() == id || node->targetOwner == id)
            matches.push_back(tween);
    }
    KillEach(matches, complete);
    return matches.size();
}

std::size_t TweenManager::KillAll(bool complete) {
    std::vector<TweenId> matches;
    for (const TweenId tween : topLevel_) {
        const TweenNode* node = Find(tween);
        if (node != nullptr && node->parent.IsNone())
            matches.push_back(tween);
    }
    KillEach(matches, complete);
    return matches.size();
}

void TweenManager::KillEach(const std::vector<TweenId>& tweens, bool complete) {
    // One sweep for the lot, after any completions have run.
    BeginBusy();
    for (const TweenId tween : tweens)
        Kill(tween, complete);
    EndBusy();
}

bool TweenManager::Adopt(TweenId sequenceId, TweenId childId, double start) {
    auto* sequence = dynamic_cast<SequenceNode*>(Find(sequenceId));
    TweenNode* child = Find(childId);
    if (sequence == nullptr || child == nullptr)
        return false;
    if (sequence->HasStarted() || sequence->elapsed > 0) {
        Log::Warning("A sequence that has started cannot take more tweens.");
        return false;
    }
    if (child == sequence || !child->parent.IsNone() || child->HasStarted() || child->elapsed > 0) {
        Log::Warning(
            "Only a tween that has not started and is in no sequence can join a sequence.");
        return false;
    }
    if (child->LoopsForever()) {
        Log::Warning("A tween that loops for ever plays one loop inside a sequence.");
        child->loops = 1;
    }
    child->parent = sequenceId;
    std::erase(topLevel_, childId);
    // A nested tween's delay moves it along the sequence's timeline.
    sequence->AddItem({start + std::max(child->delay, 0.f), childId, {}}, child->TotalDuration());
    return true;
}

void TweenManager::Sweep() {
    // Only the slots killed since the last sweep are visited: an NPC that
    // replaces its tween every step must not pay for every other tween.
    while (!killedSlots_.empty()) {
        // The list being swept is a local (a callback below may sweep in
        // turn); it hands its storage back, so that a tween replaced every
        // step costs no allocation here.
        std::vector<std::uint32_t> killed = std::exchange(killedSlots_, std::move(spareSlots_));
        killedSlots_.clear();
        for (const std::uint32_t index : killed) {
            Slot& slot = slots_[index];
            if (!slot.node || !slot.node->killed)
                continue;
            // Moved out first: a callback's captures may make or kill tweens
            // as they go (those land in the next round).
            std::unique_ptr<TweenNode> gone = std::move(slot.node);
            if (++slot.generation == 0)
                slot.generation = 1;
            freeSlots_.push_back(index);
            ++staleTopLevel_;
            gone.reset();
        }
        killed.clear();
        spareSlots_ = std::move(killed);
    }
    // The ids of freed tweens no longer resolve; they leave the list in one
    // pass once they make up half of it, so the list stays linear in size.
    if (staleTopLevel_ * 2 >= topLevel_.size()) {
        std::erase_if(topLevel_, [&](TweenId id) { return Find(id) == nullptr; });
        staleTopLevel_ = 0;
    }
}

}  // namespace Engine
