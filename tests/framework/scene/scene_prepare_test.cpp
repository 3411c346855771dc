// A scene prepared ahead of its load (read now, parsed on a worker thread)
// must load exactly as one parsed at its load: the same objects from the
// same text, the text delivered at the load when it differs from the one
// prepared, and the same failure for a text that does not parse.

#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/SceneComponent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kScene = "Assets/Level.scene";

std::string SceneText(const std::string& objectName) {
    return R"({"name": "Level", "objects": [{"name": ")" + objectName +
           R"(", "children": [{"name": "Child"}]}]})";
}

class ScenePrepareTest : public ::Test::WorldFixture {
protected:
    ScenePrepareTest() {
        auto& go = Engine::GameObject::Create("Framework");
        go.AddComponent<Framework::ResourceComponent>().SetContentRoot(
            (dir.Path() / "content").string());
        scenes = &go.AddComponent<Framework::SceneComponent>();
    }

    void WriteScene(const std::string& text) {
        ::Test::WriteFile(dir.Path() / "content" / kScene, text);
    }

    // The names of the loaded scene's roots, or "not loaded".
    std::vector<std::string> LoadAndName() {
        scenes->LoadScene(kScene);
        RunFrames(2);
        const Engine::Scene* scene = world().Scenes().FindSceneByPath(kScene);
        if (scene == nullptr)
            return {"not loaded"};
        std::vector<std::string> names;
        for (const Engine::GameObject* root : scene->RootObjects())
            names.push_back(root->Name() + "/" +
                            root->GetTransform().GetChild(0)->GetGameObject().Name());
        return names;
    }

    ::Test::TempDir dir;
    Framework::SceneComponent* scenes = nullptr;
};

TEST_F(ScenePrepareTest, APreparedSceneLoadsWhatItsLoadIsHanded) {
    const struct {
        const char* what;
        std::string prepared;  // empty: nothing written before the preparation
        std::string loaded;
        std::vector<std::string> roots;
    } cases[] = {
        {"the text prepared", SceneText("Prepared"), SceneText("Prepared"), {"Prepared/Child"}},
        {"a text changed since", SceneText("Old"), SceneText("New"), {"New/Child"}},
        {"a text that does not parse", "{\"objects\": [", "{\"objects\": [", {"not loaded"}},
        {"a scene missing when prepared", "", SceneText("Late"), {"Late/Child"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.prepared.empty())
            WriteScene(c.prepared);
        scenes->PrepareScene(kScene);
        EXPECT_EQ(scenes->SceneIsPrepared(kScene), !c.prepared.empty());
        WriteScene(c.loaded);
        EXPECT_EQ(LoadAndName(), c.roots);
        EXPECT_FALSE(scenes->SceneIsPrepared(kScene)) << "a load takes the preparation";
        if (Engine::Scene* scene = world().Scenes().FindSceneByPath(kScene))
            world().Scenes().UnloadSceneImmediate(*scene);
        std::filesystem::remove(dir.Path() / "content" / kScene);
    }
    EXPECT_EQ(log.Count("Load scene failure"), 1u);
}

}  // namespace
