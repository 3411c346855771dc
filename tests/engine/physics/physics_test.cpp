/*
 * Drives the physics world through real scene objects and checks what comes out: the entering
 * events heard on both sides, pair and awake counts, and the results of rays and overlap queries.
 * A test builds objects with the fixture's helpers, attaches a log, runs frames, changes a
 * transform or component, and compares again. Logs keep their whole history, so later expectations
 * repeat the earlier entries. Events and touching pairs are checked after a step, while queries
 * are also checked straight after a change with no step between. Bodies are mostly kinematic, so
 * the positions a test sets are the ones its arithmetic can count on.
 */
#include "support/TestWorld.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Register.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::BoxCollider;
using Engine::CapsuleCollider;
using Engine::Collider;
using Engine::Collision;
using Engine::GameObject;
using Engine::PhysicsWorld;
using Engine::Rigidbody;
using Engine::SphereCollider;
using Engine::Vec3;

// Frame time handed to the fixture. The tests count on one physics step per frame: 40 frames at
// 0.25 units per step must carry a runner exactly 10 units.
constexpr float kStep = 0.02f;

// Writes down every contact its object hears about.
class ContactLog : public Engine::Behaviour {
public:
    // Kind and name of the other object, such as "trigger:Gate", in order of arrival. Nothing here
    // clears it, so a repeated entering shows up as a second equal entry.
    std::vector<std::string> entries;
    // Copies, so a test can look into the contacts once the step is over. The colliders and
    // objects they point to are not owned and must still be alive when read.
    std::vector<Collision> collisions;
    // Optional reaction to a trigger, used to disable or destroy the other side in the middle of
    // event delivery. It is empty by default, hence the test before the call.
    std::function<void(Collider&)> onTrigger;

    void OnTriggerEnter(Collider& other) override {
        // The name is taken before the handler runs, because the handler may destroy the other
        // object.
        entries.push_back("trigger:" + other.GetGameObject().Name());
        if (onTrigger)
            onTrigger(other);
    }
    void OnCollisionEnter(const Collision& collision) override {
        entries.push_back("collision:" + collision.gameObject->Name());
        collisions.push_back(collision);
    }
};

// Moves its object by a fixed amount every physics step, as game code moves
// a kinematic body.
class Mover : public Engine::Behaviour {
public:
    Vec3 perStep{};
    void OnPhysicsStep() override { GetTransform().Translate(perStep); }
};

using Entries = std::vector<std::string>;

// Tests get their world, the captured `log` and the frame loop from the base fixture. The helpers
// below only build objects; they run no step, so a test can still adjust layers, sizes or bodies
// before physics looks at them.
class PhysicsTest : public Test::WorldFixture {
protected:
    // gtest builds a new fixture for every test, so this runs once per test and the registration
    // has to bear being repeated.
    PhysicsTest() { Engine::RegisterPhysicsComponents(); }

    // Runs whole frames rather than bare physics steps, so objects marked for destruction are also
    // swept by the time it returns.
    void Step(int count = 1) { RunFrames(count, kStep); }
    PhysicsWorld& Physics() { return PhysicsWorld::GetOrCreate(world()); }

    static GameObject& Object(const std::string& name, Vec3 position) {
        GameObject& object = GameObject::Create(name);
        object.GetTransform().SetPosition(position);
        return object;
    }
    // The size is the full edge length, centred on the position: a unit box at z 0.5 reaches from
    // z 0 to 1. It is static only as long as nobody adds a rigid body; several tests do just that
    // to the returned object.
    static GameObject& StaticBox(const std::string& name, Vec3 position, Vec3 size = Vec3::One(),
                                 bool trigger = false) {
        GameObject& object = Object(name, position);
        auto& box = object.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        return object;
    }
    // A kinematic body with a capsule, as the player and the NPCs are.
    static GameObject& Runner(const std::string& name, Vec3 position, bool trigger = false) {
        GameObject& object = Object(name, position);
        object.AddComponent<Rigidbody>().SetIsKinematic(true);
        // Centred on the object, the capsule reaches 0.4 to each side and from y -0.9 to 0.9, the
        // rounded ends included. Nearly all distances in the tests are worked out from these two
        // numbers.
        auto& capsule = object.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.4f);
        capsule.SetHeight(1.8f);
        capsule.SetIsTrigger(trigger);
        return object;
    }
    // The first call attaches the log and later calls return the same one with its history.
    // Contacts that began before the first call are not in it.
    static ContactLog& Log(GameObject& object) { return object.GetOrAddComponent<ContactLog>(); }
};

TEST_F(PhysicsTest, AKinematicBodyMovedEachStepHearsEachEnteringOnceAndSoDoesTheOtherSide) {
    EXPECT_EQ(Physics().ColliderCount(), 0u) << "a new world starts with an empty physics world";
    // The gate fills z 2.75 to 3.25, so a runner of radius 0.4 touches it from z 2.35 to 3.65. At
    // 0.25 a step that is z 2.5, 2.75, 3, 3.25 and 3.5: five steps of contact that must give a
    // single entry.
    GameObject& gate = StaticBox("Gate", {0, 0, 3}, {4, 2, 0.5f}, true);
    GameObject& runner = Runner("Runner", {0, 0, 0});
    auto& mover = runner.AddComponent<Mover>();
    mover.perStep = {0, 0, 0.25f};
    ContactLog& gateLog = Log(gate);
    ContactLog& runnerLog = Log(runner);

    Step(40);  // from z 0 through the gate to z 10
    EXPECT_EQ(runnerLog.entries, Entries{"trigger:Gate"});
    EXPECT_EQ(gateLog.entries, Entries{"trigger:Runner"});

    mover.perStep = {0, 0, -0.25f};  // and back through it
    Step(40);
    // The contact ended on the far side, so the way back is a new entering and adds a second entry
    // to each log.
    EXPECT_EQ(runnerLog.entries, (Entries{"trigger:Gate", "trigger:Gate"}));
    EXPECT_EQ(gateLog.entries, (Entries{"trigger:Runner", "trigger:Runner"}));
}

// One trigger on either side is enough to turn the event into a trigger event for both sides. The
// runner always brings a rigid body, so each pair may touch whether or not the box has one. The
// box fills z 0 to 1 and the runner stands at the origin, so they overlap from the start and one
// step is enough.
TEST_F(PhysicsTest, TriggerOrCollisionDependsOnEitherSideBeingATrigger) {
    struct Case {
        bool boxIsTrigger;
        bool runnerIsTrigger;
        bool boxMoves;  // has a rigid body of its own, as an NPC has
        const char* kind;
    };
    const Case cases[] = {
        {false, false, false, "collision"}, {true, false, false, "trigger"},
        {false, true, false, "trigger"},    {true, true, false, "trigger"},
        {false, false, true, "collision"},  {false, true, true, "trigger"},
    };
    for (const Case& c : cases) {
        GameObject& box = StaticBox("Box", {0, 0, 0.5f}, Vec3::One(), c.boxIsTrigger);
        // This body is left as it comes, not made kinematic like the runner's, so the table also
        // covers a kinematic body against an ordinary one.
        if (c.boxMoves)
            box.AddComponent<Rigidbody>();
        GameObject& runner = Runner("Runner", {0, 0, 0}, c.runnerIsTrigger);
        ContactLog& boxLog = Log(box);
        ContactLog& runnerLog = Log(runner);
        Step();
        const std::string expected = std::string(c.kind) + ":";
        EXPECT_EQ(runnerLog.entries, Entries{expected + "Box"})
            << c.kind << " moving " << c.boxMoves;
        EXPECT_EQ(boxLog.entries, Entries{expected + "Runner"})
            << c.kind << " moving " << c.boxMoves;
        // Both go at once, before the next case. Every case uses the same names and places, so a
        // leftover box would touch the next runner and add an entry to its log.
        world().DestroyImmediate(box);
        world().DestroyImmediate(runner);
    }
}

TEST_F(PhysicsTest, ACollisionNamesTheOtherSideAndWhereTheyTouch) {
    // The wall fills z 0.35 to 1.35 and y 0 to 2, the runner y 0 to 1.8. They meet at the
    // capsule's straight side, 0.05 deep, and the contact point is expected halfway between the
    // surfaces: (0.35 + 0.4) / 2 = 0.375. The tolerance of 0.01 rules out a point on either
    // surface.
    GameObject& wall = StaticBox("Wall", {0, 1, 0.85f}, {4, 2, 1});
    GameObject& runner = Runner("Runner", {0, 0.9f, 0});
    ContactLog& wallLog = Log(wall);
    ContactLog& runnerLog = Log(runner);
    Step();

    ASSERT_EQ(runnerLog.collisions.size(), 1u);
    const Collision& seenByRunner = runnerLog.collisions[0];
    EXPECT_EQ(seenByRunner.collider, wall.GetComponent<BoxCollider>());
    EXPECT_EQ(seenByRunner.gameObject, &wall);
    // This is the other side's body, null because the wall is static. The wall's own record below
    // holds the runner's body instead.
    EXPECT_EQ(seenByRunner.rigidbody, nullptr);
    EXPECT_EQ(seenByRunner.thisCollider, runner.GetComponent<CapsuleCollider>());
    ASSERT_FALSE(seenByRunner.contacts.empty());
    // The runner's front (z 0.4) is past the wall's back face (z 0.35).
    EXPECT_NEAR(seenByRunner.contacts[0].point.z, 0.375f, 0.01f);
    EXPECT_LT(seenByRunner.contacts[0].normal.z, -0.9f)
        << "points from the wall towards the runner";
    // Negative means the shapes are inside each other, here by about 0.05.
    EXPECT_LT(seenByRunner.contacts[0].separation, 0.f);

    ASSERT_EQ(wallLog.collisions.size(), 1u);
    const Collision& seenByWall = wallLog.collisions[0];
    EXPECT_EQ(seenByWall.gameObject, &runner);
    EXPECT_EQ(seenByWall.rigidbody, runner.GetComponent<Rigidbody>());
    ASSERT_FALSE(seenByWall.contacts.empty());
    // Each side gets the normal pointing towards itself, so the wall sees the runner's normal
    // turned round.
    EXPECT_GT(seenByWall.contacts[0].normal.z, 0.9f);
}

// Two colliders can touch only if at least one has a rigid body and they do not share the same
// one. The second half shows that this is judged anew when a body is added or a parent changes,
// even though no collider has moved.
TEST_F(PhysicsTest, CollidersWithoutARigidBodyOrOnTheSameBodyNeverTouch) {
    // Two overlapping static colliders, one a trigger: no rigid body, no contact.
    GameObject& pad = StaticBox("Pad", {0, 0, 0}, Vec3::One(), true);
    GameObject& block = StaticBox("Block", {0, 0, 0.5f});
    // The player's trigger volume and capsule ride on one rigid body.
    GameObject& player = Runner("Player", {20, 0, 0});
    GameObject& volume = GameObject::Create("Volume", &player.GetTransform());
    // The volume has no body of its own and belongs to the one on its parent, the same body the
    // player's capsule belongs to.
    volume.AddComponent<BoxCollider>().SetIsTrigger(true);
    Step(3);
    // These calls also attach the logs. The pad's is the one that records the contact with the
    // block further down.
    EXPECT_TRUE(Log(pad).entries.empty());
    EXPECT_TRUE(Log(block).entries.empty());
    EXPECT_TRUE(Log(player).entries.empty());
    EXPECT_EQ(Physics().TouchingPairCount(), 0u);

    // A rigid body added later makes the pad a moving body: now they touch.
    pad.AddComponent<Rigidbody>();
    Step();
    EXPECT_EQ(Log(pad).entries, Entries{"trigger:Block"});

    // So does a new parent with a rigid body, the collider's pose unchanged.
    GameObject& sensor = StaticBox("Sensor", {0, 0, 10}, Vec3::One(), true);
    StaticBox("Post", {0, 0, 10.5f});
    GameObject& cart = Object("Cart", {0, 0, 0});
    cart.AddComponent<Rigidbody>().SetIsKinematic(true);
    Step();
    // Attaches the sensor's log before the new parent is set, so the entering in the next step is
    // caught. Until then the sensor overlaps the post by 0.5, but neither has a body.
    EXPECT_TRUE(Log(sensor).entries.empty());
    sensor.GetTransform().SetParent(&cart.GetTransform());
    Step();
    EXPECT_EQ(Log(sensor).entries, Entries{"trigger:Post"});
}

// The contact belongs to the child's collider, yet the object carrying the rigid body hears it
// too, once each. The coin begins at z 0.2, so the test relies on the sphere's default radius
// reaching that far.
TEST_F(PhysicsTest, ContactsReachTheRigidBodysObjectFromAChildCollider) {
    GameObject& player = Object("Player", {0, 0, 0});
    player.AddComponent<Rigidbody>().SetIsKinematic(true);
    GameObject& volume = GameObject::Create("TriggerVolume", &player.GetTransform());
    volume.AddComponent<SphereCollider>().SetIsTrigger(true);
    StaticBox("Coin", {0, 0, 0.7f});
    ContactLog& playerLog = Log(player);
    ContactLog& volumeLog = Log(volume);
    Step();
    EXPECT_EQ(volumeLog.entries, Entries{"trigger:Coin"});
    EXPECT_EQ(playerLog.entries, Entries{"trigger:Coin"});
}

TEST_F(PhysicsTest, TheLayerMatrixDecidesWhichLayersTouch) {
    PhysicsWorld& physics = Physics();
    physics.IgnoreLayerCollision(8, 9);
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(9, 8)) << "the matrix is symmetric";
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(8, 8));
    // One bit per layer, set where the layers touch: everything but bit 9 is left on.
    EXPECT_EQ(physics.CollisionMaskOf(8), ~(1u << 9));

    // The ghost reaches z 0.4 both ways, the wall begins at 0.25 and the post ends at -0.25, so it
    // overlaps both by 0.15 from the first step. Only the layers decide which of them it hears.
    GameObject& ghost = Runner("Ghost", {0, 0, 0});
    ghost.SetLayer(8);
    GameObject& wall = StaticBox("Wall", {0, 0, 0.5f}, {4, 4, 0.5f});
    wall.SetLayer(9);
    GameObject& post = StaticBox("Post", {0, 0, -0.5f}, {4, 4, 0.5f});
    post.SetLayer(8);
    Log(ghost);
    Step();
    EXPECT_EQ(Log(ghost).entries, Entries{"collision:Post"});

    // Layers read when they change: the wall joins a layer the ghost touches.
    wall.SetLayer(0);
    Step();
    EXPECT_EQ(Log(ghost).entries, (Entries{"collision:Post", "collision:Wall"}));

    // A matrix change holds for pairs that are already in the broadphase.
    physics.IgnoreLayerCollision(8, 8);
    Step();
    // The pair with the post is gone and the one with the wall, now on layer 0, stays.
    EXPECT_EQ(physics.TouchingPairCount(), 1u);
    physics.IgnoreLayerCollision(8, 8, false);
    Step();
    // Allowing the layer again starts the contact afresh, so the post is heard a second time
    // although nothing moved.
    EXPECT_EQ(Log(ghost).entries, (Entries{"collision:Post", "collision:Wall", "collision:Post"}));

    // A layer is one bit of a 32-bit mask, so 40 has no bit; shifting by that much would be
    // undefined in C++. The call has to turn it down with a warning.
    physics.IgnoreLayerCollision(8, 40);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "layers are 0 to 31"));
}

TEST_F(PhysicsTest, ATeleportLeavesNoStaleContactBehind) {
    StaticBox("First", {0, 0, 0.5f});
    StaticBox("Second", {30, 0, 0.5f});
    GameObject& runner = Runner("Runner", {0, 0, 0});
    ContactLog& runnerLog = Log(runner);
    Step();
    EXPECT_EQ(runnerLog.entries, Entries{"collision:First"});

    // Far away, next to nothing: the old pair must not linger.
    runner.GetTransform().SetPosition({0, 0, -100});
    Step();
    // The count is checked as well as the log, because the end of a contact makes no entry in the
    // log.
    EXPECT_EQ(Physics().TouchingPairCount(), 0u);

    // Back again: a new entering. Then straight to the other box.
    runner.GetTransform().SetPosition({0, 0, 0});
    Step();
    runner.GetTransform().SetPosition({30, 0, 0});
    // One step loses the pair with the first box and gains the one with the second. The single
    // touching pair afterwards shows that the old one went in the same step.
    Step();
    EXPECT_EQ(runnerLog.entries,
              (Entries{"collision:First", "collision:First", "collision:Second"}));
    EXPECT_EQ(Physics().TouchingPairCount(), 1u);

    // A short hop that clears the box but keeps the bounds overlapping.
    runner.GetTransform().SetPosition({30, 0, -0.415f});
    // The capsule's front is at z -0.015, just short of the box's face at 0. The pair may stay in
    // the broadphase, so the exact shape test has to end the contact.
    Step();
    EXPECT_EQ(Physics().TouchingPairCount(), 0u);
    runner.GetTransform().SetPosition({30, 0, 0});
    Step();
    // First twice and Second twice: coming back after the short hop counts as a new entering.
    EXPECT_EQ(runnerLog.entries.size(), 4u);
}

// A crowd bunched on one spot: on a layer that ignores itself its members
// make no pairs among themselves, only with what their layer touches, and
// static colliders never pair with each other.
TEST_F(PhysicsTest, TheBroadphaseHoldsOnlyPairsOfLayersThatTouch) {
    constexpr int kCrowdLayer = 20;
    constexpr std::size_t kCrowd = 30;
    // Each member pairs with every other one once: 30 * 29 / 2 = 435.
    constexpr std::size_t kPairsWithinCrowd = kCrowd * (kCrowd - 1) / 2;
    for (const bool crowdIgnoresItself : {true, false}) {
        SCOPED_TRACE(crowdIgnoresItself ? "crowd ignores itself" : "crowd touches itself");
        world().Scenes().UnloadAll();
        // Set on both rounds rather than only when needed, because the layer matrix belongs to the
        // physics world and is not reset by unloading the scenes.
        Physics().IgnoreLayerCollision(kCrowdLayer, kCrowdLayer, crowdIgnoresItself);
        // The floor's top is at y -0.4 and the capsules reach down to -0.9, so everyone standing
        // on it overlaps it by 0.5.
        StaticBox("Floor", {0, -1, 0}, {10, 1.2f, 10});
        StaticBox("Sign", {4, -1, 4});  // on the floor, clear of the crowd
        std::vector<GameObject*> crowd;
        for (std::size_t i = 0; i < kCrowd; ++i) {
            // At 0.01 apart, the first and last follower are only 0.29 from each other, well
            // within two radii of 0.4, so every pair in the crowd overlaps.
            crowd.push_back(&Runner("Follower", {0.01f * static_cast<float>(i), 0, 0}));
            crowd.back()->SetLayer(kCrowdLayer);
        }
        GameObject& runner = Runner("Runner", {0, 0, 0.3f});
        ContactLog& runnerLog = Log(runner);
        ContactLog& followerLog = Log(*crowd.front());
        const std::size_t withinCrowd = crowdIgnoresItself ? 0 : kPairsWithinCrowd;
        Step();
        // Each follower with the runner and the floor, the runner with the floor.
        EXPECT_EQ(Physics().BroadphasePairCount(), 2 * kCrowd + 1 + withinCrowd);
        EXPECT_EQ(runnerLog.entries.size(), kCrowd + 1);
        // A follower hears the floor and the runner, and in the second round also its 29 fellows:
        // 31 in all.
        EXPECT_EQ(followerLog.entries.size(), crowdIgnoresItself ? 2u : 1u + kCrowd);

        // The crowd walks off; its pairs with the runner and the floor go
        // with the next step.
        for (GameObject* follower : crowd)
            follower->GetTransform().Translate({0, 0, 50});
        Step();
        // Only the runner on the floor is left, plus the 435 pairs within the crowd if it touches
        // itself, since its members moved by the same amount.
        EXPECT_EQ(Physics().BroadphasePairCount(), 1 + withinCrowd);
        EXPECT_EQ(Physics().TouchingPairCount(), 1 + withinCrowd);
    }
}

// A static collider left alone sleeps, and the step does not look at it;
// whatever changes it wakes it, and the next step sees the change, however
// long it slept.
TEST_F(PhysicsTest, AStaticColliderLeftAloneIsSeenAgainWhateverChangesIt) {
    constexpr int kIgnoredLayer = 9;
    Physics().IgnoreLayerCollision(0, kIgnoredLayer);
    // References to the objects of the current case, which the changes act on. They are valid only
    // until the scenes are unloaded for the next case.
    struct Parts {
        GameObject& holder;
        GameObject& box;
        GameObject& runner;
    };
    using Change = std::function<void(const Parts&)>;
    // The box at local z 5 begins at 4.5, out of the runner's reach of 0.4; at 0.6 it begins at
    // 0.1 and overlaps. Each case goes from one state to the other by a single kind of change, so
    // a change that fails to wake the box leaves the count as it was.
    struct Case {
        const char* change;
        Vec3 start;      // of the box, in its holder; the runner stands at the origin
        Change prepare;  // before the box falls asleep
        Change apply;
        bool touchingAfter;
    };
    const Change nothing = [](const Parts&) {};
    const Case cases[] = {
        {"moved itself",
         {0, 0, 5},
         nothing,
         [](const Parts& p) {
             p.box.GetTransform().SetLocalPosition({0, 0, 0.6f});
         },
         true},
        {"moved with its holder",
         {0, 0, 5},
         nothing,
         [](const Parts& p) {
             // 5 - 4.4 = 0.6. The box's local position stays the same, so the change must reach it
             // through its parent.
             p.holder.GetTransform().Translate({0, 0, -4.4f});
         },
         true},
        {"squeezed by its holder's scale",
         {0, 0, 5},
         nothing,
         [](const Parts& p) {
             // The scale acts on the offset and the depth: the centre comes to 5 * 0.08 = 0.4 and
             // the half depth to 0.04, so the box begins at 0.36, inside the runner's 0.4.
             p.holder.GetTransform().SetLocalScale({1, 1, 0.08f});
         },
         true},
        {"grown",
         {0, 0, 5},
         nothing,
         [](const Parts& p) {
             // Half of 10 reaches back from z 5 to 0, the runner's own centre, without any
             // transform changing.
             p.box.GetComponent<BoxCollider>()->SetSize({1, 1, 10});
         },
         true},
        {"re-centred",
         {0, 0, 5},
         nothing,
         [](const Parts& p) {
             p.box.GetComponent<BoxCollider>()->SetCenter({0, 0, -4.4f});
         },
         true},
        {"holder deactivated",
         {0, 0, 0.6f},
         nothing,
         [](const Parts& p) { p.holder.SetActive(false); },
         false},
        {"holder activated again",
         {0, 0, 0.6f},
         [](const Parts& p) { p.holder.SetActive(false); },
         [](const Parts& p) { p.holder.SetActive(true); },
         true},
        {"enabled again",
         {0, 0, 0.6f},
         [](const Parts& p) { p.box.GetComponent<BoxCollider>()->SetEnabled(false); },
         [](const Parts& p) { p.box.GetComponent<BoxCollider>()->SetEnabled(true); },
         true},
        {"moved to a layer the runner ignores",
         {0, 0, 0.6f},
         nothing,
         [](const Parts& p) { p.box.SetLayer(kIgnoredLayer); },
         false},
        {"moved back to a layer the runner touches",
         {0, 0, 0.6f},
         [](const Parts& p) { p.box.SetLayer(kIgnoredLayer); },
         [](const Parts& p) { p.box.SetLayer(0); },
         true},
        {"taken up by the runner's rigid body",
         {0, 0, 0.6f},
         nothing,
         [](const Parts& p) { p.box.GetTransform().SetParent(&p.runner.GetTransform()); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        world().Scenes().UnloadAll();
        GameObject& holder = Object("Holder", {0, 0, 0});
        GameObject& box = GameObject::Create("Box", &holder.GetTransform());
        box.GetTransform().SetLocalPosition(c.start);
        box.AddComponent<BoxCollider>();
        GameObject& runner = Runner("Runner", {0, 0, 0});
        ContactLog& runnerLog = Log(runner);
        const Parts parts{holder, box, runner};
        c.prepare(parts);
        Step(20);
        ASSERT_EQ(Physics().AwakeColliderCount(), 1u) << "the box sleeps, the runner does not";
        const bool touchingBefore = Physics().TouchingPairCount() == 1;
        // Keeps the table honest: if the box already touched, or already did not, the checks below
        // would pass without the change being noticed.
        ASSERT_NE(touchingBefore, c.touchingAfter) << "the case must change the contact";

        c.apply(parts);
        Step();
        EXPECT_EQ(Physics().TouchingPairCount(), c.touchingAfter ? 1u : 0u);
        // Cases that end a contact had their entering during the first 20 steps, the others have
        // it now. Leaving is not logged, so the total is one both ways.
        EXPECT_EQ(runnerLog.entries.size(), 1u) << "one entering, before or after the change";
    }
}

// A moving collider is looked at every step for its pose alone, unless its
// collider, object or holder told of a change: whatever that is, the next
// step sees it, whether it moved or not.
TEST_F(PhysicsTest, AMovingColliderIsSeenAgainWhateverChangesIt) {
    constexpr int kIgnoredLayer = 9;
    Physics().IgnoreLayerCollision(0, kIgnoredLayer);
    struct Parts {
        GameObject& holder;
        GameObject& runner;
    };
    struct Case {
        const char* change;
        Vec3 box;  // where the box stands; the runner at the origin
        std::function<void(const Parts&)> apply;
        bool touchingAfter;
        // Counted over the whole case. It is 1 where the runner touched before the change or
        // touches after it, and 0 where the collider was destroyed and must never meet the box.
        std::size_t enteringsAfter;
    };
    // The table's changes capture this by reference, so it has to outlive the loop that runs them.
    const auto collider = [](GameObject& runner) { return runner.GetComponent<CapsuleCollider>(); };
    const Case cases[] = {
        {"re-centred onto the box",
         {0, 0, 5},
         [&](const Parts& p) {
             collider(p.runner)->SetCenter({0, 0, 5});
         },
         true,
         1},
        {"grown onto the box by its holder's scale",
         {0, 0, 2},
         [](const Parts& p) {
             // The capsule's radius grows from 0.4 to 0.4 * 4 = 1.6, past the near face of the box
             // at z 1.5.
             p.holder.GetTransform().SetLocalScale({1, 1, 4});
         },
         true,
         1},
        {"deactivated", {0, 0, 0.6f}, [](const Parts& p) { p.runner.SetActive(false); }, false, 1},
        {"moved to a layer the box ignores",
         {0, 0, 0.6f},
         [](const Parts& p) { p.runner.SetLayer(kIgnoredLayer); },
         false,
         1},
        {"its collider disabled",
         {0, 0, 0.6f},
         [&](const Parts& p) { collider(p.runner)->SetEnabled(false); },
         false,
         1},
        {"its collider destroyed as it steps onto the box",
         {0, 0, 5},
         [&](const Parts& p) {
             // Destroy only marks the collider until the end of the frame, so the runner can still
             // be moved. The step in that same frame must already pass the collider over, though
             // it now stands on the box.
             Engine::World::Get().Destroy(*collider(p.runner));
             p.runner.GetTransform().SetPosition({0, 0, 5});
         },
         false,
         0},
        {"destroyed with its holder as it steps onto the box",
         {0, 0, 5},
         [](const Parts& p) {
             Engine::World::Get().Destroy(p.holder);
             p.runner.GetTransform().SetPosition({0, 0, 5});
         },
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        world().Scenes().UnloadAll();
        GameObject& holder = Object("Holder", {0, 0, 0});
        GameObject& runner = Runner("Runner", {0, 0, 0});
        runner.GetTransform().SetParent(&holder.GetTransform());
        // Keeps the runner really moving, but by so little that it changes no contact: 20 steps
        // add up to 0.002.
        runner.AddComponent<Mover>().perStep = {0, 1e-4f, 0};
        ContactLog& boxLog = Log(StaticBox("Box", c.box));
        Step(20);
        const bool touchingBefore = Physics().TouchingPairCount() == 1;
        // The log and the pair count must agree before the change, or the final count of enterings
        // would say nothing about it.
        ASSERT_EQ(boxLog.entries.size(), touchingBefore ? 1u : 0u);

        c.apply({holder, runner});
        Step();
        EXPECT_EQ(Physics().TouchingPairCount(), c.touchingAfter ? 1u : 0u);
        EXPECT_EQ(boxLog.entries.size(), c.enteringsAfter);
    }
}

// What a step costs grows with what moved, not with the level: a static
// collider sleeps from the step after it was placed, a change wakes only the
// colliders it reaches, and they sleep again once the step has seen it.
TEST_F(PhysicsTest, AStepLooksOnlyAtMovingCollidersAndThoseAChangeReached) {
    constexpr std::size_t kRows = 10;
    constexpr std::size_t kLanes = 20;
    std::vector<GameObject*> boxes;
    boxes.reserve(kRows * kLanes);
    for (std::size_t row = 0; row < kRows; ++row) {
        for (std::size_t lane = 0; lane < kLanes; ++lane)
            boxes.push_back(
                &StaticBox("Box", {static_cast<float>(lane) * 2, 0, static_cast<float>(row) * 2}));
    }
    GameObject& row = Object("Row", {0, 0, 100});
    for (int i = 0; i < 5; ++i) {
        GameObject& part = GameObject::Create("Part", &row.GetTransform());
        part.GetTransform().SetLocalPosition({static_cast<float>(i), 0, 0});
        part.AddComponent<SphereCollider>();
    }
    GameObject& runner = Runner("Runner", {0, 0, -10});
    runner.AddComponent<Mover>().perStep = {0, 0, 0.1f};
    Runner("Idle", {-10, 0, 0});
    // 200 boxes, 5 parts of the row and 2 runners.
    EXPECT_EQ(Physics().AwakeColliderCount(), 207u) << "new colliders are looked at first";
    Step();
    // Kinematic bodies are looked at every step even when they stand still, so the idle one counts
    // as well.
    EXPECT_EQ(Physics().AwakeColliderCount(), 2u) << "the runners, moving or not";

    struct Case {
        const char* change;
        std::function<void()> apply;
        // Colliders woken on top of the two runners. A collider changed twice counts once, and
        // setting a value it already has wakes nothing.
        std::size_t woken;
    };
    // The cases run in this order on the same objects and build on each other: setting the layer
    // to 3 again changes nothing only because the case before set it, and the row can be activated
    // because it was deactivated just before.
    const Case cases[] = {
        {"a box moved",
         [&] {
             boxes[7]->GetTransform().Translate({0, 1, 0});
         },
         1},
        {"a box moved twice",
         [&] {
             boxes[7]->GetTransform().Translate({0, 1, 0});
             boxes[7]->GetTransform().Translate({0, 1, 0});
         },
         1},
        {"a box put where it is",
         [&] { boxes[7]->GetTransform().SetPosition(boxes[7]->GetTransform().Position()); }, 0},
        {"a box's layer", [&] { boxes[8]->SetLayer(3); }, 1},
        {"a box's own layer again", [&] { boxes[8]->SetLayer(3); }, 0},
        {"a box's size",
         [&] {
             boxes[9]->GetComponent<BoxCollider>()->SetSize({2, 2, 2});
         },
         1},
        {"a box's trigger flag", [&] { boxes[9]->GetComponent<BoxCollider>()->SetIsTrigger(true); },
         0},
        {"the row moved",
         [&] {
             // Only the parent is touched, but all five colliders below it change place, so all
             // five must wake.
             row.GetTransform().Translate({0, 0, 1});
         },
         5},
        {"the row deactivated", [&] { row.SetActive(false); }, 5},
        {"the row activated", [&] { row.SetActive(true); }, 5},
        {"an object without colliders moved",
         [&] {
             Object("Empty", {0, 0, 0}).GetTransform().Translate({1, 0, 0});
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        // Read before the step: the change itself wakes the colliders, and the step then puts them
        // back to sleep.
        EXPECT_EQ(Physics().AwakeColliderCount(), 2 + c.woken);
        Step();
        EXPECT_EQ(Physics().AwakeColliderCount(), 2u);
    }
}

// Moving colliders wander over many cells of the broadphase's grid, some far
// larger than a cell, some jumping across the field: the pairs touching after
// each step are exactly those a check of every pair finds.
TEST_F(PhysicsTest, MovingCollidersTouchExactlyWhereTheyOverlapWhereverTheyGo) {
    // A small generator of its own: the same field on every platform.
    std::uint32_t seed = 12345;
    // Unsigned arithmetic wraps the same way everywhere. The shift leaves the upper 24 bits, which
    // a float holds exactly, and dividing by 16777216, which is 2 to the 24th, gives a fraction
    // from 0 up to but not including 1.
    const auto random = [&seed](float low, float high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(seed >> 8) / 16777216.f;
    };
    constexpr int kSpheres = 60;
    constexpr float kField = 40;
    struct Sphere {
        Engine::Transform* transform;
        float radius;
    };
    std::vector<Sphere> spheres;
    for (int i = 0; i < kSpheres; ++i) {
        GameObject& object =
            Object("Sphere", {random(-kField, kField), random(-2, 2), random(-kField, kField)});
        object.AddComponent<Rigidbody>().SetIsKinematic(true);
        // Spheres 0, 15, 30 and 45 get the large radius; the rest stay between 0.3 and 1.5. The
        // large ones draw no random number here, which is harmless since the sequence is still the
        // same on every run.
        const float radius = i % 15 == 0 ? 12.f : random(0.3f, 1.5f);
        object.AddComponent<SphereCollider>().SetRadius(radius);
        spheres.push_back({&object.GetTransform(), radius});
    }
    int compared = 0;
    for (int step = 0; step < 200; ++step) {
        for (Sphere& sphere : spheres) {
            // About one sphere in fifty jumps each step, roughly 1.2 of the 60; the rest drift.
            // The coordinates are drawn inside braces, which C++ evaluates from left to right, so
            // the field does not depend on the compiler.
            if (random(0, 1) < 0.02f) {
                sphere.transform->SetPosition(
                    {random(-kField, kField), random(-2, 2), random(-kField, kField)});
            } else {
                sphere.transform->Translate(
                    {random(-0.6f, 0.6f), random(-0.1f, 0.1f), random(-0.6f, 0.6f)});
            }
        }
        Step();
        std::size_t overlapping = 0;
        bool borderline = false;
        for (int a = 0; a < kSpheres; ++a) {
            for (int b = a + 1; b < kSpheres; ++b) {
                // The gap between the surfaces: the distance of the centres less both radii,
                // negative when the spheres overlap. For centres 3 apart with radii 1.5 and 1.6 it
                // is -0.1.
                const float apart =
                    (spheres[a].transform->Position() - spheres[b].transform->Position())
                        .Magnitude() -
                    spheres[a].radius - spheres[b].radius;
                // With a gap under 0.01, rounding or a small tolerance could tip the answer either
                // way, so the whole step is left out of the comparison.
                borderline = borderline || std::fabs(apart) < 0.01f;
                overlapping += apart < 0 ? 1 : 0;
            }
        }
        if (borderline)
            continue;
        ++compared;
        ASSERT_EQ(Physics().TouchingPairCount(), overlapping) << "step " << step;
    }
    // At least 151 of the 200 steps have to be compared, so that skipping can not quietly empty
    // the test.
    EXPECT_GT(compared, 150) << "too few steps clear of a borderline pair to tell";
}

// A runner's new box meets several moving colliders at once, in several
// cells: their contacts arrive in the order the colliders came into the
// world, wherever each one stands.
TEST_F(PhysicsTest, ContactsThatBeginTogetherArriveInTheOrderTheCollidersCameIn) {
    // The order of creation is mixed on purpose along z, so neither position nor cell order would
    // give the expected list.
    for (const float z : {30.f, 2.f, 16.f, 9.f}) {
        GameObject& npc = StaticBox("NPC at " + std::to_string(static_cast<int>(z)), {0, 0, z});
        npc.AddComponent<Rigidbody>().SetIsKinematic(true);
    }
    // Bystanders far off, enough that the grid is searched cell by cell.
    for (int i = 0; i < 40; ++i)
        StaticBox("Bystander", {100, 0, 3.f * static_cast<float>(i)})
            .AddComponent<Rigidbody>()
            .SetIsKinematic(true);
    // 40 long and centred on z -100, it ends at -80 and touches nothing in the first step. Moved
    // to z 16 it covers -4 to 36 and takes in all four at once.
    GameObject& sweeper = StaticBox("Sweeper", {0, 0, -100}, {1, 1, 40});
    sweeper.AddComponent<Rigidbody>().SetIsKinematic(true);
    ContactLog& sweeperLog = Log(sweeper);
    Step();
    sweeper.GetTransform().SetPosition({0, 0, 16});
    Step();
    EXPECT_EQ(sweeperLog.entries, (Entries{"collision:NPC at 30", "collision:NPC at 2",
                                           "collision:NPC at 16", "collision:NPC at 9"}));
}

// Sleeping colliders woken in any order are brought up to date in the order
// the colliders came in, as they would be were every one looked at; one that
// goes hands its place to the latest.
TEST_F(PhysicsTest, WokenCollidersKeepTheOrderTheyCameIn) {
    GameObject& runner = Runner("Runner", {0, 0, 0});
    ContactLog& runnerLog = Log(runner);
    std::vector<GameObject*> pads;
    // The number of pads so far sets the place, so A to D stand at z 0, 5, 10 and 15, clear of
    // each other and of the runner.
    for (const char* name : {"A", "B", "C", "D"})
        pads.push_back(&StaticBox(name, {50, 0, static_cast<float>(pads.size()) * 5}));
    Step();
    // B is swept at the end of the next frame and D, the latest, takes over its place, which makes
    // the order A, D, C. The pointer at index 1 must not be used after that.
    world().Destroy(*pads[1]);
    Step();
    ASSERT_EQ(Physics().AwakeColliderCount(), 1u);

    // Woken as C, A, D, an order that differs from the expected one, so contacts delivered in the
    // order of waking would fail the check.
    for (const int pad : {2, 0, 3})
        pads[static_cast<std::size_t>(pad)]->GetTransform().SetPosition({0, 0, 0.6f});
    Step();
    EXPECT_EQ(runnerLog.entries, (Entries{"collision:A", "collision:D", "collision:C"}));
}

TEST_F(PhysicsTest, QueriesFindMovingCollidersWhereverTheyStand) {
    // Gives a static box a kinematic body and hands the same object back, so it can wrap the
    // creation.
    const auto moving = [](GameObject& object) -> GameObject& {
        object.AddComponent<Rigidbody>().SetIsKinematic(true);
        return object;
    };
    GameObject& near = moving(StaticBox("Near", {0, 0, 30}));
    // Wider than many cells of the grid.
    GameObject& wall = moving(StaticBox("Wall", {0, 0, 60}, {200, 200, 1}));
    StaticBox("Far", {0, 0, 90});
    PhysicsWorld& physics = Physics();
    Engine::RaycastHit hit;
    // No step has run yet: the query itself has to bring the new colliders in. The near face is at
    // 30 - 0.5 = 29.5.
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "Near");
    EXPECT_NEAR(hit.distance, 29.5f, 1e-3f);

    near.GetTransform().SetPosition({50, 0, 30});
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "Wall");
    wall.GetComponent<BoxCollider>()->SetEnabled(false);
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "Far");

    // The sphere reaches z 29.6 and so just passes the box's near face at 29.5, at the x the box
    // was moved to.
    const auto found = physics.OverlapSphere({50, 0, 29}, 0.6f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], near.GetComponent<BoxCollider>());
    wall.GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_EQ(physics.OverlapSphere({-90, 90, 60}, 0.1f).size(), 1u) << "the wall's far corner";
}

// A moving collider's small moves stay inside its broadphase box and reach
// its collision object only when something reads it: a query between steps,
// or right after a move, meets it where it stands now.
TEST_F(PhysicsTest, QueriesMeetAMovingColliderWhereItsSmallMovesTookIt) {
    GameObject& box = StaticBox("Box", {0, 0, 30});
    box.AddComponent<Rigidbody>().SetIsKinematic(true);
    PhysicsWorld& physics = Physics();
    Engine::RaycastHit hit;
    Step();
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        box.GetTransform().SetPosition({0, 0, 30 + 0.01f * static_cast<float>(i)});
        // Only every second move is followed by a step, so the ray is tried both right after a
        // step and on a move no step has seen.
        if (i % 2 == 0)
            Step();
        ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
        // The tolerance is a hundredth of one move, so a hit on the position before it would fail.
        EXPECT_NEAR(hit.distance, 29.5f + 0.01f * static_cast<float>(i), 1e-4f);
    }
    // The box's face has gone from 29.5 to 29.55. The first sphere ends at 29.53, where the box
    // used to be, and the second begins at 29.55 and lies within the box.
    EXPECT_TRUE(physics.OverlapSphere({0, 0, 29.52f}, 0.01f).empty()) << "where its face was";
    EXPECT_EQ(physics.OverlapSphere({0, 0, 29.56f}, 0.01f).size(), 1u) << "where its face is";
}

TEST_F(PhysicsTest, DisabledCollidersAndInactiveObjectsTakeNoPart) {
    GameObject& pad = StaticBox("Pad", {0, 0, 0.5f}, Vec3::One(), true);
    GameObject& runner = Runner("Runner", {0, 0, 0});
    ContactLog& runnerLog = Log(runner);
    auto& padCollider = *pad.GetComponent<BoxCollider>();

    padCollider.SetEnabled(false);
    Step();
    EXPECT_TRUE(runnerLog.entries.empty());
    padCollider.SetEnabled(true);
    Step();
    EXPECT_EQ(runnerLog.entries, Entries{"trigger:Pad"});

    // Off and on again between two steps counts as a new entering.
    padCollider.SetEnabled(false);
    padCollider.SetEnabled(true);
    // The two switches cancel out, but the old contact was given up when the collider went off, so
    // the step reports it as new.
    Step();
    EXPECT_EQ(runnerLog.entries.size(), 2u);

    pad.SetActive(false);
    Step();
    // Only the runner is left: the pad's collider is itself enabled, but its object is inactive.
    EXPECT_EQ(Physics().ActiveColliderCount(), 1u);
    pad.SetActive(true);
    Step();
    EXPECT_EQ(runnerLog.entries.size(), 3u);

    // Queries see the change at once.
    padCollider.SetEnabled(false);
    // The sphere covers z 0.6 to 0.8, beyond the runner's reach of 0.4, so the pad is the only
    // thing it could find.
    EXPECT_TRUE(Physics().OverlapSphere({0, 0, 0.7f}, 0.1f).empty());
}

TEST_F(PhysicsTest, DestroyedCollidersLeaveTheWorldAtOnce) {
    GameObject& coin = StaticBox("Coin", {0, 0, 0.5f}, Vec3::One(), true);
    GameObject& runner = Runner("Runner", {0, 0, 0});
    ContactLog& runnerLog = Log(runner);

    // Destroyed earlier in the frame: the step that follows does not see it.
    world().Destroy(coin);
    Step();
    EXPECT_TRUE(runnerLog.entries.empty());
    EXPECT_EQ(Physics().ColliderCount(), 1u) << "swept at the end of that frame";
    EXPECT_TRUE(Physics().OverlapSphere({0, 0, 0.7f}, 0.1f).empty());

    // Destroyed after it fell asleep, on its own with its object kept or
    // with its object: the runner moving onto it in the same frame does not
    // hear of it either.
    GameObject& gate = StaticBox("Gate", {0, 0, 5}, Vec3::One(), true);
    GameObject& post = StaticBox("Post", {0, 0, 10}, Vec3::One(), true);
    // Lets gate and post fall asleep first, so the removals that follow act on sleeping colliders.
    Step();
    world().Destroy(*gate.GetComponent<BoxCollider>());
    runner.GetTransform().SetPosition({0, 0, 5});
    Step();
    EXPECT_TRUE(runnerLog.entries.empty());
    // The object outlives its collider: only the component was swept.
    EXPECT_TRUE(gate.GetComponent<BoxCollider>() == nullptr);
    world().Destroy(post);
    runner.GetTransform().SetPosition({0, 0, 10});
    Step();
    EXPECT_TRUE(runnerLog.entries.empty());
}

// Whichever side hears first takes the other side out of play; the other
// side then hears nothing, and nothing dangles.
TEST_F(PhysicsTest, AReceiverTakenOutByAnEarlierHandlerHearsNothing) {
    const std::function<void(Collider&)> takeOuts[] = {
        [](Collider& other) { other.SetEnabled(false); },
        [](Collider& other) { other.GetGameObject().SetActive(false); },
        [](Collider& other) { Engine::World::Get().Destroy(other.GetGameObject()); },
    };
    for (const auto& takeOut : takeOuts) {
        // A Ref turns empty once its object is gone, which the clean-up below tests. A plain
        // reference would dangle in the case where the handler destroys the other side.
        const Engine::Ref<GameObject> pad = &StaticBox("Pad", {0, 0, 0.5f}, Vec3::One(), true);
        const Engine::Ref<GameObject> runner = &Runner("Runner", {0, 0, 0});
        int heard = 0;
        // Both sides get the same handler, so the test does not depend on which one is told first.
        // A count of 2 would mean that the side taken out was still called.
        const auto hear = [&](Collider& other) {
            ++heard;
            takeOut(other);
        };
        Log(*pad).onTrigger = hear;
        Log(*runner).onTrigger = hear;
        Step();
        EXPECT_EQ(heard, 1);
        Physics().SyncTransforms();
        EXPECT_EQ(Physics().ActiveColliderCount(), 1u);
        if (pad)
            world().DestroyImmediate(*pad);
        if (runner)
            world().DestroyImmediate(*runner);
    }
    Step();
    EXPECT_EQ(Physics().ColliderCount(), 0u);
}

// One row of the shape table: a static shape, where it stands, and whether the runner at the
// origin touches it.
struct ShapeCase {
    const char* name;
    Collider::ShapeType shape;
    Vec3 position;  // of the static shape; the runner's capsule stands at the origin
    bool touches;
};

class ShapePairTest : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapePairTest, TouchesExactlyWhenTheShapesOverlap) {
    const ShapeCase& c = GetParam();
    GameObject& target = Object("Target", c.position);
    switch (c.shape) {
        case Collider::ShapeType::Box:
            target.AddComponent<BoxCollider>().SetSize({1, 1, 1});
            break;
        case Collider::ShapeType::Sphere:
            target.AddComponent<SphereCollider>().SetRadius(0.5f);
            break;
        case Collider::ShapeType::Capsule: {
            auto& lying = target.AddComponent<CapsuleCollider>();
            // Lying along x, 4 long with the ends included, it reaches 2 to either side. Its inner
            // axis reaches 1.5, since each end takes 0.5 for the curve.
            lying.SetDirection(CapsuleCollider::Axis::X);
            lying.SetRadius(0.5f);
            lying.SetHeight(4);
            break;
        }
    }
    // Capsule of radius 0.4 from y -0.9 to 0.9.
    GameObject& runner = Runner("Runner", {0, 0, 0});
    Log(runner);
    Step();
    EXPECT_EQ(Log(runner).entries.size(), c.touches ? 1u : 0u) << c.name;
}

// The pairs lie close to either side of touching. A box at z 0.85 begins at 0.35, inside the
// radius of 0.4; at 0.95 it begins at 0.45. Beside the curve, the box's edge is 0.35 across and
// 0.35 up from the centre of the cap at y 0.5, about 0.495 away, so it stays clear although the
// bounds overlap. Sphere and capsule meet within 0.4 + 0.5 = 0.9. The lying capsule at x 2.45 has
// its inner axis begin at 0.95, just beyond that.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapePairTest,
    ::testing::Values(
        ShapeCase{"box ahead, overlapping", Collider::ShapeType::Box, {0, 0, 0.85f}, true},
        ShapeCase{"box ahead, a hair apart", Collider::ShapeType::Box, {0, 0, 0.95f}, false},
        ShapeCase{"box above the cap", Collider::ShapeType::Box, {0, 1.35f, 0}, true},
        ShapeCase{"box beside the cap's curve", Collider::ShapeType::Box, {0.85f, 1.35f, 0}, false},
        ShapeCase{"sphere ahead, overlapping", Collider::ShapeType::Sphere, {0, 0.5f, 0.85f}, true},
        ShapeCase{"sphere ahead, apart", Collider::ShapeType::Sphere, {0, 0.5f, 0.95f}, false},
        ShapeCase{"lying capsule across", Collider::ShapeType::Capsule, {1.5f, 0, 0.85f}, true},
        ShapeCase{
            "lying capsule past its end", Collider::ShapeType::Capsule, {2.45f, 0, 0}, false}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) {
        // gtest accepts only letters, digits and underscores in the name of a case, so "sphere
        // ahead, apart" becomes "sphere_ahead__apart". Two rows must not end up with the same
        // name.
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast matters because isalnum is undefined for negative values, and char may be
            // signed.
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return name;
    });

TEST_F(PhysicsTest, ScaleRotationAndCenterShapeTheCollider) {
    // A unit box scaled to 4 wide, turned 90 degrees: 4 deep along z.
    GameObject& box = StaticBox("Box", {0, 0, 2.3f});
    // Half of the 4 is 2, so the turned box begins at 2.3 - 2 = 0.3. Without the turn it would
    // begin at 1.8, and the runner would not reach it.
    box.GetTransform().SetLocalScale({4, 1, 1});
    box.GetTransform().SetEulerAngles({0, 90, 0});
    GameObject& runner = Runner("Runner", {0, 0, 0});
    Log(runner);
    Step();
    EXPECT_EQ(Log(runner).entries, Entries{"collision:Box"}) << "turned, its near face is at z 0.3";
    world().DestroyImmediate(box);

    GameObject& shifted = StaticBox("Shifted", {5, 0, 0});
    // The collider's centre comes to 5 - 4.5 = 0.5, so it fills x 0 to 1 while its object stays at
    // x 5.
    shifted.GetComponent<BoxCollider>()->SetCenter({-4.5f, 0, 0});
    Step();
    EXPECT_EQ(Log(runner).entries, (Entries{"collision:Box", "collision:Shifted"}));
}

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderOfTheGivenLayers) {
    StaticBox("Near", {0, 0, 5}).SetLayer(3);
    StaticBox("Far", {0, 0, 10});
    StaticBox("Gate", {0, 0, 2}, {2, 2, 0.2f}, true);
    PhysicsWorld& physics = Physics();
    Engine::RaycastHit hit;

    // The direction is 2 long, yet the distance comes out as 1.9, the gate's near face: it is
    // measured in world units, not in lengths of the direction. Triggers are hit unless the caller
    // turns them off.
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 2}, hit));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "Gate");
    EXPECT_NEAR(hit.distance, 1.9f, 1e-3f);

    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, PhysicsWorld::kAllLayers, false));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "Near");
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    // The normal faces back along the ray.
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);

    // The mask drops layer 3, so the ray passes through the nearer box and reaches the one behind.
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, ~(1u << 3), false));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "Far");

    // The first solid face is at 4.5, beyond the reach of 4; the gate at 1.9 does not count
    // because triggers are off.
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, 4, PhysicsWorld::kAllLayers, false))
        << "out of reach";
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 0}, hit)) << "no direction";
}

TEST_F(PhysicsTest, OverlapSphereListsWhatItOverlaps) {
    GameObject& a = StaticBox("A", {0, 0, 0});
    GameObject& b = StaticBox("B", {1.4f, 0, 0}, Vec3::One(), true);
    StaticBox("C", {5, 0, 0});
    PhysicsWorld& physics = Physics();
    // The sphere covers x 0.2 to 1.2; A ends at 0.5 and B begins at 0.9, so it overlaps both.
    const auto both = physics.OverlapSphere({0.7f, 0, 0}, 0.5f);
    EXPECT_EQ(both.size(), 2u);
    const auto solid = physics.OverlapSphere({0.7f, 0, 0}, 0.5f, PhysicsWorld::kAllLayers, false);
    ASSERT_EQ(solid.size(), 1u);
    EXPECT_EQ(solid[0], a.GetComponent<BoxCollider>());
    // Moved since the last step: the query sees where it is now.
    b.GetTransform().SetPosition({-1.4f, 0, 0});
    EXPECT_EQ(physics.OverlapSphere({0.7f, 0, 0}, 0.5f).size(), 1u);
}

// The bones are the colliders and bodies below the object with the Ragdoll. They are built first,
// so that adding the component finds them and switches them off. The hand has only a collider and
// no body of its own, and must follow the switch all the same.
TEST_F(PhysicsTest, TheRagdollSwitchTurnsTheBonesOnAndOff) {
    GameObject& npc = Runner("NPC1", {0, 0, 0});
    GameObject& body = GameObject::Create("Body", &npc.GetTransform());
    GameObject& arm = GameObject::Create("Arm", &body.GetTransform());
    auto& armCollider = arm.AddComponent<SphereCollider>();
    auto& armBody = arm.AddComponent<Rigidbody>();
    GameObject& hand = GameObject::Create("Hand", &arm.GetTransform());
    auto& handCollider = hand.AddComponent<SphereCollider>();
    auto& ragdoll = body.AddComponent<Engine::Ragdoll>();

    EXPECT_FALSE(ragdoll.IsRagdollEnabled());
    EXPECT_FALSE(armCollider.IsEnabled());
    EXPECT_FALSE(handCollider.IsEnabled());
    EXPECT_TRUE(armBody.IsKinematic());
    EXPECT_TRUE(npc.GetComponent<CapsuleCollider>()->IsEnabled()) << "the NPC's own collider stays";

    ragdoll.EnableRagdoll();
    EXPECT_TRUE(armCollider.IsEnabled());
    EXPECT_TRUE(handCollider.IsEnabled());
    // The bones' bodies change over together with the colliders: kinematic while the ragdoll is
    // off, free to move while it is on.
    EXPECT_FALSE(armBody.IsKinematic());
    ragdoll.DisableRagdoll();
    EXPECT_FALSE(handCollider.IsEnabled());
}

TEST_F(PhysicsTest, DocumentsGiveEveryComponentItsFields) {
    // The last object holds two special values: a ragdoll that starts switched on, and a capsule
    // direction that names no axis and must fall back to Y with a warning instead of failing the
    // load.
    const char* text = R"({"name": "Level", "objects": [
        {"name": "Wheel", "components": [
            {"type": "BoxCollider", "size": [2.2, 3, 0.6], "center": [0, 1, 0], "isTrigger": true}]},
        {"name": "Player", "components": [
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false, "velocity": [0, 0, 5]},
            {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "direction": "Z"},
            {"type": "SphereCollider", "radius": 0.25, "enabled": false}]},
        {"name": "Body", "components": [
            {"type": "Ragdoll", "ragdollEnabled": true},
            {"type": "CapsuleCollider", "direction": 7}]}]})";
    std::string error;
    Engine::Scene* scene = Engine::LoadSceneDocument(text, "Level.scene", &error);
    ASSERT_NE(scene, nullptr) << error;
    // Searches only the root objects, which is where the document puts all three. An unknown name
    // gives null, and the callers use the result unchecked.
    const auto find = [scene](const char* name) {
        for (GameObject* root : scene->RootObjects()) {
            if (root->Name() == name)
                return root;
        }
        // The cast gives both returns the same type, which a lambda without a declared return type
        // needs.
        return static_cast<GameObject*>(nullptr);
    };
    const auto* box = find("Wheel")->GetComponent<BoxCollider>();
    EXPECT_EQ(box->Size(), (Vec3{2.2f, 3, 0.6f}));
    EXPECT_EQ(box->Center(), (Vec3{0, 1, 0}));
    EXPECT_TRUE(box->IsTrigger());

    GameObject& player = *find("Player");
    const auto* body = player.GetComponent<Rigidbody>();
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(body->UseGravity());
    EXPECT_EQ(body->Velocity(), (Vec3{0, 0, 5}));
    const auto* capsule = player.GetComponent<CapsuleCollider>();
    EXPECT_FLOAT_EQ(capsule->Radius(), 0.4f);
    EXPECT_FLOAT_EQ(capsule->Height(), 1.8f);
    EXPECT_EQ(capsule->Direction(), CapsuleCollider::Axis::Z);
    EXPECT_FALSE(player.GetComponent<SphereCollider>()->IsEnabled());

    GameObject& ragdollBody = *find("Body");
    EXPECT_TRUE(ragdollBody.GetComponent<Engine::Ragdoll>()->IsRagdollEnabled());
    EXPECT_EQ(ragdollBody.GetComponent<CapsuleCollider>()->Direction(), CapsuleCollider::Axis::Y);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Unknown capsule direction '7'"));
}

TEST_F(PhysicsTest, NegativeDimensionsAreRefusedWithAWarning) {
    GameObject& object = Object("Odd", {0, 0, 0});
    auto& sphere = object.AddComponent<SphereCollider>();
    sphere.SetRadius(-2);
    // The negative value is replaced by 0, not ignored: the radius does not keep its default.
    EXPECT_EQ(sphere.Radius(), 0.f);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "radius can not be negative"));
    Step();  // a degenerate shape is still a valid one
}

}  // namespace
