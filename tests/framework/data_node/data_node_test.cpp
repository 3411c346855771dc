/*
 * Checks a tree of named nodes whose typed data is reached by slash-separated paths. The single
 * test builds a small tree, reads it by full and relative paths, then removes a branch, so its
 * later expectations depend on the earlier steps.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/data_node/DataNodeComponent.h"

#include <gtest/gtest.h>

namespace {

class DataNodeTest : public ::Test::WorldFixture {
protected:
    DataNodeTest() {
        nodes = &Engine::GameObject::Create("Nodes").AddComponent<Framework::DataNodeComponent>();
    }
    Framework::DataNodeComponent* nodes = nullptr;
};

TEST_F(DataNodeTest, PathsReachTypedDataAndRemovalTakesTheSubtree) {
    nodes->SetData("Player/Stats/Money", 120);
    nodes->SetData("Player/Name", std::string("Zed"));
    EXPECT_EQ(*nodes->GetData<int>("Player/Stats/Money"), 120);
    EXPECT_EQ(*nodes->GetData<int>("/Player//Stats/Money/"), 120) << "empty parts are ignored";
    // Data is held under its exact type: an int asked for as a float gives null, not a converted
    // value.
    EXPECT_EQ(nodes->GetData<float>("Player/Stats/Money"), nullptr);
    EXPECT_EQ(nodes->GetNode("Player/Missing"), nullptr);

    Framework::DataNode* stats = nodes->GetNode("Player/Stats");
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->FullName(), "Player/Stats");
    // With a node given, the path starts there instead of at the root.
    EXPECT_EQ(nodes->GetNode("Money", stats)->GetDataOr(0), 120);
    EXPECT_EQ(nodes->Root().GetChild(0)->Name(), "Player");

    EXPECT_TRUE(nodes->RemoveNode("Player/Stats"));
    EXPECT_EQ(nodes->GetNode("Player/Stats/Money"), nullptr);
    EXPECT_FALSE(nodes->RemoveNode(""));
    EXPECT_NE(nodes->GetNode(""), nullptr) << "the root stays";
    // A child name is one path part, so a name with a slash is refused.
    EXPECT_EQ(nodes->Root().GetOrAddChild("a/b"), nullptr);
}

}  // namespace
