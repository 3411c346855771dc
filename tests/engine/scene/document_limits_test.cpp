#include "support/TestWorld.h"

#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One object nested `depth` levels deep.
std::string NestedObjects(int depth) {
    std::string text = R"({"name": "Deep", "objects": [)";
    for (int level = 0; level < depth; ++level)
        text += R"({"children": [)";
    for (int level = 0; level < depth; ++level)
        text += "]}";
    return text + "]}";
}

int DepthOf(const Engine::Transform& root) {
    int depth = 1;
    for (const Engine::Transform* t = &root; t->ChildCount() > 0; t = t->GetChild(0))
        ++depth;
    return depth;
}

class DocumentLimitsTest : public ::Test::WorldFixture {};

// Fuzzed scenes of 20,000 nested objects, or of a field nested 100,000 arrays
// deep, ran the stack out while they were built or logged.
TEST_F(DocumentLimitsTest, DocumentsNestedTooDeepAreRefused) {
    std::string error;
    EXPECT_EQ(Engine::LoadSceneDocument(NestedObjects(20000), "Deep.scene", &error), nullptr);
    EXPECT_NE(error.find("deeper than 512 levels"), std::string::npos) << error;

    const std::string deepField = R"({"objects": [{"components": [{"type": "BoxCollider",
        "size": )" + std::string(100000, '[') +
                                  std::string(100000, ']') + "}]}]}";
    EXPECT_EQ(Engine::Document::Parse(deepField), nullptr);

    // Brackets inside texts are no nesting; 200 objects deep is within bounds.
    const std::string bracketName =
        R"({"objects": [{"name": ")" + std::string(600, '[') + R"("}]})";
    EXPECT_NE(Engine::Document::Parse(bracketName), nullptr);
    Engine::Scene* scene = Engine::LoadSceneDocument(NestedObjects(200), "Deep.scene", &error);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(DepthOf(scene->RootObjects().at(0)->GetTransform()), 200);
    RunFrames(1);
    world().Scenes().UnloadSceneImmediate(*scene);
}

// Children count as objects: two roots holding half a million children each
// are past the bound, and nothing of the scene is built.
TEST_F(DocumentLimitsTest, DocumentsOfMoreObjectsThanTheBoundAreRefused) {
    std::string half = R"({"children": [{})";
    for (std::size_t i = 1; i < Engine::Document::kMaxObjects / 2; ++i)
        half += ",{}";
    half += "]}";
    const std::string text = R"({"name": "Crowd", "objects": [)" + half + "," + half + "]}";
    const std::size_t scenes = world().Scenes().LoadedScenes().size();
    std::string error;
    EXPECT_EQ(Engine::LoadSceneDocument(text, "Crowd.scene", &error), nullptr);
    EXPECT_NE(error.find("more than 1000000 objects"), std::string::npos) << error;
    EXPECT_EQ(world().Scenes().LoadedScenes().size(), scenes);
}

// A layer of 1e10 was converted to an int with undefined behaviour.
TEST_F(DocumentLimitsTest, NumbersOutOfRangeKeepTheFallback) {
    const auto document = Engine::Document::Parse(
        R"({"layer": 1e10, "neg": -3000000000, "cut": -2.7, "max": 2147483647,
            "huge": [1e39, 0, 0], "big": [3e38, -3e38, 1e-50], "tiny": 1e-50})");
    ASSERT_NE(document, nullptr);
    const Engine::DocumentNode root = document->Root();
    EXPECT_EQ(root.GetInt("layer", 7), 7);
    EXPECT_EQ(root.GetInt("neg", 7), 7);
    EXPECT_EQ(root.GetInt("cut", 7), -2);
    EXPECT_EQ(root.GetInt("max"), 2147483647);
    EXPECT_EQ(root.GetVec3("huge", Engine::Vec3(1, 2, 3)), Engine::Vec3(1, 2, 3));
    EXPECT_EQ(root.GetVec3("big"), Engine::Vec3(3e38f, -3e38f, 0));
    EXPECT_EQ(root.GetFloat("tiny", 5), 0);
    EXPECT_EQ(root["huge"].At(0).AsFloat(5), 5);
}

}  // namespace
