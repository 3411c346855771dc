// The NPC step of a level in play: bystanders knocked over by the player
// have got up and follow it in the Follow state while it runs down the track.
// BM_NpcPhysicsStep times the physics step of a frame: every follower's
// machine closes in on its place behind the player and aims its look-at
// tween, and the physics world moves the followers' colliders and finds the
// contacts; its "world_us" counter is the physics world's share, the rest
// is the machines'. "pairs" and "touching" are what the physics world holds
// after the last step. Goals: under 1 ms for 1,000 followers, under 10 ms
// for 10,000, and growing about as the crowd does. Growth is read best with
// the sizes interleaved in one run:
//   zidi_bench --benchmark_filter=NpcPhysicsStep --benchmark_repetitions=5
//              --benchmark_enable_random_interleaving=true
// BM_NpcStep times the whole frame around it, with the tweens turning the
// followers and the frame updates of their animators and effects;
// BM_NpcMachineStep the followers' machines and their tweens alone.
//
// Followers crowd into one spot behind the player. The NPCs sit on a layer
// that ignores itself (an NPC acts on no contact of its own), and the
// broadphase keeps each layer's shapes apart, so the crowd makes no pairs
// among itself; the AllPairs variant keeps the default matrix, where every
// pair of the crowd is met and the step grows with its square.
//
//   zidi_bench --benchmark_filter=Npc

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/RunContext.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleBurst.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "framework/config/ConfigComponent.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/data/DREntity.h"
#include "zidi/data/DRNpc.h"
#include "zidi/entities/EntityExtension.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/entities/Register.h"
#include "zidi/game/Game.h"
#include "zidi/game/RunStats.h"
#include "zidi/npc/AIUtility.h"
#include "zidi/npc/Register.h"
#include "zidi/npc/SceneNpcComp.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using Engine::Vec3;

constexpr float kStep = 0.02f;
// 20 units a second, the player's running speed without a bonus.
constexpr float kRunPerStep = 20.f * kStep;
constexpr int kNpcLayer = 20;
constexpr int kLanes = 5;
// Long enough for the followers to close the gap to their places.
constexpr int kSettleSteps = 300;

// Times the physics steps of each frame, and within them the physics world's
// own share. After a step's hooks the world calls the step's systems in
// their declared order: a mark placed before the physics world starts the
// world's share when the hooks are done, and this clock, placed after every
// other system, stops both when the step's last system is. The step as a
// whole starts when the input phase is done.
class PhysicsStepClock final : public Engine::WorldSystem {
    using Clock = std::chrono::steady_clock;

public:
    explicit PhysicsStepClock(Engine::World& world) : world_(world) { world_.AddSystem(*this); }
    ~PhysicsStepClock() override { world_.RemoveSystem(*this); }
    PhysicsStepClock(const PhysicsStepClock&) = delete;
    PhysicsStepClock& operator=(const PhysicsStepClock&) = delete;

    // Placed before the physics world: it marks the end of the step's hooks.
    class HooksDone final : public Engine::WorldSystem {
    public:
        static constexpr Engine::FrameSlot kFrameSlots[] = {
            {Engine::FramePhase::PhysicsStep, Engine::FrameOrder::kPhysicsWorld.order - 1}};
        explicit HooksDone(Engine::World& world) : world_(world) { world_.AddSystem(*this); }
        ~HooksDone() override { world_.RemoveSystem(*this); }
        HooksDone(const HooksDone&) = delete;
        HooksDone& operator=(const HooksDone&) = delete;
        std::span<const Engine::FrameSlot> FrameSlots() const override { return kFrameSlots; }
        void Run(Engine::FramePhase /*phase*/, float /*seconds*/) override { mark = Clock::now(); }
        Clock::time_point mark;

    private:
        Engine::World& world_;
    };

    static constexpr Engine::FrameSlot kFrameSlots[] = {
        {Engine::FramePhase::Input, std::numeric_limits<int>::max()},
        {Engine::FramePhase::PhysicsStep, std::numeric_limits<int>::max()}};
    std::span<const Engine::FrameSlot> FrameSlots() const override { return kFrameSlots; }
    void Run(Engine::FramePhase phase, float /*seconds*/) override {
        if (phase == Engine::FramePhase::Input)
            StartFrame();
        else
            EndStep();
    }
    void SetHooksDone(const HooksDone* hooksDone) { hooksDone_ = hooksDone; }
    // Of the latest frame.
    double Seconds() const { return seconds_; }
    double WorldSeconds() const { return worldSeconds_; }

private:
    void StartFrame() {
        seconds_ = 0;
        worldSeconds_ = 0;
        mark_ = Clock::now();
    }
    void EndStep() {
        const Clock::time_point now = Clock::now();
        seconds_ += std::chrono::duration<double>(now - mark_).count();
        if (hooksDone_ != nullptr)
            worldSeconds_ += std::chrono::duration<double>(now - hooksDone_->mark).count();
        mark_ = now;
    }

    Engine::World& world_;
    const HooksDone* hooksDone_ = nullptr;
    Clock::time_point mark_;
    double seconds_ = 0;
    double worldSeconds_ = 0;
};

// A level in play with `count` followers behind a running player.
class FollowerLevel {
public:
    // Without `settle` the followers are measured as soon as they follow,
    // still spread along the track.
    FollowerLevel(int count, bool npcsTouchEachOther, bool settle) {
        Engine::Log::SetConsoleEnabled(false);
        Engine::Log::SetLevel(Engine::LogLevel::Error);
        Engine::RegisterEngineComponents();
        ZIDI::RegisterPlayerComponents();
        ZIDI::RegisterNpcComponents();
        ZIDI::AIUtility::ClearFollowPos();
        if (!npcsTouchEachOther)
            Engine::PhysicsWorld::GetOrCreate(world_).IgnoreLayerCollision(kNpcLayer, kNpcLayer);
        AddServices(count);
        ZIDI::Game::Instance().State = ZIDI::GameState::Loaded;
        ZIDI::RunStats::Get().BeginLevel(0, 1, "Bench", "2", 0);
        player_ = ShowPlayer();
        ZIDI::Game::Instance().State = ZIDI::GameState::Started;
        if (player_ == nullptr)
            return;
        for (int i = 0; i < count; ++i)
            npcs_.push_back(PlaceNpc(i));
        world_.RunFrame(kStep);
        tweensBeforeFollowing_ = Tweens().ActiveCount();
        for (ZIDI::SceneNpcComp* npc : npcs_)
            npc->BeHit(*player_, {});
        RunSteps(static_cast<int>(ZIDI::SceneNpcComp::kRecoverDelay / kStep) + 5);
        if (settle)
            RunSteps(kSettleSteps);
        clock_ = std::make_unique<PhysicsStepClock>(world_);
        clock_->SetHooksDone(&hooksDone_);
    }

    ~FollowerLevel() {
        clock_.reset();
        ZIDI::AIUtility::ClearFollowPos();
    }

    FollowerLevel(const FollowerLevel&) = delete;
    FollowerLevel& operator=(const FollowerLevel&) = delete;

    void Step() {
        Engine::Transform& runner = player_->GetTransform();
        runner.SetPosition(runner.Position() + Vec3{0, 0, kRunPerStep});
        world_.RunFrame(kStep);
    }

    // The followers' physics-step hooks and the tweens they make, without
    // the physics world.
    void StepMachines() {
        for (ZIDI::SceneNpcComp* npc : npcs_)
            npc->OnPhysicsStep();
        Tweens().Advance(Engine::UpdateType::Frame, kStep);
    }

    int Following() const {
        int following = 0;
        for (const ZIDI::SceneNpcComp* npc : npcs_)
            following += npc->CurrentStateKey() == ZIDI::SceneNpcFState::Follow ? 1 : 0;
        return following;
    }

    // The look-at tweens the followers hold, one each when the last step's
    // tween is replaced rather than added to.
    double TweensPerFollower() const {
        const double added = static_cast<double>(Tweens().ActiveCount()) -
                             static_cast<double>(tweensBeforeFollowing_);
        return npcs_.empty() ? 0 : added / static_cast<double>(npcs_.size());
    }

    bool Ready() const { return player_ != nullptr; }
    // Pairs the physics world holds after the latest step: those whose
    // boxes overlap, and those touching.
    std::size_t PairCount() {
        return Engine::PhysicsWorld::GetOrCreate(world_).BroadphasePairCount();
    }
    std::size_t TouchingCount() {
        return Engine::PhysicsWorld::GetOrCreate(world_).TouchingPairCount();
    }
    // Of the latest Step().
    double PhysicsSeconds() const { return clock_->Seconds(); }
    // The physics world's share of it (with any system after it).
    double PhysicsWorldSeconds() const { return clock_->WorldSeconds(); }

private:
    static Engine::TweenManager& Tweens() {
        return Engine::TweenManager::GetOrCreate(Engine::World::Get());
    }

    void RunSteps(int steps) {
        for (int i = 0; i < steps; ++i)
            Step();
    }

    void AddServices(int count) {
        auto& services = Engine::GameObject::Create("Services");
        services.AddComponent<Framework::EventComponent>();
        services.AddComponent<Framework::ResourceComponent>().SetContentRoot(
            ZIDI_BENCH_CONTENT_DIR);
        auto& config = services.AddComponent<Framework::ConfigComponent>();
        const std::string maxFollowers = std::to_string(count + 1);
        // A leap distance below zero keeps every follower following.
        for (auto [key, value] : {std::pair<const char*, const char*>{"Player.MaxAddSpeed", "20"},
                                  {"Player.SubSpeed", "0"},
                                  {"Player.MaxFollowNum", maxFollowers.c_str()},
                                  {"Npc.FollowDis", "2.5"},
                                  {"Npc.SwoopDealy", "0.5"},
                                  {"Npc.FireDis", "14"},
                                  {"Npc.SwoopDis", "-1"}})
            config.AddConfig(key, value);
        auto& tables = services.AddComponent<Framework::DataTableComponent>();
        auto* entityTable = tables.CreateDataTable<ZIDI::DREntity>();
        entityTable->AddDataRow("\t1\tPlayer\tPlayerRoot", {});
        tables.CreateDataTable<ZIDI::DRNpc>()->AddDataRow("\t1\tNormal\t1\t10\t0.5", {});
        entities_ = &services.AddComponent<Framework::EntityComponent>();
        for (const char* group : {"Default", "Effect", "Item"})
            entities_->AddEntityGroup(group, 60, 16, 60, 0);
        ZIDI::GameEntry::InitBuiltinComponents();
    }

    ZIDI::PlayerRootEntity* ShowPlayer() {
        auto data = std::make_shared<ZIDI::PlayerRootData>(1);
        ZIDI::EntityExtension::ShowPlayerRoot(*entities_, data);
        for (int i = 0; i < 3; ++i)
            world_.RunFrame(kStep);
        return dynamic_cast<ZIDI::PlayerRootEntity*>(
            ZIDI::EntityExtension::GetGameEntity(*entities_, data->Id()));
    }

    // A bystander as a level scene places one, in lanes ahead of the player.
    ZIDI::SceneNpcComp* PlaceNpc(int index) {
        auto& npc = Engine::GameObject::Create("NPC1");
        npc.SetLayer(kNpcLayer);
        const int rowIndex = index / kLanes;
        npc.GetTransform().SetPosition({-4.f + 2.f * static_cast<float>(index % kLanes), 0,
                                        5.f + static_cast<float>(rowIndex)});
        npc.AddComponent<Engine::Rigidbody>().SetIsKinematic(true);
        npc.AddComponent<Engine::BoxCollider>();
        auto& body = Engine::GameObject::Create("Body", &npc.GetTransform());
        body.AddComponent<Engine::Animator>().SetController(Controller());
        body.AddComponent<Engine::Ragdoll>();
        Engine::GameObject::Create("FX_Heart1", &npc.GetTransform());
        Engine::GameObject::Create("FX_Exclamations1", &npc.GetTransform())
            .AddComponent<Engine::ParticleBurst>();
        auto& comp = npc.AddComponent<ZIDI::SceneNpcComp>();
        const Engine::Ref<ZIDI::PlayerRootEntity> target(player_);
        comp.SetPlayerFinder([target] { return target.Get(); });
        return &comp;
    }

    static Engine::AnimatorController Controller() {
        Engine::AnimatorController controller("Npc");
        controller.AddState({"Default"});
        for (std::string_view state :
             {ZIDI::SceneNpcComp::Ani_NpcWalk, ZIDI::SceneNpcComp::Ani_NpcRun1,
              ZIDI::SceneNpcComp::Ani_NpcStandby1, ZIDI::SceneNpcComp::Ani_NpcSwoop})
            controller.AddState({std::string(state)});
        return controller;
    }

    // Each level runs in a context of its own, so no run's services or
    // statistics reach the next.
    Engine::RunContext run_;
    Engine::World world_;
    // Made with the world, before its physics world.
    PhysicsStepClock::HooksDone hooksDone_{world_};
    Framework::EntityComponent* entities_ = nullptr;
    ZIDI::PlayerRootEntity* player_ = nullptr;
    std::vector<ZIDI::SceneNpcComp*> npcs_;
    std::size_t tweensBeforeFollowing_ = 0;
    std::unique_ptr<PhysicsStepClock> clock_;
};

enum class Measure { PhysicsStep, WholeStep, MachinesOnly };

void RunNpcStep(benchmark::State& state, bool npcsTouchEachOther, Measure measure) {
    const int count = static_cast<int>(state.range(0));
    FollowerLevel level(count, npcsTouchEachOther, measure != Measure::MachinesOnly);
    if (!level.Ready()) {
        state.SkipWithError("the player entity did not show");
        return;
    }
    if (level.Following() != count) {
        state.SkipWithError("not every NPC got up to follow");
        return;
    }
    double worldSeconds = 0;
    for (auto _ : state) {
        switch (measure) {
            case Measure::PhysicsStep:
                level.Step();
                state.SetIterationTime(level.PhysicsSeconds());
                worldSeconds += level.PhysicsWorldSeconds();
                break;
            case Measure::WholeStep:
                level.Step();
                break;
            case Measure::MachinesOnly:
                level.StepMachines();
                break;
        }
    }
    const double tweensPerFollower = level.TweensPerFollower();
    if (tweensPerFollower > 1.01)
        state.SkipWithError("the look-at tweens pile up instead of replacing each other");
    state.counters["followers"] = static_cast<double>(level.Following());
    state.counters["tweens/follower"] = tweensPerFollower;
    state.counters["pairs"] = static_cast<double>(level.PairCount());
    state.counters["touching"] = static_cast<double>(level.TouchingCount());
    if (measure == Measure::PhysicsStep)
        state.counters["world_us"] = worldSeconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["ns/follower"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_NpcPhysicsStep(benchmark::State& state) {
    RunNpcStep(state, false, Measure::PhysicsStep);
}
void BM_NpcStep(benchmark::State& state) {
    RunNpcStep(state, false, Measure::WholeStep);
}
void BM_NpcStepAllPairs(benchmark::State& state) {
    RunNpcStep(state, true, Measure::WholeStep);
}
void BM_NpcMachineStep(benchmark::State& state) {
    RunNpcStep(state, false, Measure::MachinesOnly);
}

BENCHMARK(BM_NpcPhysicsStep)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NpcStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NpcStepAllPairs)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NpcMachineStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
