#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/RunContext.h"
#include "engine/core/ServiceRegistry.h"
#include "engine/platform/Paths.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::RunContext;
using Engine::ServiceRegistry;

class Clock : public Engine::Object {};
class Radio final : public Engine::Object {};
class WallClock final : public Clock {};

TEST(ServiceRegistryTest, FindsAServiceByItsOwnTypeOnly) {
    ServiceRegistry services;
    Clock clock;
    WallClock wall;
    services.Add(clock);
    services.Add(wall);
    EXPECT_EQ(services.Find<Clock>(), &clock);
    EXPECT_EQ(services.Find<WallClock>(), &wall);
    EXPECT_EQ(services.Find<Radio>(), nullptr);
    EXPECT_EQ(&services.Get<Clock>(), &clock);
}

// A second service of a type waits behind the first; a service that has gone
// reads as none even when nobody removed it, and an object that takes its
// slot in the object store is not mistaken for it.
TEST(ServiceRegistryTest, AServiceThatHasGoneReadsAsNoneAndTheNextOneAnswers) {
    ServiceRegistry services;
    auto first = std::make_unique<Radio>();
    Radio second;
    services.Add(*first);
    services.Add(second);
    EXPECT_EQ(services.Find<Radio>(), first.get());

    const Engine::Object* gone = first.get();
    first.reset();
    EXPECT_EQ(services.Find<Radio>(), &second);
    EXPECT_FALSE(services.Contains(gone));

    services.Remove(second);
    const Radio successor;
    EXPECT_EQ(services.Find<Radio>(), nullptr);
    EXPECT_FALSE(services.Contains(&successor));
}

// Framework components leave the registry from a base destructor, where the
// object's type is no longer the one it was added under.
TEST(ServiceRegistryTest, RemoveFindsTheServiceWhateverItsTypeReadsAsNow) {
    ServiceRegistry services;
    WallClock wall;
    services.Add(wall);
    const Clock& asBase = wall;
    services.Remove(asBase);
    EXPECT_EQ(services.Find<WallClock>(), nullptr);
    EXPECT_FALSE(services.Contains(&wall));
}

// Records the order the states of a run go in.
struct Witness {
    static inline std::vector<std::string>* gone = nullptr;
    std::string name;
    ~Witness() {
        if (gone != nullptr && !name.empty())
            gone->push_back(name);
    }
};
struct FirstState : Witness {};
struct SecondState : Witness {};

TEST(RunContextTest, StatesAreTheRunsOwnAndGoLatestFirst) {
    std::vector<std::string> gone;
    Witness::gone = &gone;
    {
        RunContext run;
        run.GetOrCreate<FirstState>().name = "first";
        run.GetOrCreate<SecondState>().name = "second";
        EXPECT_EQ(run.GetOrCreate<FirstState>().name, "first") << "made once";
        {
            RunContext next;
            EXPECT_EQ(&RunContext::Get(), &next);
            EXPECT_TRUE(next.GetOrCreate<FirstState>().name.empty()) << "a run starts afresh";
        }
        EXPECT_EQ(&RunContext::Get(), &run);
    }
    Witness::gone = nullptr;
    EXPECT_EQ(gone, (std::vector<std::string>{"second", "first"}));
}

TEST(RunContextTest, ALentObjectAnswersAndOutlivesTheRun) {
    std::vector<std::string> gone;
    Witness::gone = &gone;
    FirstState kept;
    kept.name = "kept";
    {
        RunContext run;
        run.Lend(kept);
        EXPECT_EQ(&run.GetOrCreate<FirstState>(), &kept);
    }
    EXPECT_TRUE(gone.empty());
    Witness::gone = nullptr;
}

// What a restart rebuilds: the engine's draws start again from the seed, the
// folders are the new run's, and the world is the run's own.
TEST(RunContextTest, EachRunHasItsOwnDrawsFoldersAndWorld) {
    const Engine::RunOptions options{7, "content-a", "data-a"};
    std::vector<std::uint32_t> firstDraws;
    {
        RunContext run(options);
        const Engine::World world;
        EXPECT_EQ(Engine::World::Find(), &world);
        for (int i = 0; i < 3; ++i)
            firstDraws.push_back(Engine::EngineRandom().NextUInt());
        EXPECT_EQ(Engine::Paths::ContentRoot(), "content-a");
        EXPECT_EQ(Engine::Paths::DataFolder(), "data-a");
        {
            const RunContext inner(Engine::RunOptions{7, "content-b", "data-b"});
            EXPECT_EQ(Engine::World::Find(), nullptr);
            EXPECT_EQ(Engine::Paths::ContentRoot(), "content-b");
        }
        EXPECT_EQ(Engine::World::Find(), &world);
    }
    const RunContext again(options);
    for (const std::uint32_t draw : firstDraws)
        EXPECT_EQ(Engine::EngineRandom().NextUInt(), draw);
}

}  // namespace
