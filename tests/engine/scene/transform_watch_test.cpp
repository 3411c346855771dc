/*
 * Checks how many times a watcher of a transform is told about changes, and that watchers and
 * transforms can go away in either order. The table test builds a fresh parent and child for each
 * case, attaches a counter to the child, applies one change and compares the count. The other test
 * attaches several counters to one object, lets one go out of scope, moves another to a second
 * object and then destroys the first.
 */
#include "support/TestWorld.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Engine::GameObject;
using Engine::Transform;

class Counter final : public Transform::Watcher {
public:
    // Counts calls instead of setting a flag, so that a change told twice is caught as well as one
    // not told.
    void OnWatchedChange() override { ++told; }
    int told = 0;
};

class Plain final : public Engine::Behaviour {};

class TransformWatchTest : public Test::WorldFixture {};

// What a reader of the object took may no longer hold: each kind of change
// tells the watcher of the object it reaches, and nothing else does.
TEST_F(TransformWatchTest, EveryChangeAReaderCouldSeeTellsTheWatchersItReaches) {
    struct Case {
        const char* change;
        std::function<void(GameObject& parent, GameObject& child)> apply;
        int told;
    };
    const Case cases[] = {
        {"the child moved",
         [](GameObject&, GameObject& c) {
             c.GetTransform().Translate({1, 0, 0});
         },
         1},
        {"the parent moved",
         [](GameObject& p, GameObject&) {
             p.GetTransform().Translate({1, 0, 0});
         },
         1},
        {"the child put where it is",
         [](GameObject&, GameObject& c) {
             // The same position the loop below gives every child, so nothing changes and nobody
             // is told.
             c.GetTransform().SetLocalPosition({0, 0, 1});
         },
         0},
        {"moved twice, unread in between",
         [](GameObject&, GameObject& c) {
             c.GetTransform().SetLocalPosition({1, 0, 0});
             // Nothing has read the transform since the first move, so the watcher already knows
             // that what it took is out of date and is not told again.
             c.GetTransform().SetLocalPosition({2, 0, 0});
         },
         1},
        {"moved twice, read in between",
         [](GameObject&, GameObject& c) {
             c.GetTransform().SetLocalPosition({1, 0, 0});
             (void)c.GetTransform().Position();
             // The read above took a fresh value, which this move makes stale, so the watcher is
             // told a second time.
             c.GetTransform().SetLocalPosition({2, 0, 0});
         },
         2},
        {"a new parent",
         [](GameObject&, GameObject& c) { c.GetTransform().SetParent(nullptr, false); }, 1},
        {"a new layer", [](GameObject&, GameObject& c) { c.SetLayer(5); }, 1},
        {"its own layer again", [](GameObject&, GameObject& c) { c.SetLayer(0); }, 0},
        {"the parent deactivated", [](GameObject& p, GameObject&) { p.SetActive(false); }, 1},
        {"deactivated under an inactive parent",
         [](GameObject& p, GameObject& c) {
             p.SetActive(false);
             // The child is already inactive through its parent, so this changes nothing a reader
             // could see and the count stays at 1.
             c.SetActive(false);
         },
         1},
        {"destroyed with the parent",
         [](GameObject& p, GameObject&) { Engine::World::Get().Destroy(p); }, 1},
        {"a component destroyed",
         [](GameObject&, GameObject& c) { Engine::World::Get().Destroy(*c.GetComponent<Plain>()); },
         1},
        {"a sibling moved",
         [](GameObject& p, GameObject&) {
             // Neither the new sibling nor its move reaches the watched child.
             GameObject::Create("Sibling", &p.GetTransform()).GetTransform().Translate({1, 0, 0});
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        GameObject& parent = GameObject::Create("Parent");
        GameObject& child = GameObject::Create("Child", &parent.GetTransform());
        // The position and the component are set before the counter is attached, so the setup is
        // not counted.
        child.GetTransform().SetLocalPosition({0, 0, 1});
        child.AddComponent<Plain>();
        Counter counter;
        child.GetTransform().Watch(counter);
        c.apply(parent, child);
        EXPECT_EQ(counter.told, c.told);
        // Detached once the count has been checked, so the cleanup below no longer concerns it.
        counter.StopWatching();
        // In the case that destroys the parent this is a second destroy in the same frame. The
        // reference is still valid, because no frame has ended in between.
        world().Destroy(parent);
        RunFrames(1);
    }
}

TEST_F(TransformWatchTest, WatchersAndTransformsMayGoInEitherOrder) {
    GameObject& object = GameObject::Create("Object");
    Counter first;
    Counter second;
    object.GetTransform().Watch(first);
    object.GetTransform().Watch(second);
    {
        // Goes out of scope while still watching. The move that follows must tell the two that
        // remain and not touch this one.
        Counter gone;
        object.GetTransform().Watch(gone);
    }
    object.GetTransform().Translate({1, 0, 0});
    EXPECT_EQ(first.told, 1);
    EXPECT_EQ(second.told, 1) << "each watcher of a transform is told";

    // Watching another transform stops watching the first.
    GameObject& other = GameObject::Create("Other");
    other.GetTransform().Watch(second);
    object.GetTransform().Translate({1, 0, 0});
    // Still 1 from the earlier move: the counter now belongs to the other object.
    EXPECT_EQ(second.told, 1);

    world().Destroy(object);
    RunFrames(1);
    EXPECT_FALSE(first.IsWatching()) << "a transform that goes lets its watchers go";
    EXPECT_TRUE(second.IsWatching());
}

}  // namespace
