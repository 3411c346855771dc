// One physics step of a long level: thousands of static boxes along the track
// (road blocks, pads, triggers) and a few kinematic capsules that run through
// them, the player and some NPCs. A step moves the capsules, brings the
// collision world up to date, finds the new pairs and delivers them. Compare
// the sizes per collider: the cost should grow about linearly.
//
//   zidi_bench --benchmark_filter=Physics

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr float kStep = 0.02f;
constexpr int kLanes = 5;
constexpr float kRowSpacing = 3.f;
constexpr int kRunners = 5;
// 50 units a second, as fast as the player runs with a full bonus.
constexpr float kRunPerStep = 50.f * kStep;
constexpr int kWarmUpSteps = 300;

class ContactCounter : public Engine::Behaviour {
public:
    void OnTriggerEnter(Engine::Collider& /*other*/) override { ++contacts; }
    void OnCollisionEnter(const Engine::Collision& /*collision*/) override { ++contacts; }
    std::int64_t contacts = 0;
};

struct Level {
    explicit Level(int boxes) {
        rows = boxes / kLanes;
        for (int i = 0; i < boxes; ++i) {
            const int lane = i % kLanes;
            const int row = i / kLanes;
            Engine::GameObject& object = Engine::GameObject::Create("Box");
            object.GetTransform().SetPosition({-4.f + 2.f * lane, 0.5f, kRowSpacing * row});
            auto& box = object.AddComponent<Engine::BoxCollider>();
            box.SetSize({1.2f, 1, 0.6f});
            box.SetIsTrigger(row % 2 == 0);
        }
        for (int i = 0; i < kRunners; ++i) {
            Engine::GameObject& object = Engine::GameObject::Create(i == 0 ? "Player" : "NPC");
            object.GetTransform().SetPosition({-4.f + 2.f * i, 0.9f, 0});
            object.AddComponent<Engine::Rigidbody>().SetIsKinematic(true);
            auto& capsule = object.AddComponent<Engine::CapsuleCollider>();
            capsule.SetRadius(0.4f);
            capsule.SetHeight(1.8f);
            counters.push_back(&object.AddComponent<ContactCounter>());
            runners.push_back(&object.GetTransform());
        }
        // Every collider joins the collision world, and the broadphase settles
        // its static tree: what is timed is a step of a level in play.
        for (int i = 0; i < kWarmUpSteps; ++i)
            Step();
    }

    void Step() {
        const float trackEnd = kRowSpacing * static_cast<float>(rows);
        for (Engine::Transform* runner : runners) {
            Engine::Vec3 position = runner->Position();
            position.z += kRunPerStep;
            if (position.z > trackEnd)
                position.z = 0;  // back to the start, as a new level would
            runner->SetPosition(position);
        }
        physics.PhysicsStep(kStep);
    }

    std::int64_t Contacts() const {
        std::int64_t total = 0;
        for (const ContactCounter* counter : counters)
            total += counter->contacts;
        return total;
    }

    Engine::World world;
    Engine::PhysicsWorld& physics = Engine::PhysicsWorld::For(world);
    std::vector<Engine::Transform*> runners;
    std::vector<ContactCounter*> counters;
    int rows = 0;
};

void BM_PhysicsStep(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    Level level(boxes);
    for (auto _ : state)
        level.Step();
    state.counters["colliders"] = static_cast<double>(boxes + kRunners);
    state.counters["contacts/step"] = benchmark::Counter(static_cast<double>(level.Contacts()) /
                                                         static_cast<double>(state.iterations()));
    state.counters["ns/collider"] = benchmark::Counter(
        static_cast<double>(boxes + kRunners) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PhysicsStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The share of a step that mirrors the scene into the collision world.
void BM_PhysicsSyncOnly(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (Engine::Transform* runner : level.runners)
            runner->Translate({0, 0, 0.001f});
        level.physics.SyncTransforms();
    }
}
BENCHMARK(BM_PhysicsSyncOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace
