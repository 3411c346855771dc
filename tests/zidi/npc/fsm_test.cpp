/*
 * Checks a state machine whose states are looked up by an enum key, using an owner that does
 * nothing but keep a list of strings. The two states registered by the fixture write each hook
 * they run into that list, so a test can compare the exact order of hooks after a launch, change,
 * update, event or shutdown. A state can also subscribe to an event or ask for a change from
 * inside its own enter hook, which brings out nested changes and the bookkeeping of handlers. The
 * machine owns the states; the fixture keeps plain pointers to them for direct calls.
 */
#include "support/TestWorld.h"

#include "zidi/npc/fsm/ZDFSM.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture registers Idle and Follow. Swoop has a name but no state, so changing to it takes
// the unknown-key path.
enum class Mood { Idle, Follow, Swoop, Unused };

// The machine's warnings spell a key with this name. An enum without such a function, like Plain
// in the last test, is written as its number.
std::string_view EnumName(Mood m) {
    switch (m) {
        case Mood::Idle:
            return "Idle";
        case Mood::Follow:
            return "Follow";
        case Mood::Swoop:
            return "Swoop";
        case Mood::Unused:
            return "Unused";
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler can
    // still warn when a new mood is left out.
    return "?";
}

struct Npc {
    std::vector<std::string> trace;
};

using Machine = ZIDI::Fsm::ZDFSM<Npc, Mood>;
using Handler = ZIDI::Fsm::FSMEventHandler<Npc, Mood>;

constexpr int kHitEvent = 7;
// No state subscribes to this id, so firing it must leave the trace alone.
constexpr int kOtherEvent = 8;

// Records every hook in the owner's trace; can subscribe and change state on request.
class TracingState final : public ZIDI::Fsm::ZDFSMState<Npc, Mood> {
public:
    explicit TracingState(std::string name) : name_(std::move(name)) {}

    // The pointer form of any_cast gives null for an empty value or another type instead of
    // throwing. An int 5 is traced as "idle.hit5", an empty value as "idle.hit".
    void OnHit(Machine& fsm, const void* /*sender*/, const std::any& data) {
        const int* amount = std::any_cast<int>(&data);
        fsm.Owner().trace.push_back(name_ + ".hit" + (amount ? std::to_string(*amount) : ""));
    }
    void Subscribe() { SubscribeEvent(kHitEvent, Handler::Bind(this, &TracingState::OnHit)); }
    // Binds a new handler rather than keeping the first one. Removal still works because handlers
    // compare by target and method, not by identity.
    void Unsubscribe() { UnsubscribeEvent(kHitEvent, Handler::Bind(this, &TracingState::OnHit)); }
    // Answers 0 both for an id that was never mapped and for one mapped to an empty handler.
    std::size_t HandlerCount() const {
        const auto it = fSMEventHandlers.find(kHitEvent);
        return it == fSMEventHandlers.end() ? 0 : it->second.Count();
    }

    std::optional<Mood> changeOnEnter;

protected:
    void OnInit(Npc& owner, Machine& fsm) override {
        ZDFSMState::OnInit(owner, fsm);
        owner.trace.push_back(name_ + ".init");
    }
    void OnEnter(Npc& owner, Machine& fsm) override {
        ZDFSMState::OnEnter(owner, fsm);
        owner.trace.push_back(name_ + ".enter");
        if (changeOnEnter) {
            // The request is copied and cleared before the change, because ChangeState runs nested
            // inside this hook. Were it still set, a change back into this state would ask again
            // and recurse.
            const Mood next = *changeOnEnter;
            changeOnEnter.reset();
            ChangeState(fsm, next);
        }
    }
    void OnUpdate(Npc& owner, Machine& fsm, float dt) override {
        ZDFSMState::OnUpdate(owner, fsm, dt);
        // Writes the step in whole tenths of a second, cut off rather than rounded: 0.2 becomes
        // "update2".
        owner.trace.push_back(name_ + ".update" + std::to_string(static_cast<int>(dt * 10)));
    }
    void OnExit(Npc& owner, Machine& fsm, bool isShutdown) override {
        ZDFSMState::OnExit(owner, fsm, isShutdown);
        owner.trace.push_back(name_ + (isShutdown ? ".exit(shutdown)" : ".exit"));
    }
    void OnDestroy(Npc& owner, Machine& fsm) override {
        ZDFSMState::OnDestroy(owner, fsm);
        owner.trace.push_back(name_ + ".destroy");
    }

private:
    std::string name_;
};

class FsmTest : public ::testing::Test {
protected:
    FsmTest() {
        auto idleState = std::make_unique<TracingState>("idle");
        auto followState = std::make_unique<TracingState>("follow");
        // Taken before the move, which leaves the local pointer empty. These pointers hold only as
        // long as the machine keeps the states, so they must not be followed after Shutdown.
        idle = idleState.get();
        follow = followState.get();
        fsm.AddState(Mood::Idle, std::move(idleState));
        fsm.AddState(Mood::Follow, std::move(followState));
        // Drops the init lines left by registering, so a test's trace begins with its own actions.
        npc.trace.clear();
    }
    Npc npc;
    // Declared after npc, so it is built after its owner and destroyed before it.
    Machine fsm{npc};
    TracingState* idle = nullptr;
    TracingState* follow = nullptr;
    ::Test::LogCapture log;
};

TEST_F(FsmTest, ChangesExitTheOldStateBeforeEnteringTheNewOne) {
    EXPECT_EQ(fsm.CurrentState(), nullptr);
    fsm.Update(0.1f);
    fsm.FireEvent(nullptr, kHitEvent, 1);
    EXPECT_TRUE(npc.trace.empty()) << "nothing runs before launch";

    fsm.LaunchWithState(Mood::Idle);
    fsm.ChangeState(Mood::Follow);
    fsm.Update(0.2f);
    EXPECT_EQ(npc.trace, (std::vector<std::string>{"idle.enter", "idle.exit", "follow.enter",
                                                   "follow.update2"}));
    EXPECT_EQ(fsm.CurrentState(), follow);
    EXPECT_EQ(fsm.LastState(), idle);
    EXPECT_EQ(fsm.CurrentStateKey(), Mood::Follow);
}

TEST_F(FsmTest, ChangingToTheCurrentKeyReentersAndBecomesItsOwnLastState) {
    fsm.LaunchWithState(Mood::Idle);
    npc.trace.clear();
    // A change to the current key is not skipped as a no-op: the state exits and enters again.
    fsm.ChangeState(Mood::Idle);
    EXPECT_EQ(npc.trace, (std::vector<std::string>{"idle.exit", "idle.enter"}));
    EXPECT_EQ(fsm.LastState(), idle);
    EXPECT_EQ(fsm.CurrentState(), idle);
}

TEST_F(FsmTest, ChangeMadeInsideEnterRunsNestedToCompletion) {
    idle->changeOnEnter = Mood::Follow;
    fsm.LaunchWithState(Mood::Idle);
    // Idle's exit is traced while its enter hook is still on the stack, since the change asked for
    // there runs at once instead of being queued.
    EXPECT_EQ(npc.trace, (std::vector<std::string>{"idle.enter", "idle.exit", "follow.enter"}));
    EXPECT_EQ(fsm.CurrentState(), follow);
    EXPECT_EQ(fsm.LastState(), idle);
}

TEST_F(FsmTest, UnknownAndDuplicateKeysWarnAndChangeNothing) {
    fsm.LaunchWithState(Mood::Idle);
    fsm.ChangeState(Mood::Follow);
    npc.trace.clear();
    // The key is looked up before anything exits, so a failed change leaves the current state, the
    // last state and the key as they were.
    fsm.ChangeState(Mood::Swoop);
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Warning, "State <color=#F8F868>Swoop</color> Not Exist!!"));
    EXPECT_EQ(fsm.CurrentState(), follow);
    EXPECT_EQ(fsm.LastState(), idle);
    EXPECT_EQ(fsm.CurrentStateKey(), Mood::Follow);

    fsm.AddState(Mood::Idle, std::make_unique<TracingState>("second"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                             "State <color=#F8F868>Idle</color> is already exist!!"));
    EXPECT_TRUE(npc.trace.empty()) << "the second state is not initialised";
    EXPECT_EQ(fsm.States().at(Mood::Idle).get(), idle);
}

TEST_F(FsmTest, EventsReachOnlyTheCurrentStateAndItsSubscribers) {
    idle->Subscribe();
    follow->Subscribe();
    fsm.LaunchWithState(Mood::Idle);
    npc.trace.clear();
    // Both states subscribed to this id, but only idle is current, so follow stays silent.
    fsm.FireEvent(this, kHitEvent, 5);
    fsm.FireEvent(this, kOtherEvent, 5);
    EXPECT_EQ(npc.trace, (std::vector<std::string>{"idle.hit5"}));

    idle->Unsubscribe();
    EXPECT_EQ(idle->HandlerCount(), 0u) << "the id stays mapped to an empty handler";
    fsm.FireEvent(this, kHitEvent, 5);
    EXPECT_EQ(npc.trace.size(), 1u);
    idle->Unsubscribe();  // nothing left to remove: harmless
}

TEST_F(FsmTest, SameHandlerTwiceRunsTwiceAndOneUnsubscribeRemovesOne) {
    idle->Subscribe();
    idle->Subscribe();
    fsm.LaunchWithState(Mood::Idle);
    npc.trace.clear();
    fsm.FireEvent(nullptr, kHitEvent, std::any{});
    EXPECT_EQ(npc.trace, (std::vector<std::string>{"idle.hit", "idle.hit"}));
    idle->Unsubscribe();
    npc.trace.clear();
    fsm.FireEvent(nullptr, kHitEvent, std::any{});
    EXPECT_EQ(npc.trace, (std::vector<std::string>{"idle.hit"}));
}

TEST_F(FsmTest, HandlersCompareByTargetAndMethod) {
    TracingState other("other");
    const Handler a = Handler::Bind(idle, &TracingState::OnHit);
    const Handler b = Handler::Bind(&other, &TracingState::OnHit);
    // The list is a, b, a. Taking away b or one a leaves two; taking away the run a, b leaves one;
    // an empty handler, or one that is not in the list, takes away nothing.
    const Handler both = a + b + a;
    EXPECT_EQ((both - b).Count(), 2u);
    EXPECT_EQ((both - a).Count(), 2u);
    EXPECT_EQ((both - (a + b)).Count(), 1u) << "a combined handler is removed as one run";
    EXPECT_EQ((both - Handler()).Count(), 3u);
    EXPECT_EQ((a - b).Count(), 1u);
}

TEST_F(FsmTest, BlackboardStoresReplacesAndAnswersNoneForAbsentKeys) {
    fsm.SetData("target", 3);
    // The second store replaces the type along with the value, so asking for an int afterwards
    // gives null.
    fsm.SetData("target", std::string("player"));
    ASSERT_NE(fsm.GetDataAs<std::string>("target"), nullptr);
    EXPECT_EQ(*fsm.GetDataAs<std::string>("target"), "player");
    EXPECT_EQ(fsm.GetDataAs<int>("target"), nullptr);
    EXPECT_FALSE(fsm.GetData("missing").has_value());
}

TEST_F(FsmTest, ShutdownExitsOnceDestroysEveryStateAndEmptiesEverything) {
    idle->Subscribe();
    fsm.SetData("k", 1);
    // Idle is never entered here, which shows that exit runs for the current state alone while
    // destroy reaches both.
    fsm.LaunchWithState(Mood::Follow);
    npc.trace.clear();
    fsm.Shutdown();
    EXPECT_EQ(npc.trace, (std::vector<std::string>{"follow.exit(shutdown)", "idle.destroy",
                                                   "follow.destroy"}));
    EXPECT_TRUE(fsm.States().empty());
    EXPECT_TRUE(fsm.GlobalStates().empty());
    EXPECT_FALSE(fsm.GetData("k").has_value());
    // The key keeps its last value after shutdown, so it does not tell whether a state is running.
    EXPECT_EQ(fsm.CurrentStateKey(), Mood::Follow);

    npc.trace.clear();
    fsm.Update(0.1f);
    fsm.FireEvent(nullptr, kHitEvent, 1);
    EXPECT_TRUE(npc.trace.empty()) << "a shut-down machine runs no state";
}

TEST(FsmKeyNameTest, KeysWithoutANameAreWrittenAsNumbers) {
    enum class Plain { A, B };
    struct Owner {
    } owner;
    ZIDI::Fsm::ZDFSM<Owner, Plain> fsm(owner);
    ::Test::LogCapture log;
    // No state was added, so the change fails and the warning names B by its value, 1.
    fsm.ChangeState(Plain::B);
    EXPECT_TRUE(log.Contains("State <color=#F8F868>1</color> Not Exist!!"));
}

}  // namespace
