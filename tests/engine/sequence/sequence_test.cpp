/*
 * Runs coroutine sequences on a host behaviour and checks when they resume and what stops them. A
 * sequence runs at once up to its first wait, and later frames carry it on from there. The tests
 * cover game-time waits, nesting, waiting for another sequence, and stopping from outside or from
 * within.
 */
#include "engine/sequence/Sequence.h"

#include "support/TestWorld.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Host : public Engine::Behaviour {};

class SequenceTest : public Test::WorldFixture {
protected:
    // Initialized after the WorldFixture base is constructed, and ready before any test body runs.
    Host& host = Engine::GameObject::Create("Host").AddComponent<Host>();
};

// The list and the clock are held by reference across every wait, so both must outlive the
// sequence.
Engine::Sequence Ticker(std::vector<double>& at, const Engine::Time& time, float wait, int count) {
    for (int i = 0; i < count; ++i) {
        co_await Engine::WaitSeconds{wait};
        at.push_back(time.time);
    }
}

TEST_F(SequenceTest, WaitSecondsResumesOnceTheGameTimeHasPassed) {
    std::vector<double> at;
    host.StartSequence(Ticker(at, world().GetTime(), 0.5f, 2));
    // 40 frames of 0.05 make 2 seconds, twice what the two waits need, so exactly two entries also
    // show that the sequence ended.
    RunFrames(40, 0.05f);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0], 0.5, 1e-6);
    EXPECT_NEAR(at[1], 1.0, 1e-6);
}

Engine::Sequence Inner(std::vector<int>& steps) {
    steps.push_back(2);
    co_await Engine::NextFrame{};
    steps.push_back(3);
}

Engine::Sequence Outer(std::vector<int>& steps) {
    steps.push_back(1);
    co_await Inner(steps);
    steps.push_back(4);
    co_await Engine::EndOfFrame{};
    steps.push_back(5);
}

TEST_F(SequenceTest, NestedSequencesRunInlineAndStartAtOnce) {
    std::vector<int> steps;
    host.StartSequence(Outer(steps));
    EXPECT_EQ(steps, (std::vector<int>{1, 2}))
        << "a sequence runs up to its first wait when started";
    // One frame is enough for the rest: the inner sequence resumes with 3, the outer goes straight
    // on to 4, and its end-of-frame wait is over in the same frame.
    RunFrames(1);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(world().Sequences().RunningCount(), 0u);
}

TEST_F(SequenceTest, SequencesStopWithTheirObjectAndCanWaitForEachOther) {
    std::vector<double> at;
    // 100 waits of 0.1 last 10 seconds, so this cannot finish by itself in the six frames the test
    // runs.
    const auto ticking = host.StartSequence(Ticker(at, world().GetTime(), 0.1f, 100));
    bool waited = false;
    // Takes its inputs as parameters, which the coroutine keeps; captures would live in the lambda
    // object instead.
    auto waiter = [](Engine::SequenceHandle h, bool& flag) -> Engine::Sequence {
        co_await Engine::WaitForSequence{h};
        flag = true;
    };
    // Lives on a second object, so that deactivating the host does not stop the waiter too.
    auto& other = Engine::GameObject::Create("Other").AddComponent<Host>();
    other.StartSequence(waiter(ticking, waited));
    RunFrames(3, 0.1f);
    EXPECT_FALSE(waited);

    host.GetGameObject().SetActive(false);
    EXPECT_FALSE(world().Sequences().IsRunning(ticking));
    const auto count = at.size();
    RunFrames(3, 0.1f);
    EXPECT_EQ(at.size(), count);
    // A sequence that was stopped releases its waiter just as a finished one would.
    EXPECT_TRUE(waited);
}

TEST_F(SequenceTest, ASequenceMayStopItself) {
    int after = 0;
    auto selfStop = [](Host& h, int& after) -> Engine::Sequence {
        co_await Engine::NextFrame{};
        h.StopAllSequences();
        ++after;  // the frame is destroyed once it suspends again
        co_await Engine::NextFrame{};
        ++after;
    };
    host.StartSequence(selfStop(host, after));
    RunFrames(5);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(world().Sequences().RunningCount(), 0u);
}

}  // namespace
