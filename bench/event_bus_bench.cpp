// The event bus as a level uses it: money, drive and user-data events fired
// queued during a frame and delivered on the next dispatch to a few handlers
// each. One iteration fires and dispatches 10,000 events; items per second
// count events.
//
//   zidi_bench --benchmark_filter=EventBus

#include "framework/event/EventComponent.h"
#include "zidi/entities/PlayerEvents.h"
#include "zidi/services/UserDataChangedEvent.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kEvents = 10000;
// The game form, the HUD and the run's statistics hear money; followers hear
// driving.
constexpr int kHandlersPerEvent = 3;

struct Bus {
    Bus() {
        for (int i = 0; i < kHandlersPerEvent; ++i) {
            for (const int id :
                 {ZIDI::PlayerAddMoneyEvent::EventId, ZIDI::PlayerDriveEvent::EventId,
                  ZIDI::UserDataChangedEvent::EventId}) {
                subscriptions.push_back(
                    pool.Subscribe(id, [this](Framework::EventSender,
                                              const Framework::GameEventArgs&) { ++delivered; }));
            }
        }
    }

    void FireOne(int i) {
        switch (i % 3) {
            case 0:
                pool.Fire(nullptr, std::make_shared<ZIDI::PlayerAddMoneyEvent>(i));
                break;
            case 1:
                pool.Fire(nullptr,
                          std::make_shared<ZIDI::PlayerDriveEvent>(ZIDI::PlayerState::Car));
                break;
            default:
                pool.Fire(nullptr, std::make_shared<ZIDI::UserDataChangedEvent>());
                break;
        }
    }

    Framework::EventPool pool;
    std::int64_t delivered = 0;
    std::vector<Framework::EventSubscription> subscriptions;
};

void BM_EventBusFireAndDispatch(benchmark::State& state) {
    Bus bus;
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i)
            bus.FireOne(i);
        bus.pool.Dispatch();
    }
    if (bus.delivered != state.iterations() * kEvents * kHandlersPerEvent)
        state.SkipWithError("events were lost on the way");
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_EventBusFireAndDispatch)->Unit(benchmark::kMicrosecond);

// Delivery alone, without making the event objects.
void BM_EventBusFireNow(benchmark::State& state) {
    Bus bus;
    const ZIDI::PlayerAddMoneyEvent money(10);
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i)
            bus.pool.FireNow(nullptr, money);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_EventBusFireNow)->Unit(benchmark::kMicrosecond);

}  // namespace
