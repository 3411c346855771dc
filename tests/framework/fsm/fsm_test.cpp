/*
 * Runs state machines over a small door owner and checks the order of state hooks, the data kept
 * in the machine and the refusal of bad set-ups. The states write to the door's journal and switch
 * between each other by polling its open flag in their updates, so a test sets the flag, runs a
 * frame and sees the change.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/fsm/FsmComponent.h"

#include <gtest/gtest.h>

namespace {

using Framework::Fsm;
using Framework::FsmState;

struct Door {
    bool open = false;
    std::vector<std::string> journal;
};

// Closed changes to Opened and is defined first, so the name has to be known here.
struct Opened;

struct Closed final : FsmState<Door> {
    void OnInit(Fsm<Door>& fsm) override { fsm.Owner().journal.push_back("init Closed"); }
    void OnEnter(Fsm<Door>& fsm) override { fsm.Owner().journal.push_back("enter Closed"); }
    void OnUpdate(Fsm<Door>& fsm, float, float) override {
        if (fsm.Owner().open)
            ChangeState<Opened>(fsm);
    }
    void OnLeave(Fsm<Door>& fsm, bool isShutdown) override {
        fsm.Owner().journal.push_back(isShutdown ? "shutdown Closed" : "leave Closed");
    }
    void OnDestroy(Fsm<Door>& fsm) override { fsm.Owner().journal.push_back("destroy Closed"); }
};

struct Opened final : FsmState<Door> {
    void OnEnter(Fsm<Door>& fsm) override {
        fsm.Owner().journal.push_back("enter Opened");
        // GetData gives a pointer that is null while nothing is stored: the first entry stores 1,
        // the second reads 1 and stores 2.
        fsm.SetData("OpenCount",
                    fsm.GetData<int>("OpenCount") ? *fsm.GetData<int>("OpenCount") + 1 : 1);
    }
    void OnUpdate(Fsm<Door>& fsm, float, float) override {
        if (!fsm.Owner().open)
            ChangeState<Closed>(fsm);
    }
    void OnLeave(Fsm<Door>& fsm, bool isShutdown) override {
        fsm.Owner().journal.push_back(isShutdown ? "shutdown Opened" : "leave Opened");
    }
};

// Never part of a machine, so starting with it must fail.
struct Unused final : FsmState<Door> {};

class FsmTest : public ::Test::WorldFixture {
protected:
    FsmTest() { fsms = &Engine::GameObject::Create("Fsm").AddComponent<Framework::FsmComponent>(); }
    // A machine's owner outlives it.
    ~FsmTest() override { world().DestroyImmediate(fsms->GetGameObject()); }
    Framework::FsmComponent* fsms = nullptr;
    Door door;
};

TEST_F(FsmTest, StatesRunTheirHooksInOrderAndShareData) {
    Fsm<Door>* fsm =
        fsms->CreateFsm<Door>("Front", door, Framework::MakeStates<Door, Closed, Opened>());
    ASSERT_NE(fsm, nullptr);
    EXPECT_FALSE(fsm->IsRunning());
    EXPECT_FALSE(fsm->ChangeState<Opened>()) << "not started";
    EXPECT_FALSE(fsm->Start<Unused>());
    ASSERT_TRUE(fsm->Start<Closed>());
    EXPECT_FALSE(fsm->Start<Opened>()) << "already running";

    RunFrames(2);
    EXPECT_EQ(fsm->CurrentStateType(), typeid(Closed));
    EXPECT_GT(fsm->CurrentStateTime(), 0.f);
    door.open = true;
    RunFrames(1);
    EXPECT_EQ(fsm->CurrentStateType(), typeid(Opened));
    door.open = false;
    RunFrames(1);
    door.open = true;
    RunFrames(1);
    // The door was opened, closed and opened again, with one frame for each change, so Opened was
    // entered twice.
    EXPECT_EQ(*fsm->GetData<int>("OpenCount"), 2);
    EXPECT_EQ(fsm->GetData<float>("OpenCount"), nullptr) << "data of another type reads as none";

    EXPECT_TRUE(fsms->DestroyFsm<Door>("Front"));
    EXPECT_FALSE(fsms->HasFsm<Door>("Front"));
    // Only Closed records init and destroy, so Opened has no such entries. Destroying the machine
    // leaves the current state with the shutdown flag set and then destroys the states.
    EXPECT_EQ(door.journal, (std::vector<std::string>{
                                "init Closed", "enter Closed", "leave Closed", "enter Opened",
                                "leave Opened", "enter Closed", "leave Closed", "enter Opened",
                                "shutdown Opened", "destroy Closed"}));
}

TEST_F(FsmTest, BadMachinesAreRefused) {
    ASSERT_NE(fsms->CreateFsm<Door>("A", door, Framework::MakeStates<Door, Closed>()), nullptr);
    EXPECT_EQ(fsms->CreateFsm<Door>("A", door, Framework::MakeStates<Door, Opened>()), nullptr);
    EXPECT_EQ(fsms->CreateFsm<Door>("B", door, {}), nullptr);
    EXPECT_EQ(fsms->CreateFsm<Door>("C", door, Framework::MakeStates<Door, Closed, Closed>()),
              nullptr);
    EXPECT_EQ(fsms->Count(), 1u);
    // One log entry for each refusal: a name in use, no states, and the same state type twice.
    EXPECT_EQ(log.Count("FSM"), 3u);
}

}  // namespace
