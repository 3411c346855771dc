// One physics step of a long level: thousands of static boxes along the track
// (road blocks, pads, triggers) and a few kinematic capsules that run through
// them, the player and some NPCs. A step moves the capsules, brings the
// collision world up to date, finds the new pairs and delivers them. The
// boxes sleep once placed and the step looks only at the capsules ("awake"
// counts what it looks at); what grows with the boxes is the broadphase's
// tree, as it does in the floor.
//
// BM_PhysicsStepVsBullet sets the step beside its floor: the same boxes and
// capsules in the collision library's own world, used directly (statics
// marked static and asleep, so that their bounds are never refreshed), with
// only what finding the entering contacts needs. Each iteration steps the
// game's world and then the floor's, so that both see the same machine; the
// "ratio" counter is the game's time over the floor's.
//
//   zidi_bench --benchmark_filter=Physics

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <benchmark/benchmark.h>

// The floor needs the collision library's headers; without them on the
// include path the suite runs without its floor.
#if __has_include(<btBulletCollisionCommon.h>)
#include <btBulletCollisionCommon.h>
#define ZIDI_BENCH_BULLET_FLOOR 1
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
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
const Engine::Vec3 kBoxSize{1.2f, 1, 0.6f};
constexpr float kRunnerRadius = 0.4f;
constexpr float kRunnerHeight = 1.8f;

// Where both worlds put their shapes.
Engine::Vec3 BoxPosition(int box) {
    const int lane = box % kLanes;
    const int row = box / kLanes;
    return {-4.f + 2.f * static_cast<float>(lane), 0.5f, kRowSpacing * static_cast<float>(row)};
}
bool BoxIsTrigger(int box) {
    return (box / kLanes) % 2 == 0;
}
Engine::Vec3 RunnerStart(int runner) {
    return {-4.f + 2.f * static_cast<float>(runner), 0.9f, 0};
}
float TrackEnd(int boxes) {
    const int rows = boxes / kLanes;
    return kRowSpacing * static_cast<float>(rows);
}
Engine::Vec3 NextRunnerPosition(Engine::Vec3 position, int boxes) {
    position.z += kRunPerStep;
    if (position.z > TrackEnd(boxes))
        position.z = 0;  // back to the start, as a new level would
    return position;
}

class ContactCounter : public Engine::Behaviour {
public:
    void OnTriggerEnter(Engine::Collider& /*other*/) override { ++contacts; }
    void OnCollisionEnter(const Engine::Collision& /*collision*/) override { ++contacts; }
    std::int64_t contacts = 0;
};

struct Level {
    explicit Level(int boxCount) : boxes(boxCount) {
        for (int i = 0; i < boxes; ++i) {
            Engine::GameObject& object = Engine::GameObject::Create("Box");
            object.GetTransform().SetPosition(BoxPosition(i));
            auto& box = object.AddComponent<Engine::BoxCollider>();
            box.SetSize(kBoxSize);
            box.SetIsTrigger(BoxIsTrigger(i));
        }
        for (int i = 0; i < kRunners; ++i) {
            Engine::GameObject& object = Engine::GameObject::Create(i == 0 ? "Player" : "NPC");
            object.GetTransform().SetPosition(RunnerStart(i));
            object.AddComponent<Engine::Rigidbody>().SetIsKinematic(true);
            auto& capsule = object.AddComponent<Engine::CapsuleCollider>();
            capsule.SetRadius(kRunnerRadius);
            capsule.SetHeight(kRunnerHeight);
            counters.push_back(&object.AddComponent<ContactCounter>());
            runners.push_back(&object.GetTransform());
        }
        // Every collider joins the collision world, and the broadphase settles
        // its static tree: what is timed is a step of a level in play.
        for (int i = 0; i < kWarmUpSteps; ++i)
            Step();
    }

    void Step() {
        for (Engine::Transform* runner : runners)
            runner->SetPosition(NextRunnerPosition(runner->Position(), boxes));
        physics.Run(Engine::FramePhase::PhysicsStep, kStep);
    }

    std::int64_t Contacts() const {
        std::int64_t total = 0;
        for (const ContactCounter* counter : counters)
            total += counter->contacts;
        return total;
    }

    Engine::World world;
    Engine::PhysicsWorld& physics = Engine::PhysicsWorld::GetOrCreate(world);
    std::vector<Engine::Transform*> runners;
    std::vector<ContactCounter*> counters;
    int boxes = 0;
};

void BM_PhysicsStep(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    Level level(boxes);
    const std::int64_t contactsBefore = level.Contacts();
    for (auto _ : state)
        level.Step();
    state.counters["colliders"] = static_cast<double>(boxes + kRunners);
    // Those the next step looks at: the runners, the boxes asleep.
    state.counters["awake"] = static_cast<double>(level.physics.AwakeColliderCount());
    state.counters["contacts/step"] =
        benchmark::Counter(static_cast<double>(level.Contacts() - contactsBefore) /
                           static_cast<double>(state.iterations()));
    state.counters["ns/collider"] = benchmark::Counter(
        static_cast<double>(boxes + kRunners) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PhysicsStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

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

#ifdef ZIDI_BENCH_BULLET_FLOOR

btVector3 ToBullet(Engine::Vec3 v) {
    return {v.x, v.y, v.z};
}

// The floor: the level's shapes in the collision library's own world, as a
// program that needs nothing but the entering contacts would keep them.
class BulletLevel {
public:
    explicit BulletLevel(int boxes) : boxes_(boxes) {
        world_.setForceUpdateAllAabbs(false);
        for (int i = 0; i < boxes; ++i) {
            btCollisionObject& box = Add(boxShape_, BoxPosition(i));
            box.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            box.forceActivationState(ISLAND_SLEEPING);
            world_.addCollisionObject(
                &box, btBroadphaseProxy::StaticFilter,
                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
        for (int i = 0; i < kRunners; ++i) {
            btCollisionObject& runner = Add(capsuleShape_, RunnerStart(i));
            runner.forceActivationState(DISABLE_DEACTIVATION);
            world_.addCollisionObject(&runner);
            runners_.push_back(&runner);
        }
        for (int i = 0; i < kWarmUpSteps; ++i)
            Step();
    }

    ~BulletLevel() {
        for (const auto& object : objects_)
            world_.removeCollisionObject(object.get());
    }

    BulletLevel(const BulletLevel&) = delete;
    BulletLevel& operator=(const BulletLevel&) = delete;

    void Step() {
        for (btCollisionObject* runner : runners_) {
            btTransform& pose = runner->getWorldTransform();
            const btVector3& at = pose.getOrigin();
            pose.setOrigin(ToBullet(NextRunnerPosition({at.x(), at.y(), at.z()}, boxes_)));
        }
        world_.performDiscreteCollisionDetection();
        FindEnteringPairs();
    }

    std::int64_t Contacts() const { return contacts_; }

private:
    btCollisionObject& Add(btCollisionShape& shape, Engine::Vec3 position) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&shape);
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(position)));
        object->setUserIndex(static_cast<int>(objects_.size()));
        objects_.push_back(std::move(object));
        return *objects_.back();
    }

    void FindEnteringPairs() {
        now_.clear();
        for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
            const btPersistentManifold& manifold = *dispatcher_.getManifoldByIndexInternal(i);
            bool touching = false;
            for (int p = 0; p < manifold.getNumContacts() && !touching; ++p)
                touching = manifold.getContactPoint(p).getDistance() <= 0.001f;
            if (!touching)
                continue;
            auto a = static_cast<std::uint32_t>(manifold.getBody0()->getUserIndex());
            auto b = static_cast<std::uint32_t>(manifold.getBody1()->getUserIndex());
            if (a > b)
                std::swap(a, b);
            const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
            now_.push_back(key);
            if (!std::binary_search(touching_.begin(), touching_.end(), key))
                ++contacts_;
        }
        std::sort(now_.begin(), now_.end());
        std::swap(now_, touching_);
    }

    int boxes_ = 0;
    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_{&configuration_};
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_{&dispatcher_, &broadphase_, &configuration_};
    btBoxShape boxShape_{ToBullet(kBoxSize * 0.5f)};
    btCapsuleShape capsuleShape_{kRunnerRadius, kRunnerHeight - 2 * kRunnerRadius};
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    std::vector<btCollisionObject*> runners_;
    std::vector<std::uint64_t> touching_;  // sorted keys after the latest step
    std::vector<std::uint64_t> now_;
    std::int64_t contacts_ = 0;
};

template <class Stepped>
double SecondsOfStep(Stepped& level) {
    const auto start = std::chrono::steady_clock::now();
    level.Step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PhysicsStepVsBullet(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    Level game(boxes);
    BulletLevel floor(boxes);
    const std::int64_t gameBefore = game.Contacts();
    const std::int64_t floorBefore = floor.Contacts();
    double gameSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        const double gameStep = SecondsOfStep(game);
        floorSeconds += SecondsOfStep(floor);
        gameSeconds += gameStep;
        state.SetIterationTime(gameStep);
    }
    const auto steps = static_cast<double>(state.iterations());
    const std::int64_t gameContacts = game.Contacts() - gameBefore;
    const std::int64_t floorContacts = floor.Contacts() - floorBefore;
    if (gameContacts != floorContacts)
        state.SkipWithError("the game and the floor found different contacts");
    state.counters["contacts/step"] = static_cast<double>(gameContacts) / steps;
    state.counters["bullet_us"] = floorSeconds / steps * 1e6;
    state.counters["ratio"] = floorSeconds > 0 ? gameSeconds / floorSeconds : 0;
}
BENCHMARK(BM_PhysicsStepVsBullet)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

#endif  // ZIDI_BENCH_BULLET_FLOOR

}  // namespace
