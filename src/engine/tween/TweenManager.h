#pragma once
// The world's tweens. One manager serves the current world; it is made on
// first use and goes with the world. Frame tweens advance by game time in the
// tween phase, right after the frame updates; physics tweens by the fixed step
// after the physics world in each physics step. Top-level tweens advance in
// the order they were made, so of two tweens of the same value the newer one
// has the last word.

#include "engine/scene/World.h"
#include "engine/tween/Tween.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class Object;
class TweenNode;

class TweenManager final : public WorldSystem {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // The manager of `world`, made on first use; it goes with that world.
    static TweenManager& GetOrCreate(World& world);
    // The current world's manager if one has been made; none without a world.
    static TweenManager* FindCurrent();

    TweenManager(Passkey, World& world);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void Advance(UpdateType type, float deltaSeconds);
    // Top-level tweens that are neither finished nor killed.
    std::size_t ActiveCount() const;

    TweenId Add(std::unique_ptr<TweenNode> node);
    // A tween that is neither finished nor killed; none otherwise.
    TweenNode* Find(TweenId id) const;
    void Kill(TweenId id, bool complete);
    void Complete(TweenId id);
    std::size_t KillTargets(const Object& target, bool complete);
    std::size_t KillAll(bool complete);
    // Frame by default; set before the tween starts.
    void SetUpdateType(TweenId id, UpdateType type);
    // Moves an unstarted top-level tween into an unstarted sequence at `start`.
    bool Adopt(TweenId sequence, TweenId child, double start);

    static constexpr FrameSlot kFrameSlots[] = {FrameOrder::kPhysicsTweens,
                                                FrameOrder::kFrameTweens};
    std::span<const FrameSlot> FrameSlots() const override { return kFrameSlots; }
    // Physics tweens in the physics step, frame tweens in the tween phase.
    void Run(FramePhase phase, float seconds) override;

    // Inside an advance, or running the completions it put off.
    bool Advancing() const { return busy_ > 0 || draining_; }

private:
    // An advance asks for a tween's node this many tweens ahead, and once
    // the node is in, for the rest of it and its target, half as many: far
    // enough ahead that each has come from memory when its turn comes.
    static constexpr std::size_t kFetchAhead = 8;
    const TweenNode* AdvancedNode(TweenId id, UpdateType type) const;
    void CompleteNow(TweenNode& node, bool kill);
    void MarkKilled(TweenNode& node);
    void KillEach(const std::vector<TweenId>& tweens, bool complete);
    void BeginBusy() { ++busy_; }
    void EndBusy();
    void Sweep();

    struct Slot {
        std::uint32_t generation = 1;
        // Kept here rather than in the node, so that an advance passes over
        // the tweens of the other type without loading them.
        UpdateType updateType = UpdateType::Frame;
        std::unique_ptr<TweenNode> node;
    };
    struct DeferredComplete {
        TweenId id;
        bool kill = false;
    };

    World& world_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<TweenId> topLevel_;  // in the order the tweens were made
    std::vector<TweenId> scratch_;
    std::vector<DeferredComplete> deferred_;
    int busy_ = 0;
    bool draining_ = false;
    std::vector<std::uint32_t> killedSlots_;  // marked since the last sweep
    std::vector<std::uint32_t> spareSlots_;   // storage for the next sweep's list
    std::size_t staleTopLevel_ = 0;           // freed ids still in topLevel_
};

}  // namespace Engine
