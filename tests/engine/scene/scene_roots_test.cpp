#include "support/TestWorld.h"

#include "engine/core/Object.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using Engine::GameObject;

// Counts the destroy hooks of every object of a test.
class DestroyCounter : public Engine::Behaviour {
public:
    int* destroyed = nullptr;
    void OnDestroy() override { ++*destroyed; }
};

std::vector<std::string> RootNames(const Engine::Scene& scene) {
    std::vector<std::string> names;
    for (const GameObject* root : scene.RootObjects())
        names.push_back(root->Name());
    return names;
}

// A scene document of `count` top-level objects, each with a particle burst.
std::string FlatScene(std::size_t count) {
    std::string text = R"({"name": "Many", "objects": [)";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ",";
        text += R"({"name": "O)" + std::to_string(i) +
                R"(", "components": [{"type": "ParticleBurst", "count": 2}]})";
    }
    return text + "]}";
}

class SceneRootsTest : public ::Test::WorldFixture {
protected:
    Engine::Scene& MakeScene(int roots) {
        Engine::Scene& scene = world().Scenes().CreateScene("Roots", "Assets/Roots.scene");
        for (int i = 0; i < roots; ++i) {
            GameObject& o = GameObject::CreateInScene("R" + std::to_string(i), scene);
            o.AddComponent<DestroyCounter>().destroyed = &destroyed;
            objects.emplace_back(&o);
        }
        return scene;
    }

    int destroyed = 0;
    std::vector<Engine::Ref<GameObject>> objects;
};

// A root taken out of the middle, or most of them, leaves the rest in their
// order with indices that match it, whether a gap is still open or closed.
TEST_F(SceneRootsTest, RootsKeepTheirOrderAsOthersLeave) {
    struct Case {
        const char* what;
        std::vector<int> destroyed;  // indices of the six roots R0..R5
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {"the last", {5}, {"R0", "R1", "R2", "R3", "R4"}},
        {"the first", {0}, {"R1", "R2", "R3", "R4", "R5"}},
        {"one in the middle", {2}, {"R0", "R1", "R3", "R4", "R5"}},
        {"more than half", {0, 1, 3, 4}, {"R2", "R5"}},
        {"the tail behind a gap", {2, 4, 5}, {"R0", "R1", "R3"}},
        {"all", {0, 1, 2, 3, 4, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Scene& scene = MakeScene(6);
        for (const int i : c.destroyed)
            world().Destroy(*objects[i]);
        RunFrames(1);
        EXPECT_EQ(RootNames(scene), c.left);
        ASSERT_EQ(scene.RootCount(), c.left.size());
        const std::vector<GameObject*> roots = scene.RootObjects();
        for (std::size_t i = 0; i < roots.size(); ++i)
            EXPECT_EQ(roots[i]->GetTransform().SiblingIndex(), i) << roots[i]->Name();

        // A new root comes last, and finds meet the roots in that order.
        GameObject& added = GameObject::CreateInScene("Added", scene);
        EXPECT_EQ(added.GetTransform().SiblingIndex(), c.left.size());
        const std::vector<DestroyCounter*> found =
            world().Scenes().FindObjectsOfType<DestroyCounter>();
        ASSERT_EQ(found.size(), c.left.size());
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i]->GetGameObject().Name(), c.left[i]);

        world().Scenes().UnloadSceneImmediate(scene);
        objects.clear();
    }
}

// Moving a root below another object and back, and into the kept scene, takes
// it out of its scene's roots and puts it back at the end.
TEST_F(SceneRootsTest, RootsMovedAwayAndBackGoLast) {
    Engine::Scene& scene = MakeScene(4);
    GameObject& r1 = *objects[1];
    r1.GetTransform().SetParent(&objects[3]->GetTransform());
    EXPECT_EQ(RootNames(scene), (std::vector<std::string>{"R0", "R2", "R3"}));
    EXPECT_EQ(r1.GetTransform().SiblingIndex(), 0u) << "now the only child of R3";
    r1.GetTransform().SetParent(nullptr);
    EXPECT_EQ(RootNames(scene), (std::vector<std::string>{"R0", "R2", "R3", "R1"}));
    EXPECT_EQ(r1.GetTransform().SiblingIndex(), 3u);

    world().Scenes().KeepAcrossLoads(*objects[0]);
    EXPECT_EQ(RootNames(scene), (std::vector<std::string>{"R2", "R3", "R1"}));
    world().Scenes().UnloadScene(scene);
    RunFrames(1);
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(objects[0]) << "the kept root stays";
}

// Unloading used to search the root list once per root; a scene this size
// took seconds. Whichever way it goes, every object and component goes with
// it, each destroy hook runs once and every handle reads none.
TEST_F(SceneRootsTest, SceneOfManyRootsUnloadsCompletely) {
    constexpr int kRoots = 20000;
    const std::size_t liveBefore = Engine::ObjectStore::LiveCount();
    const std::size_t indexedBefore = world().AttachedComponents().Count();
    for (const bool deferred : {true, false}) {
        SCOPED_TRACE(deferred ? "deferred unload" : "immediate unload");
        destroyed = 0;
        objects.clear();
        Engine::Scene& scene = MakeScene(kRoots);
        RunFrames(1);
        // Some roots were already on their way out in the unload's frame.
        for (int i = 0; i < kRoots; i += 7)
            world().Destroy(*objects[i]);
        if (deferred) {
            world().Scenes().UnloadScene(scene);
            RunFrames(1);
        } else {
            RunFrames(1);
            world().Scenes().UnloadSceneImmediate(scene);
        }
        EXPECT_EQ(destroyed, kRoots);
        EXPECT_EQ(world().Scenes().FindSceneByName("Roots"), nullptr);
        EXPECT_EQ(Engine::ObjectStore::LiveCount(), liveBefore);
        EXPECT_EQ(world().AttachedComponents().Count(), indexedBefore);
        EXPECT_EQ(world().BehaviourCount(), 0u);
        std::size_t alive = 0;
        for (const auto& handle : objects)
            alive += handle ? 1 : 0;
        EXPECT_EQ(alive, 0u);
    }
}

TEST_F(SceneRootsTest, LoadedSceneOfManyRootsUnloadsCompletely) {
    constexpr std::size_t kRoots = 20000;
    const std::size_t liveBefore = Engine::ObjectStore::LiveCount();
    std::string error;
    Engine::Scene* scene = Engine::LoadSceneDocument(FlatScene(kRoots), "Many.scene", &error);
    ASSERT_NE(scene, nullptr) << error;
    EXPECT_EQ(scene->RootCount(), kRoots);
    EXPECT_EQ(world().BehaviourCount(), kRoots);
    RunFrames(1);
    world().Scenes().UnloadScene(*scene);
    RunFrames(1);
    EXPECT_EQ(world().Scenes().FindSceneByName("Many"), nullptr);
    EXPECT_EQ(world().BehaviourCount(), 0u);
    EXPECT_EQ(Engine::ObjectStore::LiveCount(), liveBefore);
}

}  // namespace
