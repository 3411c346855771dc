/*
 * Hands each hook a place in the current step, by which it overwrites its own notes and prefetches
 * from those two places on, which still date from an earlier step because that hook has not run
 * yet.
 */
#include "zidi/npc/StepLookahead.h"

#include "engine/core/Prefetch.h"
#include "engine/core/RunContext.h"

#include <algorithm>
#include <limits>

namespace ZIDI {

StepLookahead& StepLookahead::OfThisRun() {
    return Engine::RunContext::Get().GetOrCreate<StepLookahead>();
}

std::size_t StepLookahead::Enter(std::int64_t step) {
    if (step != step_) {
        step_ = step;
        next_ = 0;
    }
    return next_++;
}

void StepLookahead::PrefetchAhead(std::size_t place) const {
    const std::size_t ahead = place + kFetchAhead;
    // With ten places noted, places 8 and 9 have nothing ahead to fetch.
    if (ahead >= notes_.size())
        return;
    const Notes& notes = notes_[ahead];
    for (std::size_t i = 0; i < kPieces; ++i) {
        if (notes.bytes[i] != 0)
            Engine::PrefetchRange(notes.first[i], notes.bytes[i]);
    }
}

void StepLookahead::Note(std::size_t place, const Reads& reads) {
    if (place >= notes_.size())
        notes_.resize(place + 1);
    Notes& notes = notes_[place];
    constexpr std::size_t kMostBytes = std::numeric_limits<std::uint16_t>::max();
    for (std::size_t i = 0; i < kPieces; ++i) {
        notes.first[i] = reads[i].data();
        // The clamp must come before the cast: 65536 bytes would otherwise wrap to 0, which
        // PrefetchAhead takes for an unused piece.
        notes.bytes[i] = static_cast<std::uint16_t>(std::min(reads[i].size(), kMostBytes));
    }
}

StepLookahead::Reads StepLookahead::NotedAt(std::size_t place) const {
    Reads reads{};
    if (place >= notes_.size())
        return reads;
    const Notes& notes = notes_[place];
    for (std::size_t i = 0; i < kPieces; ++i)
        reads[i] = {notes.first[i], notes.bytes[i]};
    return reads;
}

}  // namespace ZIDI
