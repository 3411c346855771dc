/*
 * Plays tween timelines in fixed steps and checks values, callback times and lifetimes. A sequence
 * is built by appending, joining and inserting tweens, intervals and callbacks, and is then
 * advanced by running frames. The tests read the animated values and the recorded events at chosen
 * moments, and cover late start values, killing with and without completion, a destroyed target
 * and loops. The getters, setters and callbacks refer to locals of the test, which must live as
 * long as the tweens that use them.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::Ease;
using Engine::GameObject;
using Engine::Transform;
using Engine::Tween;
using Engine::Vec3;
namespace Tweens = Engine::Tweens;

constexpr float kDt = 0.05f;

class TweenSequenceTest : public Test::WorldFixture {
protected:
    // Game time at the end of the frame running now.
    double Now() { return world().GetTime().time + world().GetTime().deltaTime; }

    std::vector<std::pair<std::string, double>> events;
    // The lambda keeps its own copy of the name, because the argument is usually a temporary made
    // from a literal.
    auto Record(const std::string& name) {
        return [this, name] { events.emplace_back(name, Now()); };
    }
};

TEST_F(TweenSequenceTest, AppendJoinInsertAndCallbacksPlayAtTheirTimes) {
    float a = 0, b = 0, c = 0;
    auto value = [](float& v, float goal, float duration) {
        return Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, goal, duration)
            .SetEase(Ease::Linear);
    };
    const Engine::TweenSequence sequence =
        Tweens::NewSequence()
            .Append(value(a, 1, 0.2f).OnComplete(Record("a")))          // 0.0 - 0.2
            .Join(value(b, 1, 0.1f).OnComplete(Record("b")))            // 0.0 - 0.1
            .AppendInterval(0.1f)                                       // to 0.3
            .AppendCallback(Record("callback"))                         // 0.3
            .Insert(0.35f, value(c, 1, 0.15f).OnComplete(Record("c")))  // 0.35 - 0.5
            .InsertCallback(0.05f, Record("early"));
    sequence.OnComplete(Record("sequence"));
    // The latest end counts: the inserted tween runs from 0.35 for 0.15, past the appended part
    // that stops at 0.3.
    EXPECT_NEAR(sequence.Duration(), 0.5f, 1e-6f);

    RunFrames(2, kDt);
    // After 0.1 seconds a is halfway through its 0.2, b has just ended and c has not begun.
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    EXPECT_EQ(b, 1.f);
    EXPECT_EQ(c, 0.f);
    RunFrames(20, kDt);
    // Sorted by time on the timeline and not by when each was added: "early" was added last and
    // comes first. At 0.5 the inner tween completes before its sequence.
    const std::vector<std::pair<std::string, double>> expected = {
        {"early", 0.05}, {"b", 0.1}, {"a", 0.2}, {"callback", 0.3}, {"c", 0.5}, {"sequence", 0.5}};
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].first, expected[i].first);
        EXPECT_NEAR(events[i].second, expected[i].second, 1e-4) << expected[i].first;
    }
    EXPECT_FALSE(sequence.IsActive());
}

TEST_F(TweenSequenceTest, LaterTweensTakeTheirStartValuesWhenTheTimelineReachesThem) {
    // A label that rises and grows, then fades and shrinks back.
    Transform& label = GameObject::Create("Label").GetTransform();
    Engine::FadeGroup& group = label.GetGameObject().AddComponent<Engine::FadeGroup>();
    Engine::RectTransform& rect = label.GetGameObject().AddComponent<Engine::RectTransform>();
    bool done = false;
    // Two halves of 0.5 seconds each. The second scale tween must start from the 1.5 that the
    // first one leaves, not from the 1 the label has while the sequence is being built.
    Tweens::NewSequence()
        .Append(Tweens::RectLocalMoveAxisTo(rect, Engine::Axis::Y, 200, 0.5f))
        .Join(Tweens::ScaleTo(label, 1.5f, 0.5f).SetEase(Ease::InOutBack))
        .Append(Tweens::FadeTo(group, 0, 0.5f).SetEase(Ease::Linear))
        .Join(Tweens::ScaleTo(label, 1.f, 0.5f).SetEase(Ease::Linear))
        .OnComplete([&] { done = true; });
    RunFrames(3, kDt);
    // 0.15 of 0.5 seconds is progress 0.3, where the curve is still below zero.
    EXPECT_LT(label.LocalScale().x, 1.f) << "in-out-back dips below its start first";
    RunFrames(7, kDt);
    EXPECT_EQ(rect.LocalPositionInParent().y, 200.f);
    EXPECT_EQ(rect.LocalPositionInParent().x, 0.f);
    // Ten frames reach 0.5 exactly, so the first half has landed on its goals while the fade has
    // yet to lower the alpha.
    EXPECT_EQ(label.LocalScale(), (Vec3{1.5f, 1.5f, 1.5f}));
    EXPECT_EQ(group.Alpha(), 1.f);
    RunFrames(5, kDt);
    // Halfway from 1.5 to 1. Had the start value been taken when the sequence was built, this
    // would read 1.
    EXPECT_NEAR(label.LocalScale().x, 1.25f, 1e-4f);
    EXPECT_NEAR(group.Alpha(), 0.5f, 1e-4f);
    RunFrames(5, kDt);
    EXPECT_TRUE(done);
    EXPECT_EQ(label.LocalScale(), Vec3::One());
    EXPECT_EQ(group.Alpha(), 0.f);
}

TEST_F(TweenSequenceTest, KillingASequenceWithCompleteRunsWhatItSkippedAndTakesItsTweens) {
    Transform& t = GameObject::Create("Mover").GetTransform();
    const Tween move = Tweens::MoveTo(t, {1, 0, 0}, 0.5f);
    const Tween scale = Tweens::ScaleTo(t, 3.f, 0.5f).OnComplete(Record("scaled"));
    const Engine::TweenSequence sequence =
        Tweens::NewSequence().Append(move).AppendCallback(Record("between")).Append(scale);
    sequence.OnComplete(Record("sequence"));
    RunFrames(2, kDt);
    move.Kill();  // refused: it belongs to the sequence
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "killed with its sequence"));
    EXPECT_TRUE(move.IsActive());
    // Completing moves both tweens to their goals and runs the callbacks that were still ahead, in
    // timeline order, with the sequence's own last.
    sequence.Kill(true);
    EXPECT_EQ(t.Position(), (Vec3{1, 0, 0}));
    EXPECT_EQ(t.LocalScale(), (Vec3{3, 3, 3}));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].first, "between");
    EXPECT_EQ(events[1].first, "scaled");
    EXPECT_EQ(events[2].first, "sequence");
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(scale.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenSequenceTest, ASequenceGoesOnWhenOneOfItsTargetsIsDestroyed) {
    Transform& doomed = GameObject::Create("Doomed").GetTransform();
    Transform& kept = GameObject::Create("Kept").GetTransform();
    bool done = false;
    Tweens::NewSequence()
        .Append(Tweens::MoveTo(doomed, {1, 0, 0}, 0.5f))
        .Join(Tweens::MoveTo(kept, {1, 0, 0}, 0.5f))
        .OnComplete([&] { done = true; });
    RunFrames(2, kDt);
    world().Destroy(doomed.GetGameObject());
    // With the two frames before, this makes 0.6 seconds, past the 0.5 the sequence lasts, so the
    // lost target neither ends it early nor holds it up.
    RunFrames(10, kDt);
    EXPECT_TRUE(done);
    EXPECT_EQ(kept.Position(), (Vec3{1, 0, 0}));
}

TEST_F(TweenSequenceTest, RestartLoopsRewindTheTimelineAndLockedSequencesRefuseChanges) {
    float value = 0;
    int callbacks = 0;
    const Engine::TweenSequence sequence =
        Tweens::NewSequence()
            .Append(Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.f, 0.2f)
                        .SetEase(Ease::Linear))
            .AppendCallback([&] { ++callbacks; });
    // Two plays in total, 0.2 seconds each, so the sequence is over after 0.4.
    sequence.SetLoops(2);
    RunFrames(5, kDt);  // 0.05 into the second loop
    // 0.05 of 0.2 seconds is a quarter, counted from 0 again because the restart rewinds the
    // value.
    EXPECT_NEAR(value, 0.25f, 1e-4f);
    EXPECT_EQ(callbacks, 1);

    // Refused because the sequence is already playing. Were the second added, it would still be
    // active after the ten frames in all, which the last check rules out.
    sequence.AppendInterval(1.f);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "cannot grow"));
    RunFrames(5, kDt);
    EXPECT_EQ(value, 1.f);
    EXPECT_EQ(callbacks, 2);
    EXPECT_FALSE(sequence.IsActive());
}

}  // namespace

namespace {

// Killing a sequence marks its children; the sweep must wait until all are marked.
class TweenSequenceKillTest : public ::Test::WorldFixture {};

TEST_F(TweenSequenceKillTest, KillingASequenceWithChildrenFreesItSafely) {
    float a = 0;
    float b = 0;
    Engine::TweenSequence sequence = Engine::Tweens::NewSequence();
    sequence.Append(Engine::Tweens::To(
        std::function<float()>([&] { return a; }), [&](float v) { a = v; }, 1.f, 1.f));
    sequence.Join(Engine::Tweens::To(
        std::function<float()>([&] { return b; }), [&](float v) { b = v; }, 1.f, 1.f));
    RunFrames(3);
    // Kills without completing, so the values stay where they are and a remains short of its goal.
    sequence.Kill();
    // Gives the sweep frames to run in; the count of zero then covers the children as well as the
    // sequence.
    RunFrames(3);
    EXPECT_EQ(Engine::Tweens::ActiveCount(), 0u);
    EXPECT_LT(a, 1.f);
}

}  // namespace
