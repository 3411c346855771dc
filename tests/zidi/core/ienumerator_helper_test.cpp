/*
 * Checks the helper that runs delayed callbacks and value fades over game time. Sequences are
 * started through the shared instance and move on as the test runs frames, so nothing further
 * happens until RunFrames or RunSeconds is called. The callbacks record into locals of the test,
 * which are then compared with the expected times and values.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "zidi/core/IEnumeratorHelper.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ZIDI::IEnumeratorHelper;

class IEnumeratorHelperTest : public Test::WorldFixture {
protected:
    // Calls of `action` with the game time each one came at.
    std::function<void()> Recorder(std::vector<double>& at) {
        // The list is held by reference, so it must outlive every sequence that still calls the
        // recorder.
        return [&at, this] { at.push_back(world().GetTime().time); };
    }
};

TEST_F(IEnumeratorHelperTest, DelayRunsAfterItsTimeAndRepeatsAsAsked) {
    std::vector<double> once;
    std::vector<double> thrice;
    std::vector<double> forever;
    IEnumeratorHelper::Instance().DelayCallback(0.5f, Recorder(once), 1);
    IEnumeratorHelper::Instance().DelayCallback(0.25f, Recorder(thrice), 3);
    const auto endless = IEnumeratorHelper::Instance().DelayCallback(1.f, Recorder(forever), 0);
    EXPECT_TRUE(once.empty()) << "never at once";

    // Ending at 4.5 lies midway between the fourth and fifth call of the endless delay, so
    // rounding in the summed frame times cannot change its count. A repeat count of 0 means no
    // end.
    RunSeconds(4.5f, 0.05f);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_NEAR(once[0], 0.5, 1e-4);
    ASSERT_EQ(thrice.size(), 3u);
    EXPECT_NEAR(thrice[2], 0.75, 1e-4);
    ASSERT_EQ(forever.size(), 4u);
    EXPECT_NEAR(forever[3], 4.0, 1e-4);

    IEnumeratorHelper::Instance().Stop(endless);
    RunSeconds(2.f, 0.05f);
    EXPECT_EQ(forever.size(), 4u);
}

TEST_F(IEnumeratorHelperTest, DelayOutlivesItsRequesterAndAnEmptyActionIsHarmless) {
    std::vector<double> at;
    auto& requester = Engine::GameObject::Create("Requester");
    Engine::Ref<Engine::GameObject> handle(&requester);
    bool sawRequester = true;
    IEnumeratorHelper::Instance().DelayCallback(
        0.1f, [&] { sawRequester = !handle.IsNone(); }, 1);
    IEnumeratorHelper::Instance().DelayCallback(0.1f, {}, 2);
    world().Destroy(requester);
    RunSeconds(0.5f, 0.05f);
    EXPECT_FALSE(sawRequester) << "the step still runs; the requester reads as none";
}

TEST_F(IEnumeratorHelperTest, FadeReportsEveryFrameThenTheTargetAgain) {
    RunFrames(1, 0.25f);  // the frame time the fade starts with
    std::vector<float> values;
    int done = 0;
    IEnumeratorHelper::Instance().FadeValue(
        0.f, 10.f, 1.f, [&](float v) { values.push_back(v); }, [&] { ++done; });
    ASSERT_EQ(values.size(), 1u) << "the first value comes in the starting frame";
    // Steps of 0.25 of a 1 second fade from 0 to 10 give 2.5, 5, 7.5 and 10, then 10 once more.
    // The spare frames show that nothing follows.
    RunFrames(6, 0.25f);
    EXPECT_EQ(values, (std::vector<float>{2.5f, 5.f, 7.5f, 10.f, 10.f}));
    EXPECT_EQ(done, 1);
}

TEST_F(IEnumeratorHelperTest, ZeroTimeFadeStartsAtTheTarget) {
    RunFrames(1);
    std::vector<float> values;
    int done = 0;
    IEnumeratorHelper::Instance().FadeValue(
        3.f, -1.f, 0.f, [&](float v) { values.push_back(v); }, [&] { ++done; });
    RunFrames(3);
    // With no time to fill, the target comes at once and is then repeated, so 3 is never reported.
    EXPECT_EQ(values, (std::vector<float>{-1.f, -1.f}));
    EXPECT_EQ(done, 1);
}

TEST_F(IEnumeratorHelperTest, StoppedSequencesCallNothingMore) {
    RunFrames(1, 0.1f);
    std::vector<float> values;
    int done = 0;
    int delayed = 0;
    IEnumeratorHelper& helper = IEnumeratorHelper::Instance();
    helper.FadeValue(
        0.f, 1.f, 1.f, [&](float v) { values.push_back(v); }, [&] { ++done; });
    helper.DelayCallback(
        0.2f, [&] { ++delayed; }, 0);
    RunFrames(2, 0.1f);
    helper.StopAll();
    const auto seen = values.size();
    // Two more seconds, longer than both the fade and the delay would have needed.
    RunFrames(20, 0.1f);
    EXPECT_EQ(values.size(), seen);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(delayed, 0);

    // A sequence may stop itself from its own callback.
    Engine::SequenceHandle self;
    int calls = 0;
    // The callback reads the handle by reference. That works because a delay never calls at once,
    // so the assignment is done before the first call.
    self = helper.DelayCallback(
        0.1f,
        [&] {
            ++calls;
            helper.Stop(self);
        },
        0);
    RunFrames(10, 0.1f);
    EXPECT_EQ(calls, 1);
}

}  // namespace
