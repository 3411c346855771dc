/*
 * Drives scene objects through whole frames and checks which behaviour hooks run, in what order
 * and in which frame. Recorders append "label:hook" strings to a journal shared with the test
 * body, which steps the world and then compares the journal with an exact list. A typical test
 * builds objects, attaches recorders, clears what the setup journaled, runs a frame and reads the
 * result. Destroy takes effect at the end of a frame, so handles rather than plain references are
 * used to ask whether an object is still there. The last tests cover lookups by path, name, tag
 * and type, and an object that is kept while its scene unloads.
 */
#include "support/TestWorld.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::GameObject;

// Records every hook it sees, tagged with its own label.
class Recorder : public Engine::Behaviour {
public:
    // Null until the test assigns it. Recorders of one test share a single journal, so it also
    // shows the order between them.
    std::shared_ptr<std::vector<std::string>> journal;
    std::string label;
    // A hook that fires before the journal is assigned is dropped here; without the check, adding
    // a recorder to an active object would dereference null.
    void Note(const char* hook) const {
        if (journal)
            journal->push_back(label + ":" + hook);
    }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnPhysicsStep() override { Note("physics"); }
    void OnFrameUpdate() override { Note("update"); }
    void OnAfterFrame() override { Note("after"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
};

using Journal = std::shared_ptr<std::vector<std::string>>;

// The creation hooks run inside AddComponent, before the journal is set, so
// only an inactive object's recorder sees them.
Recorder& AddRecorder(GameObject& o, const Journal& journal, std::string label) {
    auto& r = o.AddComponent<Recorder>();
    r.journal = journal;
    r.label = std::move(label);
    return r;
}

class LifecycleTest : public Test::WorldFixture {};

TEST_F(LifecycleTest, FrameOrderRunsPhysicsThenUpdateThenAfterFrame) {
    Journal journal = std::make_shared<std::vector<std::string>>();
    GameObject& o = GameObject::Create("A");
    AddRecorder(o, journal, "a");
    // One frame is enough for both the start and the three step hooks, because the object was
    // added before the frame began.
    world().RunFrame(0.02f);
    EXPECT_EQ(*journal, (std::vector<std::string>{"a:start", "a:physics", "a:update", "a:after"}));
}

TEST_F(LifecycleTest, InactiveObjectsRunNoHooksUntilActivated) {
    Journal journal = std::make_shared<std::vector<std::string>>();
    GameObject& parent = GameObject::Create("Parent");
    GameObject& child = GameObject::Create("Child", &parent.GetTransform());
    // The parent goes inactive before the recorder is added, which holds the create hook back
    // until the journal and label are set. The child's own active flag is never touched.
    parent.SetActive(false);
    AddRecorder(child, journal, "c");
    RunFrames(2);
    EXPECT_TRUE(journal->empty());
    EXPECT_FALSE(child.ActiveInHierarchy());

    // Create and enable run inside SetActive itself: no frame passes before the check. For the
    // same reason no start is journaled.
    parent.SetActive(true);
    EXPECT_EQ(*journal, (std::vector<std::string>{"c:create", "c:enable"}));
    parent.SetActive(false);
    EXPECT_EQ(journal->back(), "c:disable");
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesReadNone) {
    Journal journal = std::make_shared<std::vector<std::string>>();
    GameObject& o = GameObject::Create("Doomed");
    GameObject& child = GameObject::Create("Child", &o.GetTransform());
    // A handle can be tested after its object is gone, while the plain references o and child must
    // not be used once the frame has ended.
    Engine::Ref<GameObject> handle(&o);
    Engine::Ref<GameObject> childHandle(&child);
    AddRecorder(child, journal, "c");
    RunFrames(1);
    // Drops the start and step hooks of the first frame, so that only what the destroy causes is
    // compared.
    journal->clear();

    // Only the parent is destroyed, yet the recorder sits on the child, so the journal also proves
    // that the destroy reaches down the hierarchy. No step hook appears in it: the doomed
    // behaviour sits out the frame that removes it.
    world().Destroy(o);
    EXPECT_TRUE(handle) << "still there until the frame ends";
    RunFrames(1);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(childHandle);
    EXPECT_EQ(*journal, (std::vector<std::string>{"c:disable", "c:destroy"}));
}

TEST_F(LifecycleTest, BehaviourAddedDuringUpdateStartsNextFrame) {
    Journal journal = std::make_shared<std::vector<std::string>>();
    struct Spawner : Engine::Behaviour {
        Journal journal;
        bool spawned = false;
        void OnFrameUpdate() override {
            // The update hook runs every frame; without this guard the second frame would add
            // another recorder.
            if (spawned)
                return;
            spawned = true;
            // The spawner's object is active, so create and enable run inside this call, before
            // the journal is set. An empty journal after the first frame therefore means that
            // neither start nor the after-frame hook ran in it.
            auto& r = GetGameObject().AddComponent<Recorder>();
            r.journal = journal;
            r.label = "late";
        }
    };
    GameObject& o = GameObject::Create("Spawner");
    o.AddComponent<Spawner>().journal = journal;
    RunFrames(1);
    EXPECT_TRUE(journal->empty());
    RunFrames(1);
    ASSERT_FALSE(journal->empty());
    EXPECT_EQ(journal->front(), "late:start");
}

// The world calls a step hook only on types that override it; an override
// it cannot see from outside (private, or made in a class between) still
// counts, and a type added without its static type is called in every hook.
struct KeepsTally : Engine::Behaviour {
    // Kept in the common base so that the test can read the count of any of these types through
    // one pointer type.
    int calls = 0;
};
struct AfterFrameOnly : KeepsTally {
    void OnAfterFrame() override { ++calls; }
};
class PrivateUpdate : public KeepsTally {
    void OnFrameUpdate() override { ++calls; }
};
struct StepsPhysics : KeepsTally {
    void OnPhysicsStep() override { ++calls; }
};
// Declares no hook of its own; the override it must be called for comes from the class between it
// and the tally.
struct InheritsPhysics : StepsPhysics {};

TEST_F(LifecycleTest, EveryOverriddenStepHookRuns) {
    GameObject& o = GameObject::Create("Hooks");
    std::vector<KeepsTally*> tallies{&o.AddComponent<AfterFrameOnly>(),
                                     &o.AddComponent<PrivateUpdate>(),
                                     &o.AddComponent<InheritsPhysics>()};
    // Goes in through a unique_ptr, the way that hides the static type from the world. The
    // downcast is valid because the object just made is a PrivateUpdate.
    tallies.push_back(
        static_cast<KeepsTally*>(&o.AddComponentOwned(std::make_unique<PrivateUpdate>())));
    world().RunFrame(0.02f);
    world().RunFrame(0.02f);
    // Each type overrides one step hook, so two frames must give exactly 2. A skipped type would
    // show 0, and one called twice per frame would show 4.
    for (std::size_t i = 0; i < tallies.size(); ++i)
        EXPECT_EQ(tallies[i]->calls, 2) << "behaviour " << i;
}

// What a hook does to the behaviours after it in the same walk counts at
// once: one destroyed or disabled runs no more hooks, and one it enables
// (never started) starts at the next start of the frame, before its hooks.
TEST_F(LifecycleTest, AHookChangesTheBehavioursStillToComeInItsWalk) {
    // The three pointers must be set before the first frame, since the physics hook uses them
    // unchecked. The test runs only one frame, because a second would use toDestroy after its
    // behaviour is gone.
    struct Meddler : Recorder {
        Recorder* toDestroy = nullptr;
        Recorder* toDisable = nullptr;
        Recorder* toEnable = nullptr;
        void OnPhysicsStep() override {
            // Called first so that "m:physics" is journaled ahead of the disable and enable hooks
            // that the calls below set off at once.
            Recorder::OnPhysicsStep();
            Engine::World::Get().Destroy(*toDestroy);
            toDisable->SetEnabled(false);
            toEnable->SetEnabled(true);
        }
    };
    Journal journal = std::make_shared<std::vector<std::string>>();
    GameObject& o = GameObject::Create("Walk");
    // Added before the other three, so its physics hook runs while they are still to come in the
    // same walk.
    auto& meddler = o.AddComponent<Meddler>();
    meddler.journal = journal;
    meddler.label = "m";
    meddler.toDestroy = &AddRecorder(o, journal, "destroyed");
    meddler.toDisable = &AddRecorder(o, journal, "disabled");
    meddler.toEnable = &AddRecorder(o, journal, "enabled");
    // Switched off before any frame has run, so it has never started when the meddler enables it.
    meddler.toEnable->SetEnabled(false);
    journal->clear();

    world().RunFrame(0.02f);
    // No target journals a physics hook: one is destroyed, one disabled, and the enabled one has
    // not started yet. That one starts between physics and update and then joins both later walks.
    // The destroyed one gets its disable and destroy only after the last after-frame hook.
    EXPECT_EQ(*journal,
              (std::vector<std::string>{"m:start", "destroyed:start", "disabled:start", "m:physics",
                                        "disabled:disable", "enabled:enable", "enabled:start",
                                        "m:update", "enabled:update", "m:after", "enabled:after",
                                        "destroyed:disable", "destroyed:destroy"}));
}

// A start that wakes a behaviour the start walk has passed already: the
// woken one starts at the frame's next start, not a frame late.
TEST_F(LifecycleTest, ABehaviourWokenByAnotherStartStartsAtTheNextStartWalk) {
    struct Waker : Recorder {
        Recorder* sleeper = nullptr;
        void OnStart() override {
            Recorder::OnStart();
            // The sleeper's enable hook runs inside this call, so "s:enable" follows "w:start"
            // directly.
            sleeper->SetEnabled(true);
        }
    };
    Journal journal = std::make_shared<std::vector<std::string>>();
    GameObject& o = GameObject::Create("Starts");
    // Added before the waker, so the start walk has gone past its place by the time the waker's
    // start runs.
    Recorder& sleeper = AddRecorder(o, journal, "s");
    sleeper.SetEnabled(false);
    auto& waker = o.AddComponent<Waker>();
    waker.journal = journal;
    waker.label = "w";
    waker.sleeper = &sleeper;
    journal->clear();

    world().RunFrame(0.02f);
    // The sleeper misses physics because it has not started, then starts ahead of the update walk.
    // From there it comes before the waker again, as it was registered first.
    EXPECT_EQ(*journal, (std::vector<std::string>{"w:start", "s:enable", "w:physics", "s:start",
                                                  "s:update", "w:update", "s:after", "w:after"}));
}

// Destroyed behaviours leave the world's list at the end of the frame and
// the others move up; a later destroy must take the right one out.
TEST_F(LifecycleTest, DestroysKeepTheOtherBehavioursRunning) {
    Journal journal = std::make_shared<std::vector<std::string>>();
    // The pointers at 0, 2 and 3 dangle once their destroys have taken effect, and are not used
    // after that.
    std::vector<Recorder*> recorders;
    for (const char* label : {"a", "b", "c", "d", "e"})
        recorders.push_back(&AddRecorder(GameObject::Create(label), journal, label));
    world().RunFrame(0.02f);
    // Removes only the behaviour of "a" and leaves its object, while the next line removes the
    // whole object of "c". Both ways must take the behaviour out of the list.
    world().Destroy(*recorders[0]);
    world().Destroy(recorders[2]->GetGameObject());
    world().RunFrame(0.02f);
    // The list is now b, d, e, so "d" has moved from index 3 to index 1. Removing by its old index
    // would miss it or take out another behaviour, and the last frame would not show exactly b and
    // e.
    world().Destroy(*recorders[3]);
    world().RunFrame(0.02f);
    journal->clear();
    world().RunFrame(0.02f);
    EXPECT_EQ(*journal, (std::vector<std::string>{"b:physics", "e:physics", "b:update", "e:update",
                                                  "b:after", "e:after"}));
}

// Each walk reads only the behaviours whose types override its hook. Types
// of one hook each, interleaved with types of every hook and with destroys
// on both sides of them, must still run in registration order, each in its
// own hooks only, after the list has been compacted more than once.
struct NoteTaker : Engine::Behaviour {
    Journal journal;
    std::string label;
    // Does not check the journal, so it must be set before the first frame. That is early enough
    // because these types override only step hooks, and nothing calls Note inside AddComponent.
    void Note(const char* hook) const { journal->push_back(label + ":" + hook); }
};
struct NotesPhysics : NoteTaker {
    void OnPhysicsStep() override { Note("physics"); }
};
struct NotesAfterFrame : NoteTaker {
    void OnAfterFrame() override { Note("after"); }
};
struct NotesEveryHook : NoteTaker {
    void OnPhysicsStep() override { Note("physics"); }
    void OnFrameUpdate() override { Note("update"); }
    void OnAfterFrame() override { Note("after"); }
};
struct NotesNoStepHook : Engine::Behaviour {};

TEST_F(LifecycleTest, EachHookRunsItsOwnBehavioursInOrderAcrossDestroys) {
    Journal journal = std::make_shared<std::vector<std::string>>();
    std::vector<Engine::Behaviour*> made;
    // The parameter is generic because journal and label belong to NoteTaker, while the list
    // stores plain Behaviour pointers. Each addition takes the next index in made, which the
    // destroys below rely on.
    const auto add = [&](auto* behaviour, const char* label) {
        behaviour->journal = journal;
        behaviour->label = label;
        made.push_back(behaviour);
    };
    GameObject& o = GameObject::Create("Mixed");
    add(&o.AddComponent<NotesPhysics>(), "p1");
    // Has no journal or label to fill, so it skips the lambda, but it is still pushed to keep the
    // indices in step with registration.
    made.push_back(&o.AddComponent<NotesNoStepHook>());
    add(&o.AddComponent<NotesEveryHook>(), "all1");
    add(&o.AddComponent<NotesAfterFrame>(), "a1");
    add(&o.AddComponent<NotesPhysics>(), "p2");
    made.push_back(&o.AddComponent<NotesNoStepHook>());
    add(&o.AddComponent<NotesAfterFrame>(), "a2");
    add(&o.AddComponent<NotesEveryHook>(), "all2");
    world().RunFrame(0.02f);
    // Takes out the first two, one with a physics hook and one with no step hook, so every
    // remaining behaviour moves up by two.
    world().Destroy(*made[0]);  // p1
    world().Destroy(*made[1]);
    world().RunFrame(0.02f);
    // Index 6 in made, but fifth in the world's list by now, with behaviours left on both sides of
    // it.
    world().Destroy(*made[6]);  // a2
    world().RunFrame(0.02f);
    // Added after the compactions, these two must come last in their own walks: p3 in physics and
    // a3 after the frame.
    add(&o.AddComponent<NotesAfterFrame>(), "a3");
    add(&o.AddComponent<NotesPhysics>(), "p3");
    world().RunFrame(0.02f);
    journal->clear();

    world().RunFrame(0.02f);
    // The survivors in registration order are all1, a1, p2, one without step hooks, all2, a3 and
    // p3. Each walk is that order filtered by hook, so physics gives all1, p2, all2, p3.
    EXPECT_EQ(*journal,
              (std::vector<std::string>{"all1:physics", "p2:physics", "all2:physics", "p3:physics",
                                        "all1:update", "all2:update", "all1:after", "a1:after",
                                        "all2:after", "a3:after"}));
}

TEST_F(LifecycleTest, FindsByPathNameTagAndType) {
    GameObject& root = GameObject::Create("Obstacle");
    GameObject& group = GameObject::Create("Gearwheel", &root.GetTransform());
    GameObject& gear = GameObject::Create("Gear01", &group.GetTransform());
    GameObject::Create("Wheel", &gear.GetTransform()).SetTag("Wheel");
    Journal journal = std::make_shared<std::vector<std::string>>();
    AddRecorder(gear, journal, "g");

    EXPECT_EQ(root.GetTransform().Find("Gearwheel/Gear01"), &gear.GetTransform());
    // Find takes a path that starts at a direct child. "Gear01" is a grandchild of the root, so
    // its bare name finds nothing.
    EXPECT_EQ(root.GetTransform().Find("Gear01"), nullptr);
    // The tag proves that the whole name was matched: "Gearwheel" is met on the way down and ends
    // in "wheel", but carries no such tag.
    EXPECT_EQ(root.GetTransform().FindDescendant("Wheel")->GetGameObject().Tag(), "Wheel");
    EXPECT_EQ(world().Scenes().FindObjectByName("Gear01"), &gear);
    // The world search also takes a path, which begins at the root object's own name.
    EXPECT_EQ(world().Scenes().FindObjectByName("Obstacle/Gearwheel/Gear01"), &gear);
    EXPECT_NE(world().Scenes().FindObjectWithTag("Wheel"), nullptr);
    EXPECT_EQ(world().Scenes().FindObjectOfType<Recorder>(), gear.GetComponent<Recorder>());
    EXPECT_EQ(gear.GetTransform()
                  .FindDescendant("Wheel")
                  ->GetGameObject()
                  .GetComponentInParent<Recorder>(),
              gear.GetComponent<Recorder>());

    // Only the group is switched off; the gear keeps its own flag and is inactive through its
    // parent.
    group.SetActive(false);
    EXPECT_EQ(world().Scenes().FindObjectByName("Gear01"), nullptr)
        << "name search skips inactive objects";
    EXPECT_NE(root.GetTransform().FindDescendant("Gear01"), nullptr)
        << "descendant search does not";
}

TEST_F(LifecycleTest, KeptObjectsSurviveTheirSceneUnload) {
    Engine::Scene& level = world().Scenes().CreateScene("Level1", "Assets/Level1.scene");
    GameObject& kept = GameObject::CreateInScene("Manager", level);
    GameObject& goes = GameObject::CreateInScene("Prop", level);
    Engine::Ref<GameObject> keptRef(&kept);
    Engine::Ref<GameObject> goesRef(&goes);
    // Must come before the unload, which takes whatever still belongs to the scene.
    world().Scenes().KeepAcrossLoads(kept);
    bool unloaded = false;
    world().Scenes().UnloadScene(level, [&] { unloaded = true; });
    // The scene stops counting as loaded at once, before a frame has run. The callback and the
    // handles are checked only after the next frame.
    EXPECT_FALSE(world().Scenes().IsLoaded("Assets/Level1.scene"));
    RunFrames(1);
    EXPECT_TRUE(unloaded);
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(goesRef);
}

}  // namespace
