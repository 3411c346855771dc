#include "zidi/npc/StepLookahead.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace {

using ZIDI::StepLookahead;

StepLookahead::Reads ReadsOf(const void* first, std::size_t bytes) {
    StepLookahead::Reads reads{};
    reads[0] = {static_cast<const std::byte*>(first), bytes};
    return reads;
}

TEST(StepLookaheadTest, PlacesCountTheHooksOfEachStepFromZero) {
    StepLookahead lookahead;
    // Any step number starts a count, 0 included.
    for (const std::int64_t step : {0, 1, 7}) {
        EXPECT_EQ(lookahead.Enter(step), 0u) << step;
        EXPECT_EQ(lookahead.Enter(step), 1u) << step;
        EXPECT_EQ(lookahead.Enter(step), 2u) << step;
    }
    // Another world stepping in between starts the count over, as any new
    // step number does.
    EXPECT_EQ(lookahead.Enter(3), 0u);
    EXPECT_EQ(lookahead.Enter(7), 0u);
}

TEST(StepLookaheadTest, NotesAreKeptByPlaceAndOnlyTheirSizeIsCapped) {
    StepLookahead lookahead;
    const std::vector<std::byte> large(70000);
    const std::array<int, 4> small{};
    lookahead.Note(3, ReadsOf(small.data(), sizeof(small)));
    lookahead.Note(0, ReadsOf(large.data(), large.size()));

    EXPECT_EQ(lookahead.NotedAt(3)[0].data(), reinterpret_cast<const std::byte*>(small.data()));
    EXPECT_EQ(lookahead.NotedAt(3)[0].size(), sizeof(small));
    EXPECT_EQ(lookahead.NotedAt(0)[0].data(), large.data());
    EXPECT_EQ(lookahead.NotedAt(0)[0].size(), 65535u) << "a hint, not a copy";
    for (const std::size_t place : {1u, 2u, 4u, 100u}) {
        for (const StepLookahead::Piece piece : lookahead.NotedAt(place))
            EXPECT_TRUE(piece.empty()) << place;
    }
    EXPECT_TRUE(StepLookahead::PieceOf<int>(nullptr).empty());
}

// The NPC that noted a piece may be gone by the next step: asking for its
// memory must read nothing of it (the sanitizers see to that here).
TEST(StepLookaheadTest, AskingAheadForWhatAGoneObjectNotedReadsNothing) {
    StepLookahead lookahead;
    auto gone = std::make_unique<std::array<std::byte, 512>>();
    for (std::size_t place = 0; place < 4; ++place)
        lookahead.Note(place, ReadsOf(gone->data(), gone->size()));
    gone.reset();
    for (std::size_t place = 0; place < 8; ++place)
        lookahead.PrefetchAhead(place);
    EXPECT_EQ(lookahead.NotedAt(3)[0].size(), 512u);
}

}  // namespace
