/*
 * Checks the order in which a world runs its systems, behaviour hooks, sequences and deferred work
 * within a frame. Probes and a noting behaviour write a line into one shared journal as they run,
 * and a test compares the whole journal with the order it expects, so a missing, repeated or
 * misplaced run shows up alike. Tests add probes through the fixture, run frames of a chosen
 * length and clear the journal between parts. The last test puts real physics and tweens before a
 * probe and looks at what they had done when it ran.
 */
#include "support/TestWorld.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Register.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/sequence/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using Engine::FramePhase;
using Engine::FrameSlot;
using Engine::GameObject;
using Engine::FrameOrder::kFrameTweens;
using Engine::FrameOrder::kFrameUpdate;
using Engine::FrameOrder::kInput;
using Engine::FrameOrder::kPhysicsTweens;
using Engine::FrameOrder::kPhysicsWorld;
using Engine::FrameOrder::kRender;
using Engine::FrameOrder::kStepRecord;
using Engine::FrameOrder::kUIPointers;

using Journal = std::vector<std::string>;

// The tests count on this being the length of one physics step: a frame of kStep holds one step, a
// frame of 2 * kStep two.
constexpr float kStep = 0.02f;
// By the order the first test expects, this place comes after the deferred destroys and before the
// end-of-frame actions.
constexpr FrameSlot kEndOfFrame{FramePhase::EndOfFrame, 100};

const char* PhaseName(FramePhase phase) {
    switch (phase) {
        case FramePhase::Input:
            return "input";
        case FramePhase::PhysicsStep:
            return "step";
        case FramePhase::FrameUpdate:
            return "update";
        case FramePhase::Tweens:
            return "tweens";
        case FramePhase::Render:
            return "render";
        case FramePhase::EndOfFrame:
            return "end";
    }
    // Reached only by a value outside the enumerators. With no default in the switch, compilers
    // can warn when a new phase is left out.
    return "?";
}

// A system at the places it is given, writing "name@phase" for each run.
class Probe final : public Engine::WorldSystem {
public:
    Probe(std::string name, std::vector<FrameSlot> slots, Journal& journal)
        : name_(std::move(name)), slots_(std::move(slots)), journal_(journal) {}

    // The span points into slots_, which is not changed after construction, so it stays valid as
    // long as the probe lives.
    std::span<const FrameSlot> FrameSlots() const override { return slots_; }
    void Run(FramePhase phase, float /*seconds*/) override {
        // Written before onRun, so whatever the callback sets off, even a whole nested frame,
        // comes after this entry.
        journal_.push_back(name_ + "@" + PhaseName(phase));
        if (onRun)
            onRun();
    }

    std::function<void()> onRun;

private:
    std::string name_;
    std::vector<FrameSlot> slots_;
    Journal& journal_;
};

// The behaviour hooks of the frame, and a sequence that waits on the next
// frame and then on the end of that frame.
class HookNotes final : public Engine::Behaviour {
public:
    // Null until a test sets it, which keeps the start-up frame out of the journal.
    Journal* journal = nullptr;
    void Note(const char* what) const {
        if (journal != nullptr)
            journal->push_back(what);
    }
    void OnPhysicsStep() override { Note("physics-step hooks"); }
    void OnFrameUpdate() override { Note("every-frame hooks"); }
    void OnAfterFrame() override { Note("after-frame hooks"); }
    void OnDestroy() override { Note("deferred destroy"); }
};

// The coroutine keeps the reference across both waits, so the behaviour has to outlive the
// sequence. The test starts it on that same behaviour.
Engine::Sequence WaitTwice(const HookNotes& notes) {
    co_await Engine::NextFrame{};
    notes.Note("sequence on the next frame");
    co_await Engine::EndOfFrame{};
    notes.Note("sequence at the end of the frame");
}

// Outlives the world, whose teardown the behaviours still write down.
struct JournalHolder {
    Journal journal;
};

// Bases are built in the order listed and destroyed in reverse, so JournalHolder must stay first
// for the journal to be there during the world's teardown.
class FrameOrderTest : protected JournalHolder, public Test::WorldFixture {
protected:
    // The world is given the probe by reference, so probes are held by pointer: their addresses
    // stay put when the vector grows, even if a running probe calls Add(). The returned reference
    // is good until RemoveAll().
    Probe& Add(std::string name, std::vector<FrameSlot> slots) {
        probes_.push_back(std::make_unique<Probe>(std::move(name), std::move(slots), journal));
        world().AddSystem(*probes_.back());
        return *probes_.back();
    }
    void RemoveAll() {
        // Probes leave the world before they are freed, or it would be left with references to
        // dead systems. One that a test already removed is passed to RemoveSystem() a second time
        // here.
        for (const auto& probe : probes_)
            world().RemoveSystem(*probe);
        probes_.clear();
    }
    // Runs before the base destructors, while the world still exists to remove systems from.
    ~FrameOrderTest() override { RemoveAll(); }

private:
    std::vector<std::unique_ptr<Probe>> probes_;
};

TEST_F(FrameOrderTest, AFrameRunsItsPhasesInTableOrderWhateverOrderTheSystemsCameIn) {
    Add("end", {kEndOfFrame});
    Add("render", {kRender});
    Add("tweens", {kFrameTweens});
    Add("ui", {kUIPointers});
    Add("update", {kFrameUpdate});
    Add("step", {kStepRecord});
    Add("input", {kInput});
    auto& hooks = GameObject::Create("Hooks").AddComponent<HookNotes>();
    auto& doomed = GameObject::Create("Doomed").AddComponent<HookNotes>();
    RunFrames(1, kStep);  // the behaviours start

    hooks.journal = &journal;
    doomed.journal = &journal;
    // The probes wrote during the start-up frame even though the behaviours did not.
    journal.clear();
    hooks.StartSequence(WaitTwice(hooks));
    // Destroyed before the frame, this object gets no more hooks: the expected journal holds each
    // hook once, from the other object, and from this one only the deferred destroy.
    world().Destroy(doomed.GetGameObject());
    world().AtEndOfFrame([this] { journal.push_back("end-of-frame actions"); });
    RunFrames(1, kStep);  // one physics step

    EXPECT_EQ(journal, (Journal{"input@input", "ui@input", "physics-step hooks", "step@step",
                                "every-frame hooks", "update@update", "tweens@tweens",
                                "sequence on the next frame", "after-frame hooks", "render@render",
                                "sequence at the end of the frame", "deferred destroy", "end@end",
                                "end-of-frame actions"}));
}

TEST_F(FrameOrderTest, EveryPhysicsStepRunsItsSystemsInDeclaredOrderWithTheRecordLast) {
    const std::array<std::pair<const char*, FrameSlot>, 3> declared{
        {{"world", kPhysicsWorld}, {"tweens", kPhysicsTweens}, {"record", kStepRecord}}};
    // Must start sorted: next_permutation stops after the last ordering, so only from 0, 1, 2 does
    // the loop cover all six.
    std::array<int, 3> creation{0, 1, 2};
    do {
        for (const int i : creation)
            Add(declared[i].first, {declared[i].second});
        journal.clear();
        // Two steps in one frame tell apart running the trio twice from running each system twice
        // in a row.
        RunFrames(1, 2 * kStep);  // two physics steps
        EXPECT_EQ(journal, (Journal{"world@step", "tweens@step", "record@step", "world@step",
                                    "tweens@step", "record@step"}))
            << "added as " << declared[creation[0]].first << ", " << declared[creation[1]].first
            << ", " << declared[creation[2]].first;
        RemoveAll();
    } while (std::next_permutation(creation.begin(), creation.end()));
}

TEST_F(FrameOrderTest, ASystemTakingPartInTwoPhasesRunsInEachAtItsPlace) {
    // The places are given out of order, both between the probes and within "both", which lists
    // its later phase first.
    Add("record", {kStepRecord});
    Add("both", {kFrameTweens, kPhysicsTweens});
    Add("world", {kPhysicsWorld});
    RunFrames(1, kStep);
    EXPECT_EQ(journal, (Journal{"world@step", "both@step", "record@step", "both@tweens"}));
}

TEST_F(FrameOrderTest, SystemsOfEqualOrderRunInTheOrderTheyWereAdded) {
    Add("first", {kRender});
    Add("second", {kRender});
    Add("third", {kRender});
    RunFrames(1, kStep);
    EXPECT_EQ(journal, (Journal{"first@render", "second@render", "third@render"}));
}

TEST_F(FrameOrderTest, ASystemAddedWhileItsPhaseRunsRunsThereOnlyIfItsPlaceIsToCome) {
    Probe& first = Add("first", {{FramePhase::Input, 100}});
    Add("second", {{FramePhase::Input, 200}});
    bool joined = false;
    first.onRun = [&] {
        // exchange() returns the old value: false on the first run, true from then on, so the
        // second frame does not add the two probes again.
        if (std::exchange(joined, true))
            return;
        // Place 50 is already behind the walk, which stands at 100, so this probe waits for the
        // next frame, while 300 is still ahead. Inserting before the current system must not make
        // the walk run "first" again.
        Add("earlier", {{FramePhase::Input, 50}});
        Add("later", {{FramePhase::Input, 300}});
    };
    RunFrames(1, kStep);
    EXPECT_EQ(journal, (Journal{"first@input", "second@input", "later@input"}))
        << "no system runs twice or is passed over when one joins mid-phase";

    journal.clear();
    RunFrames(1, kStep);
    EXPECT_EQ(journal, (Journal{"earlier@input", "first@input", "second@input", "later@input"}));
}

TEST_F(FrameOrderTest, ASystemRemovedWhileItsPhaseRunsIsNotRunAndPassesOverNoOther) {
    Probe& first = Add("first", {{FramePhase::Input, 100}});
    Probe& second = Add("second", {{FramePhase::Input, 200}});
    Probe& third = Add("third", {{FramePhase::Input, 300}});
    Add("fourth", {{FramePhase::Input, 400}});
    // Takes out one system already run, the one running and one still to come. The running probe
    // stays alive because the fixture still owns it.
    second.onRun = [&] {
        world().RemoveSystem(first);
        world().RemoveSystem(second);
        world().RemoveSystem(third);
    };
    RunFrames(1, kStep);
    EXPECT_EQ(journal, (Journal{"first@input", "second@input", "fourth@input"}));
}

TEST_F(FrameOrderTest, AFrameRunFromInsideAPhaseLeavesTheWalkAroundItWhereItWas) {
    Probe& first = Add("first", {{FramePhase::Input, 100}});
    Add("second", {{FramePhase::Input, 200}});
    bool nested = false;
    first.onRun = [&] {
        // The flag is set before the inner frame starts, so the inner run of "first" does not nest
        // again. The inner frame writes first and second, then the outer walk goes on to its own
        // second.
        if (!std::exchange(nested, true))
            world().RunFrame(kStep);
    };
    RunFrames(1, kStep);
    EXPECT_EQ(journal, (Journal{"first@input", "first@input", "second@input", "second@input"}));
}

// Hears the trigger its object enters.
class TriggerNotes final : public Engine::Behaviour {
public:
    int entered = 0;
    void OnTriggerEnter(Engine::Collider& /*other*/) override { ++entered; }
};

// The step's record sees what the real physics world and tweens did in that
// step, though it was made before either of them.
TEST_F(FrameOrderTest, TheStepRecordSeesTheStepsContactsAndPhysicsTweensDone) {
    Engine::RegisterPhysicsComponents();
    Probe& record = Add("record", {kStepRecord});

    GameObject& gate = GameObject::Create("Gate");
    // Gate and runner are both created at the same default position, so they overlap from the
    // first step.
    gate.AddComponent<Engine::BoxCollider>().SetIsTrigger(true);
    auto& notes = gate.AddComponent<TriggerNotes>();
    GameObject& runner = GameObject::Create("Runner");
    runner.AddComponent<Engine::Rigidbody>().SetIsKinematic(true);
    runner.AddComponent<Engine::SphereCollider>();
    bool tweenDone = false;
    // Half a step long, so it finishes within the single step run below. The Physics update type
    // puts it inside the step; the frame's own tweens run only after the record.
    Engine::Tweens::MoveTo(runner.GetTransform(), {0, 0, 0.1f}, kStep / 2)
        .SetUpdate(Engine::UpdateType::Physics)
        .OnComplete([&] { tweenDone = true; });
    ASSERT_NE(Engine::PhysicsWorld::FindCurrent(), nullptr);
    ASSERT_NE(Engine::TweenManager::FindCurrent(), nullptr);

    std::vector<std::pair<int, bool>> seen;
    // Taken while the record runs. Looking after the frame could not show whether the contact and
    // the tween came before it.
    record.onRun = [&] { seen.emplace_back(notes.entered, tweenDone); };
    RunFrames(1, kStep);
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{1, true}}));
}

}  // namespace
