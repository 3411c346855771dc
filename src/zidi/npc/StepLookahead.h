#pragma once
// The NPCs' physics-step hooks run one after another, in the world's order of
// behaviours, which stays the same from step to step while no NPC comes or
// goes. A large crowd's step waits on memory for each NPC in turn: its state,
// its transforms and its look-at tween lie apart on the heap, and one NPC's
// own hints come too late to hide its trips. So each hook notes where what it
// read lies, by its place in the step's order, and asks for what the NPC a
// few places after it read in the step before: most likely what that NPC
// reads in this one. The notes are hints only: one gone stale (the NPC has
// left, or the order has changed) fetches memory for nothing and changes
// nothing else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ZIDI {

class StepLookahead {
public:
    // The pieces of memory one hook notes; an empty one stays unused.
    static constexpr std::size_t kPieces = 5;
    using Piece = std::span<const std::byte>;
    using Reads = std::array<Piece, kPieces>;
    // How many places ahead a hook asks for: far enough for the memory to
    // come in while the hooks between run, near enough that it stays cached.
    static constexpr std::size_t kFetchAhead = 2;

    // Of the current run.
    static StepLookahead& OfThisRun();

    // The place of the calling hook in physics step `step`: 0 for the first
    // hook to call with a step number, then one more for each hook after it.
    std::size_t Enter(std::int64_t step);
    // Asks for what the hook kFetchAhead places after `place` noted.
    void PrefetchAhead(std::size_t place) const;
    void Note(std::size_t place, const Reads& reads);

    // What the hook at `place` noted (empty pieces when it noted nothing).
    Reads NotedAt(std::size_t place) const;

    // As many bytes of `object` as a hook reads of it, from its start.
    template <class T>
    static Piece PieceOf(const T* object, std::size_t bytes = sizeof(T)) {
        if (object == nullptr)
            return {};
        return {reinterpret_cast<const std::byte*>(object), bytes};
    }

private:
    // One cache line a place: the hints of a step are read and written in
    // order, as the hooks run.
    struct alignas(64) Notes {
        std::array<const std::byte*, kPieces> first{};
        std::array<std::uint16_t, kPieces> bytes{};
    };

    std::vector<Notes> notes_;
    std::int64_t step_ = -1;
    std::size_t next_ = 0;
};

}  // namespace ZIDI
