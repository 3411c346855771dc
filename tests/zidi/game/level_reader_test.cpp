/*
 * Loads level scenes from text, has the level reader attach behaviours to their objects, and
 * counts what each scene then carries. A small hand-written level serves the cases on missing
 * groups, an existing camera follower, two loaded levels, themes and bank doors, and the same
 * steps then run over shipped level files. A scene has to be loaded under a path before the reader
 * is given that path. The reader is one shared instance that holds on to the follower and the
 * theme list for the calls that come after the read.
 */
#include "support/TestWorld.h"

#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "zidi/game/CameraFollower.h"
#include "zidi/game/LevelReader.h"
#include "zidi/game/Register.h"
#include "zidi/npc/LevelObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every object of the scene carrying a T, by object name.
template <class T>
std::vector<std::string> Carriers(Engine::World& world, const std::string& scenePath) {
    std::vector<std::string> names;
    const Engine::Scene* scene = world.Scenes().FindSceneByPath(scenePath);
    // The list has to gather over all the roots. In the small level the tanks hang under the
    // fourth root, and the fifth, which has none, is searched after it without losing them.
    std::vector<T*> found;
    for (Engine::GameObject* root : scene->RootObjects())
        root->GetComponentsInChildren(found, true);
    names.reserve(found.size());
    for (const T* t : found)
        names.push_back(t->GetGameObject().Name());
    return names;
}

// Searches the whole world and not one scene, so it suits tests that have a single level loaded.
// The result is null when there is no such object, and callers assert on it before use.
Engine::Transform* FindIn(Engine::World& world, const std::string& path) {
    Engine::GameObject* object = world.Scenes().FindObjectByName(path);
    return object != nullptr ? &object->GetTransform() : nullptr;
}

// A level with gaps on purpose: the roadblock group has no children, there is no vehicle group at
// all, and the bank has one pair of doors. The four themes make 0 to 3 the indexes that select
// something.
constexpr const char* kSmallLevel = R"({"name": "Small", "objects": [
  {"name": "Rig", "tag": "CameraFollower", "children": [
    {"name": "CameraRoot", "children": [{"name": "CameraArm", "children": [
      {"name": "CameraPoint", "children": [{"name": "Main Camera", "tag": "MainCamera"}]}]}]}]},
  {"name": "ThemeList", "children": [{"name": "T0"}, {"name": "T1"}, {"name": "T2"}, {"name": "T3"}]},
  {"name": "END", "children": [{"name": "EndLine"}, {"name": "Arch"}]},
  {"name": "Obstacle", "children": [
    {"name": "Oiltank", "children": [{"name": "Tank1"}, {"name": "Tank2"}, {"name": "Tank3"}]},
    {"name": "Roadblock"}]},
  {"name": "Bank", "children": [{"name": "Front", "children": [
    {"name": "BankDoorL1"}, {"name": "BankDoorR1"}]}]}]})";

class LevelReaderTest : public ::Test::WorldFixture {
protected:
    LevelReaderTest() { ZIDI::RegisterLevelComponents(); }

    // Both steps use the same path, since that is how the reader finds the scene. A load error is
    // reported with its message, but it does not end the calling test.
    ZIDI::LevelReader& LoadAndRead(const char* text, const std::string& path) {
        std::string error;
        Engine::Scene* scene = Engine::LoadSceneDocument(text, path, &error);
        EXPECT_NE(scene, nullptr) << error;
        ZIDI::LevelReader& reader = ZIDI::LevelReader::Instance();
        reader.Read(path);
        return reader;
    }
};

TEST_F(LevelReaderTest, AttachesByNameAndLeavesMissingGroupsAlone) {
    ZIDI::LevelReader& reader = LoadAndRead(kSmallLevel, "Small.scene");
    EXPECT_EQ(Carriers<ZIDI::SceneOiltank>(world(), "Small.scene"),
              (std::vector<std::string>{"Tank1", "Tank2", "Tank3"}));
    // The end group has two children, and only the one named EndLine gets the behaviour; Arch
    // beside it stays bare.
    EXPECT_EQ(Carriers<ZIDI::SceneEndLine>(world(), "Small.scene"),
              (std::vector<std::string>{"EndLine"}));
    // An empty group gives no carriers, which also shows that the behaviour does not land on the
    // group object itself.
    EXPECT_TRUE(Carriers<ZIDI::SceneRoadblock>(world(), "Small.scene").empty());
    EXPECT_TRUE(Carriers<ZIDI::SceneVehicle>(world(), "Small.scene").empty());
    ASSERT_NE(reader.CameraFollower(), nullptr);
    EXPECT_EQ(reader.CameraFollower()->GetGameObject().Name(), "Rig");
    EXPECT_EQ(reader.ThemeList(), FindIn(world(), "ThemeList"));
    // A group that the level does not have is normal, so it must not even cause a warning.
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Warning, "Vehicle"));
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, ""));

    reader.Reset();
    EXPECT_EQ(reader.CameraFollower(), nullptr);
}

TEST_F(LevelReaderTest, KeepsAFollowerTheRigAlreadyHas) {
    std::string error;
    ASSERT_NE(Engine::LoadSceneDocument(kSmallLevel, "Small.scene", &error), nullptr) << error;
    // The follower is in place before the read. Comparing addresses afterwards catches a
    // replacement, and the count of one catches a second follower added beside it.
    auto& placed =
        world().Scenes().FindObjectWithTag("CameraFollower")->AddComponent<ZIDI::CameraFollower>();
    ZIDI::LevelReader::Instance().Read("Small.scene");
    EXPECT_EQ(ZIDI::LevelReader::Instance().CameraFollower(), &placed);
    EXPECT_EQ(Carriers<ZIDI::CameraFollower>(world(), "Small.scene").size(), 1u);
}

TEST_F(LevelReaderTest, ActivatesTheSceneAndTouchesNoOtherLoadedLevel) {
    std::string error;
    // Both scenes come from the same text, so each name exists twice in the world. The one that
    // must stay untouched is loaded first, where a search by name across all scenes could find it.
    Engine::Scene* next = Engine::LoadSceneDocument(kSmallLevel, "Next.scene", &error);
    ASSERT_NE(next, nullptr) << error;
    Engine::Scene* current = Engine::LoadSceneDocument(kSmallLevel, "Current.scene", &error);
    ASSERT_NE(current, nullptr) << error;
    // The roots are switched off first, so that finding them active after the read proves the
    // reader did it.
    for (Engine::GameObject* root : current->RootObjects())
        root->SetActive(false);
    ZIDI::LevelReader::Instance().Read("Current.scene");
    for (Engine::GameObject* root : current->RootObjects())
        EXPECT_TRUE(root->ActiveSelf()) << root->Name();
    EXPECT_EQ(Carriers<ZIDI::SceneOiltank>(world(), "Current.scene").size(), 3u);
    EXPECT_TRUE(Carriers<ZIDI::SceneOiltank>(world(), "Next.scene").empty());
    EXPECT_TRUE(Carriers<ZIDI::CameraFollower>(world(), "Next.scene").empty());
}

TEST_F(LevelReaderTest, AnUnloadedPathIsLoggedAndChangesNothing) {
    ZIDI::LevelReader& reader = ZIDI::LevelReader::Instance();
    // This path was never loaded. The warning has to name it, and the reader still has no follower
    // afterwards.
    reader.Read("Nowhere.scene");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Nowhere.scene"));
    EXPECT_EQ(reader.CameraFollower(), nullptr);
}

TEST_F(LevelReaderTest, ThemeIndexKeepsOnlyThatChildActive) {
    ZIDI::LevelReader& reader = LoadAndRead(kSmallLevel, "Small.scene");
    const auto activeThemes = [&] {
        std::vector<std::string> active;
        for (const Engine::Transform* child : reader.ThemeList()->Children())
            if (child->GetGameObject().ActiveSelf())
                active.push_back(child->GetGameObject().Name());
        return active;
    };
    reader.InitTheme(3);
    EXPECT_EQ(activeThemes(), (std::vector<std::string>{"T3"}));
    reader.InitTheme(0);
    EXPECT_EQ(activeThemes(), (std::vector<std::string>{"T0"}));
    // One past the last child, and then a negative index: neither matches a child, so every theme
    // ends up switched off and no earlier choice stays on.
    reader.InitTheme(4);
    EXPECT_TRUE(activeThemes().empty());
    reader.InitTheme(-1);
    EXPECT_TRUE(activeThemes().empty());
}

TEST_F(LevelReaderTest, OpeningTheBankTwiceEndsAtTheSameDoorRotations) {
    ZIDI::LevelReader& reader = LoadAndRead(kSmallLevel, "Small.scene");
    Engine::Transform* left = FindIn(world(), "BankDoorL1");
    Engine::Transform* right = FindIn(world(), "BankDoorR1");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // The two doors swing in opposite directions about the vertical axis, and these rotations are
    // the fixed end points for every call.
    const Engine::Quat leftOpen = Engine::Quat::FromEuler({0, -90, 0});
    const Engine::Quat rightOpen = Engine::Quat::FromEuler({0, 90, 0});
    reader.OpenBankDoor();
    RunSeconds(0.25f);
    EXPECT_GT(Engine::Angle(left->LocalRotation(), leftOpen), 1.f) << "still turning";
    // The second call lands in the middle of the turn. If it added a quarter turn to wherever the
    // door stood, a left door at -40 would end at -130 instead of -90.
    reader.OpenBankDoor();
    RunSeconds(0.6f);
    EXPECT_LT(Engine::Angle(left->LocalRotation(), leftOpen), 0.01f);
    EXPECT_LT(Engine::Angle(right->LocalRotation(), rightOpen), 0.01f);
    // A call on doors that are already open must leave them at the same rotations.
    reader.OpenBankDoor();
    RunSeconds(0.6f);
    EXPECT_LT(Engine::Angle(left->LocalRotation(), leftOpen), 0.01f);
    EXPECT_LT(Engine::Angle(right->LocalRotation(), rightOpen), 0.01f);
}

// The shipped levels: what the reader attaches to each.
struct ShippedLevel {
    const char* scene;
    // The expected number of carriers of each behaviour in the scene. The end line is not listed
    // because every level must have exactly one.
    std::size_t roadblocks, oiltanks, gearwheels, pads, roads, vehicles;
};

// Builds on the reader fixture to reuse its registration and its load-and-read helper for each
// shipped level.
class ShippedLevelTest : public LevelReaderTest,
                         public ::testing::WithParamInterface<ShippedLevel> {};

TEST_P(ShippedLevelTest, EveryNamedObjectGetsItsBehaviour) {
    const ShippedLevel& level = GetParam();
    const std::string path = std::string("Assets/GameMain/Scenes/Level/") + level.scene;
    // The file is read from below the content folder, but the scene is loaded under the shorter
    // path that starts at Assets, and the later look-ups must use that one.
    const std::string text = ::Test::ReadFile(std::string(ZIDI_TEST_CONTENT_DIR) + "/" + path);
    ZIDI::LevelReader& reader = LoadAndRead(text.c_str(), path);

    EXPECT_EQ(Carriers<ZIDI::SceneEndLine>(world(), path).size(), 1u);
    EXPECT_EQ(Carriers<ZIDI::SceneRoadblock>(world(), path).size(), level.roadblocks);
    EXPECT_EQ(Carriers<ZIDI::SceneOiltank>(world(), path).size(), level.oiltanks);
    EXPECT_EQ(Carriers<ZIDI::SceneGearwheel>(world(), path).size(), level.gearwheels);
    EXPECT_EQ(Carriers<ZIDI::SceneAccelerate>(world(), path).size(), level.pads);
    EXPECT_EQ(Carriers<ZIDI::SceneAccelerationRoad>(world(), path).size(), level.roads);
    EXPECT_EQ(Carriers<ZIDI::SceneVehicle>(world(), path).size(), level.vehicles);
    ASSERT_NE(reader.CameraFollower(), nullptr);
    EXPECT_NE(reader.CameraFollower()->CameraPoint(), nullptr);
    EXPECT_NE(reader.CameraFollower()->MainCamera(), nullptr);
    ASSERT_NE(reader.ThemeList(), nullptr);
    // Four themes in each level keep the indexes 0 to 3 valid for the reader's theme choice.
    EXPECT_EQ(reader.ThemeList()->ChildCount(), 4u);

    // The attached objects start on the next frame without complaint.
    RunFrames(2);
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, ""));
}

// The two levels are opposites: the first has none of the counted objects, and the tenth has some
// of every kind.
INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelTest,
                         ::testing::Values(ShippedLevel{"Level1.scene", 0, 0, 0, 0, 0, 0},
                                           ShippedLevel{"Level10.scene", 4, 3, 4, 6, 2, 5}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // part from the dot on is cut: Level10.scene becomes Level10.
                             std::string name = info.param.scene;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
