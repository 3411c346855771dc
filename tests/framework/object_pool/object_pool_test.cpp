/*
 * Checks two ways of reusing objects: pools of named objects that are spawned and given back, and
 * a global pool of plain objects kept by type. In the first part each object writes its hook calls
 * to one journal, from which the tests read what the pool did and in what order. The second part
 * works on static state shared by the whole process, so its tests clear it at both ends and
 * compare its counters.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/object_pool/ObjectPoolComponent.h"
#include "framework/object_pool/ReferencePool.h"

#include <gtest/gtest.h>

namespace {

using Framework::ObjectPool;
using Framework::PoolObject;

// Records its hooks into a shared journal.
class Bullet final : public PoolObject {
public:
    Bullet(std::string name, std::vector<std::string>& journal)
        : PoolObject(std::move(name)), journal_(journal) {}
    void OnSpawn() override { journal_.push_back("spawn " + Name()); }
    void OnUnspawn() override { journal_.push_back("unspawn " + Name()); }
    void Release(bool isShutdown) override {
        journal_.push_back((isShutdown ? "shutdown " : "release ") + Name());
    }

private:
    // A reference, so the journal must outlive every bullet, including those released while a pool
    // shuts down.
    std::vector<std::string>& journal_;
};

class ObjectPoolTest : public ::Test::WorldFixture {
protected:
    ObjectPoolTest() {
        pools = &Engine::GameObject::Create("Pools").AddComponent<Framework::ObjectPoolComponent>();
    }
    // The pooled objects write to the journal until the pools go.
    ~ObjectPoolTest() override { world().DestroyImmediate(pools->GetGameObject()); }
    // The pool takes ownership, and the reference is good only until the pool releases the object.
    // Passing true for spawned registers it as already in use.
    Bullet& Add(ObjectPool& pool, const std::string& name, bool spawned = false) {
        return static_cast<Bullet&>(
            pool.Register(std::make_unique<Bullet>(name, journal), spawned));
    }

    Framework::ObjectPoolComponent* pools = nullptr;
    std::vector<std::string> journal;
};

TEST_F(ObjectPoolTest, SpawnHandsOutFreeObjectsOnly) {
    ObjectPool* single = pools->CreateSingleSpawnObjectPool("Bullets");
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(pools->CreateSingleSpawnObjectPool("Bullets"), nullptr);
    Bullet& a = Add(*single, "Bullet");
    EXPECT_EQ(single->Spawn<Bullet>("Bullet"), &a);
    // Null stands for both cases: the name is known but its object is out, and the name is
    // unknown.
    EXPECT_EQ(single->Spawn("Bullet"), nullptr) << "a single-spawn object is out already";
    EXPECT_EQ(single->Spawn("Other"), nullptr);
    EXPECT_TRUE(single->Unspawn(a));
    // Giving an object back twice changes nothing: the call returns false and logs a warning.
    EXPECT_FALSE(single->Unspawn(a)) << "not spawned any more";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Can not unspawn object 'Bullet'"));
    EXPECT_TRUE(single->CanSpawn("Bullet"));

    ObjectPool* multi = pools->CreateMultiSpawnObjectPool("Shared");
    Bullet& shared = Add(*multi, "Mesh");
    // Each spawn of a shared object is counted: two spawns and one return leave one use, so it is
    // still spawned.
    EXPECT_EQ(multi->Spawn("Mesh"), &shared);
    EXPECT_EQ(multi->Spawn("Mesh"), &shared);
    EXPECT_TRUE(multi->Unspawn(shared));
    EXPECT_TRUE(multi->IsSpawned(shared)) << "spawned twice, given back once";
    // The hooks ran only for calls that succeeded; the refused spawns and the second return left
    // no entry. The shared object gets its hook on each spawn, not just the first.
    EXPECT_EQ(journal, (std::vector<std::string>{"spawn Bullet", "unspawn Bullet", "spawn Mesh",
                                                 "spawn Mesh", "unspawn Mesh"}));
}

TEST_F(ObjectPoolTest, ReleaseKeepsTheCapacityAndDropsExpiredObjectsButNeverThoseInUse) {
    ObjectPool* pool = pools->CreateSingleSpawnObjectPool("Effects", 2, 10.f, 0, 1.f);
    Bullet& inUse = Add(*pool, "InUse", true);
    Bullet& locked = Add(*pool, "Locked");
    locked.SetLocked(true);
    // This is the third object in a pool for two. The first is in use and the second is locked, so
    // the new one is the only candidate and is released before the call returns. Its reference is
    // therefore not kept.
    Add(*pool, "Old");
    EXPECT_EQ(pool->Count(), 2u) << "over capacity: the free unlocked one goes at once";
    EXPECT_EQ(journal.back(), "release Old");

    // Room for three lets the next object in without an immediate release. The lock must come off
    // before the capacity shrinks again, or the locked object would be passed over and the one
    // with priority 5 would go instead.
    pool->SetCapacity(3);
    Add(*pool, "Fresh").SetPriority(5);
    locked.SetLocked(false);
    pool->SetCapacity(2);
    EXPECT_EQ(journal.back(), "release Locked") << "the lower priority goes first";
    EXPECT_EQ(pool->Count(), 2u);

    // Two objects fit the capacity of 2, so only their age can remove one now. The spawned object
    // is as old but stays.
    RunSeconds(11.f);
    EXPECT_EQ(journal.back(), "release Fresh") << "expired";
    EXPECT_TRUE(pool->IsSpawned(inUse));
    // Once it is given back nothing is in use, so the release below empties the pool and the
    // reference is dead.
    pool->Unspawn(inUse);
    pool->ReleaseAllUnused();
    EXPECT_EQ(pool->Count(), 0u);
    EXPECT_TRUE(pools->DestroyObjectPool("Effects"));
    EXPECT_FALSE(pools->HasObjectPool("Effects"));
}

struct Packet final : Framework::IReference {
    int id = 0;
    std::vector<int> payload;
    // Runs before the object is handed out again, so a new field has to be reset here too, or the
    // next user sees the old value. Clearing the vector keeps its memory for reuse.
    void Clear() override {
        id = 0;
        payload.clear();
    }
};

TEST(ReferencePoolTest, ReleasedObjectsComeBackClearedAndAreCounted) {
    Framework::ReferencePool::ClearAll();
    auto first = Framework::ReferencePool::Acquire<Packet>();
    first->id = 7;
    first->payload = {1, 2};
    // Taken now, because the release moves the pointer away.
    Packet* const address = first.get();
    Framework::ReferencePool::Release(std::move(first));

    auto again = Framework::ReferencePool::Acquire<Packet>();
    EXPECT_EQ(again.get(), address);
    EXPECT_EQ(again->id, 0);
    EXPECT_TRUE(again->payload.empty());
    // The only pooled object is out again, so this one has to be newly made.
    auto second = Framework::ReferencePool::Acquire<Packet>();

    const auto info = Framework::ReferencePool::GetReferencePoolInfo(typeid(Packet));
    // Three acquires, of which the second reused an object, so two were made. One release leaves 3
    // - 1 = 2 in use and none waiting.
    EXPECT_EQ(info.acquireReferenceCount, 3u);
    EXPECT_EQ(info.addReferenceCount, 2u);
    EXPECT_EQ(info.usingReferenceCount, 2u);
    EXPECT_EQ(info.releaseReferenceCount, 1u);
    EXPECT_EQ(info.unusedReferenceCount, 0u);

    Framework::ReferencePool::Release(std::move(again));
    Framework::ReferencePool::Release(std::move(second));
    // Two returned and two added make 4 waiting; removing 3 leaves 1.
    Framework::ReferencePool::Add<Packet>(2);
    EXPECT_EQ(Framework::ReferencePool::GetReferencePoolInfo(typeid(Packet)).unusedReferenceCount,
              4u);
    Framework::ReferencePool::Remove(typeid(Packet), 3);
    EXPECT_EQ(Framework::ReferencePool::GetReferencePoolInfo(typeid(Packet)).unusedReferenceCount,
              1u);
    Framework::ReferencePool::ClearAll();
}

// Releasing an object the pool holds already is refused, however many the
// pool holds; once acquired again, the same object may be released again.
TEST(ReferencePoolTest, ASecondReleaseIsRefusedAndTheObjectStaysPooledOnce) {
    ::Test::LogCapture log;
    Framework::ReferencePool::ClearAll();
    // Acquiring takes the count to 999 and the release brings it back to 1000.
    Framework::ReferencePool::Add<Packet>(1000);
    auto packet = Framework::ReferencePool::Acquire<Packet>();
    Packet* const address = packet.get();
    packet->id = 5;
    Framework::ReferencePool::Release(std::move(packet));
    EXPECT_TRUE(log.Lines().empty());
    // A second owner of the same object, as a careless caller could make one.
    Framework::ReferencePool::Release(std::unique_ptr<Packet>(address));
    // The refused owner has to let go of the pointer without deleting it: the pool still holds
    // that object and hands it out again below.
    EXPECT_EQ(log.Count("has been released already"), 1u);
    auto info = Framework::ReferencePool::GetReferencePoolInfo(typeid(Packet));
    EXPECT_EQ(info.unusedReferenceCount, 1000u);
    EXPECT_EQ(info.releaseReferenceCount, 1u);

    auto again = Framework::ReferencePool::Acquire<Packet>();
    // The object released last comes back first, even with 999 others waiting. The rest of the
    // test depends on that, hence the assertion.
    ASSERT_EQ(again.get(), address);
    Framework::ReferencePool::Release(std::move(again));
    EXPECT_EQ(log.Count("has been released already"), 1u) << "acquired, so no longer pooled";
    info = Framework::ReferencePool::GetReferencePoolInfo(typeid(Packet));
    EXPECT_EQ(info.unusedReferenceCount, 1000u);
    EXPECT_EQ(info.releaseReferenceCount, 2u);

    // A copy of a pooled object is an object of its own, in no pool.
    Framework::ReferencePool::Release(std::make_unique<Packet>(*address));
    // Whatever marks the original as pooled must not travel with a copy, or this release would be
    // refused. It is accepted, which gives 1000 + 1 objects.
    EXPECT_EQ(log.Count("has been released already"), 1u);
    EXPECT_EQ(Framework::ReferencePool::GetReferencePoolInfo(typeid(Packet)).unusedReferenceCount,
              1001u);
    Framework::ReferencePool::ClearAll();
}

}  // namespace
