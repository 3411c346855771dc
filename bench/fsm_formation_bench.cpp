// The NPCs' state machine and the follower formation, without a scene: many
// machines stepped, changed and sent events as a level's NPCs are, and the
// formation slots handed out and given back as followers join and drop out.
// Items per second count machines or slots. BM_FormationSlotsVsFloor sets the
// formation beside its floor, a formation worked out by arithmetic alone
// (the slot of the n-th follower from n, given-back slots in the same heap),
// stepping one and then the other in each iteration; "ratio" is the game's
// time over the floor's.
//
//   zidi_bench --benchmark_filter='Fsm|Formation'

#include "zidi/npc/AIUtility.h"
#include "zidi/npc/fsm/ZDFSM.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

namespace {

enum class Key { Idle, Follow, Swoop };

struct Npc {
    float distance = 10;
    int leaps = 0;
};

using Machine = ZIDI::Fsm::ZDFSM<Npc, Key>;
using State = ZIDI::Fsm::ZDFSMState<Npc, Key>;

constexpr int kEventCheckPoint = 1000;

// Closes in on the target and leaps when near, as a follower does; a check
// point sends it back to idle.
class FollowState final : public State {
protected:
    void OnEnter(Npc&, Machine&) override {
        SubscribeEvent(kEventCheckPoint, Handler::Bind(this, &FollowState::OnCheckPoint));
    }
    void OnExit(Npc&, Machine&, bool) override {
        UnsubscribeEvent(kEventCheckPoint, Handler::Bind(this, &FollowState::OnCheckPoint));
    }
    void OnUpdate(Npc& owner, Machine& fsm, float dt) override {
        owner.distance -= 5 * dt;
        if (owner.distance <= 3)
            ChangeState(fsm, Key::Swoop);
    }

private:
    void OnCheckPoint(Machine& fsm, const void*, const std::any&) { fsm.ChangeState(Key::Idle); }
};

class SwoopState final : public State {
protected:
    void OnEnter(Npc& owner, Machine& fsm) override {
        ++owner.leaps;
        owner.distance = 10;
        fsm.SetData("target", owner.distance);
        ChangeState(fsm, Key::Follow);
    }
};

class IdleState final : public State {};

struct Crowd {
    explicit Crowd(int count) : npcs(static_cast<std::size_t>(count)) {
        for (Npc& npc : npcs) {
            auto machine = std::make_unique<Machine>(npc);
            machine->AddState(Key::Idle, std::make_unique<IdleState>());
            machine->AddState(Key::Follow, std::make_unique<FollowState>());
            machine->AddState(Key::Swoop, std::make_unique<SwoopState>());
            machine->LaunchWithState(Key::Follow);
            machines.push_back(std::move(machine));
        }
    }
    std::vector<Npc> npcs;
    std::vector<std::unique_ptr<Machine>> machines;
};

// One physics step of every machine; every 70th step each follower leaps
// (exit, enter, blackboard write, re-enter with a new subscription).
void BM_FsmUpdate(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (auto& machine : crowd.machines)
            machine->Update(0.02f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FsmUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A check-point event to every machine, which leaves and re-enters Follow.
void BM_FsmEventAndChange(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (auto& machine : crowd.machines) {
            machine->FireEvent(nullptr, kEventCheckPoint);
            machine->ChangeState(Key::Follow);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FsmEventAndChange)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A level's worth of followers taking slots, a quarter of them dropping out,
// and their slots taken again.
void BM_FormationSlots(benchmark::State& state) {
    const int followers = static_cast<int>(state.range(0));
    std::vector<Engine::Vec3> slots(static_cast<std::size_t>(followers));
    for (auto _ : state) {
        ZIDI::AIUtility::ClearFollowPos();
        int line = 0;
        for (Engine::Vec3& slot : slots)
            slot = ZIDI::AIUtility::GetPos(line);
        for (std::size_t i = 0; i < slots.size(); i += 4)
            ZIDI::AIUtility::AddDeadEnqueue(slots[i]);
        for (std::size_t i = 0; i < slots.size(); i += 4)
            slots[i] = ZIDI::AIUtility::GetPos(line);
        benchmark::DoNotOptimize(slots.data());
    }
    ZIDI::AIUtility::ClearFollowPos();
    state.SetItemsProcessed(state.iterations() * (followers + (followers + 3) / 4));
}
BENCHMARK(BM_FormationSlots)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// What handing out slots cannot do without: the n-th new slot from n by
// arithmetic (rows of 2, 4, 6, 8 and then 10, alternating right and left),
// and a heap of the given-back slots, nearest first.
class FloorFormation {
public:
    void Clear() {
        row_ = 1;
        takenInRow_ = 0;
        givenBack_ = {};
        order_ = 0;
    }
    void GiveBack(Engine::Vec3 slot) { givenBack_.push({slot.SqrMagnitude(), order_++, slot}); }
    Engine::Vec3 Take() {
        if (!givenBack_.empty()) {
            const Engine::Vec3 slot = givenBack_.top().slot;
            givenBack_.pop();
            return slot;
        }
        const int capacity = std::min(2 * row_, 10);
        const int k = takenInRow_++;
        const float side = k % 2 == 1 ? 1.f : -1.f;
        const int pairsOut = (k + 1) / 2;
        const Engine::Vec3 slot{side * 0.8f * static_cast<float>(pairsOut), 0,
                                -1.5f * static_cast<float>(row_)};
        if (takenInRow_ == capacity) {
            ++row_;
            takenInRow_ = 0;
        }
        return slot;
    }

private:
    struct GivenBack {
        float sqrDistance = 0;
        std::uint64_t order = 0;
        Engine::Vec3 slot;
        friend bool operator>(const GivenBack& a, const GivenBack& b) {
            return a.sqrDistance != b.sqrDistance ? a.sqrDistance > b.sqrDistance
                                                  : a.order > b.order;
        }
    };
    int row_ = 1;
    int takenInRow_ = 0;
    std::priority_queue<GivenBack, std::vector<GivenBack>, std::greater<GivenBack>> givenBack_;
    std::uint64_t order_ = 0;
};

// The same run of slots as BM_FormationSlots: all taken, a quarter given
// back and taken again.
template <class Take, class GiveBack>
void TakeGiveBackAndRetake(std::vector<Engine::Vec3>& slots, Take&& take, GiveBack&& giveBack) {
    for (Engine::Vec3& slot : slots)
        slot = take();
    for (std::size_t i = 0; i < slots.size(); i += 4)
        giveBack(slots[i]);
    for (std::size_t i = 0; i < slots.size(); i += 4)
        slots[i] = take();
    benchmark::DoNotOptimize(slots.data());
}

void BM_FormationSlotsVsFloor(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int followers = static_cast<int>(state.range(0));
    std::vector<Engine::Vec3> slots(static_cast<std::size_t>(followers));
    FloorFormation floor;
    double gameSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        ZIDI::AIUtility::ClearFollowPos();
        int line = 0;
        TakeGiveBackAndRetake(
            slots, [&] { return ZIDI::AIUtility::GetPos(line); },
            [](Engine::Vec3 slot) { ZIDI::AIUtility::AddDeadEnqueue(slot); });
        const Clock::time_point middle = Clock::now();
        floor.Clear();
        TakeGiveBackAndRetake(
            slots, [&] { return floor.Take(); }, [&](Engine::Vec3 slot) { floor.GiveBack(slot); });
        const Clock::time_point end = Clock::now();
        const double game = std::chrono::duration<double>(middle - start).count();
        gameSeconds += game;
        floorSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(game);
    }
    ZIDI::AIUtility::ClearFollowPos();
    state.SetItemsProcessed(state.iterations() * (followers + (followers + 3) / 4));
    state.counters["floor_us"] = floorSeconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["ratio"] = floorSeconds > 0 ? gameSeconds / floorSeconds : 0;
}
BENCHMARK(BM_FormationSlotsVsFloor)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
