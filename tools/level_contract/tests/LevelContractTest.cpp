/*
 * Shows that the contract check notices when a level scene loses something it needs. A complete
 * scene is built from the shared level description and must pass; each case then breaks it in one
 * way through small helpers that edit the JSON tree, and the report must hold the expected
 * fragment. The helpers throw when the thing to change is not there, so a case cannot pass or fail
 * on a scene it never altered. The last tests cover inactive groups and text that is no usable
 * scene.
 */
#include "LevelContract.h"
#include "LevelDescription.h"
#include "LevelFixture.h"
#include "SceneBuilder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace {

using Json = nlohmann::ordered_json;

// A complete scene with one of every level object, as the builder writes it.
Json CompleteScene() {
    // Built anew on each call, so a case can alter its scene without touching another's. Should
    // the fixture itself be refused, value() throws and the test fails at once.
    std::vector<std::string> errors;
    const auto level = Level::ParseLevelDescription(kEveryObjectLevel, errors);
    return Json::parse(Level::BuildLevelScene(level.value(), Level::Skin::A));
}

// The object at a "/"-separated path of names from a root.
Json& At(Json& scene, std::string_view path) {
    // Points at the list to search next, while "found" holds the last object matched. The path
    // must name at least one object.
    Json* list = &scene["objects"];
    Json* found = nullptr;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        found = nullptr;
        // The search runs to the end of the list, so among siblings of the same name the last one
        // is taken.
        for (Json& object : *list)
            if (object.value("name", "") == name)
                found = &object;
        if (found == nullptr)
            throw std::runtime_error("no " + std::string(name) + " in the fixture");
        // Looking up "children" on an object without any adds a null entry, which loops as an
        // empty list; a path that goes on below such an object therefore ends in the throw above.
        list = &(*found)["children"];
        // "END/EndLine" first leaves "EndLine"; with no slash left the path becomes empty and the
        // loop ends.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return *found;
}

void RemoveChild(Json& scene, std::string_view parentPath, std::string_view name) {
    // An empty parent path means the scene's own list of roots, which At cannot give because it
    // returns an object.
    Json& children = parentPath.empty() ? scene["objects"] : At(scene, parentPath)["children"];
    for (auto it = children.begin(); it != children.end(); ++it)
        if ((*it)["name"] == name) {
            // Erasing makes the iterator invalid, so the function has to leave here; only the
            // first child of that name goes.
            children.erase(it);
            return;
        }
    throw std::runtime_error("no " + std::string(name) + " to remove");
}

// Removes the first component of the type and leaves the object in place, so the check must miss
// the component and not the name.
void RemoveComponent(Json& object, std::string_view type) {
    Json& components = object["components"];
    for (auto it = components.begin(); it != components.end(); ++it)
        if ((*it)["type"] == type) {
            components.erase(it);
            return;
        }
    throw std::runtime_error("no " + std::string(type) + " to remove");
}

// Joins the report into one text, a line for each problem; it is empty exactly when the scene
// keeps the contract.
std::string Problems(const Json& scene) {
    std::string all;
    for (const std::string& line : LevelContract::FindMissingNames(scene.dump()))
        all += line + "\n";
    return all;
}

struct Breakage {
    const char* what;
    // Changes the scene in place and may throw from the helpers when the fixture lacks what it
    // wants to change.
    std::function<void(Json&)> breakScene;
    const char* expected;  // a part of the report
};

class LevelContractBreakage : public testing::TestWithParam<Breakage> {};

TEST_P(LevelContractBreakage, IsReported) {
    Json scene = CompleteScene();
    // The unbroken scene must pass first; otherwise the expected line might come from the fixture
    // and not from the breakage.
    ASSERT_EQ(Problems(scene), "");
    GetParam().breakScene(scene);
    EXPECT_NE(Problems(scene).find(GetParam().expected), std::string::npos) << "report was:\n"
                                                                            << Problems(scene);
}

// A case leaves the rest of the scene whole, so that its line can be traced to one change. Those
// that index components[0] rely on the order in which the builder writes an object's components.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelContractBreakage,
    testing::Values(
        Breakage{"untagged rig", [](Json& s) { At(s, "CameraFollower").erase("tag"); },
                 "missing an object tagged \"CameraFollower\""},
        Breakage{
            "short rig",
            [](Json& s) { RemoveChild(s, "CameraFollower/CameraRoot/CameraArm", "CameraPoint"); },
            "missing the rig's camera point"},
        Breakage{
            "untagged camera",
            [](Json& s) {
                // Only the tag goes; the object keeps its name and place, so finding it by name is
                // not enough to pass.
                At(s, "CameraFollower/CameraRoot/CameraArm/CameraPoint/Main Camera").erase("tag");
            },
            "Camera tagged \"MainCamera\""},
        Breakage{"three themes", [](Json& s) { RemoveChild(s, "ThemeList", "Morning"); },
                 "missing theme 3"},
        Breakage{"no end line", [](Json& s) { RemoveChild(s, "END", "EndLine"); },
                 "missing \"EndLine\" under \"END\""},
        Breakage{"solid end line",
                 [](Json& s) { At(s, "END/EndLine")["components"][0]["isTrigger"] = false; },
                 "missing a trigger collider on \"END/EndLine\""},
        Breakage{"no oil tank group", [](Json& s) { RemoveChild(s, "Obstacle", "Oiltank"); },
                 "missing \"Oiltank\" under \"Obstacle\""},
        Breakage{"trigger road block",
                 [](Json& s) {
                     At(s, "Obstacle/Roadblock/Roadblock01")["components"][0]["isTrigger"] = true;
                 },
                 "solid (non-trigger) collider on \"Obstacle/Roadblock/Roadblock01\""},
        Breakage{"gear without marker",
                 [](Json& s) { RemoveChild(s, "Obstacle/Gearwheel/Gear01", "MinX"); },
                 "missing \"MinX\" under \"Obstacle/Gearwheel/Gear01\""},
        Breakage{"road without texture",
                 [](Json& s) {
                     At(s, "Obstacle/AccelerationRoad/SpeedRoad01/Road")["components"][0].erase(
                         "texture");
                 },
                 "scrolling texture of \"Obstacle/AccelerationRoad/SpeedRoad01/Road\""},
        Breakage{"npc without ragdoll",
                 [](Json& s) { RemoveComponent(At(s, "NPC/NPC1/Body"), "Ragdoll"); },
                 "missing a Ragdoll on \"NPC/NPC1/Body\""},
        Breakage{"npc without rigid body",
                 [](Json& s) { RemoveComponent(At(s, "NPC/NPC2"), "Rigidbody"); },
                 "missing a Rigidbody on \"NPC/NPC2\""},
        Breakage{"bystander without exclamations",
                 [](Json& s) { RemoveChild(s, "NPC/NPC8", "FX_Exclamations1"); },
                 "missing \"FX_Exclamations1\" below \"NPC/NPC8\""},
        Breakage{"officer without sight",
                 [](Json& s) { RemoveChild(s, "NPC/NPC101/Body", "Scope1"); },
                 "missing \"Scope1\" below \"NPC/NPC101/Body\""},
        Breakage{"unknown npc type", [](Json& s) { At(s, "NPC/NPC2")["name"] = "NPC9"; },
                 "\"NPC/NPC9\" is not named"},
        Breakage{"npc without number", [](Json& s) { At(s, "NPC/NPC2")["name"] = "NPC"; },
                 "\"NPC/NPC\" is not named"},
        Breakage{"unknown vehicle", [](Json& s) { At(s, "Vehicle/SportsCars")["name"] = "Car"; },
                 "\"Vehicle/Car\" is not named SportsCars"},
        Breakage{"police car without driver",
                 [](Json& s) { RemoveChild(s, "Vehicle/PoliceCar", "PoliceMan"); },
                 "missing \"PoliceMan\" below \"Vehicle/PoliceCar\""},
        Breakage{"bank without door", [](Json& s) { RemoveChild(s, "Bank", "BankDoorR1"); },
                 "missing \"BankDoorR1\" below \"Bank\""},
        Breakage{"no vehicle group", [](Json& s) { RemoveChild(s, "", "Vehicle"); },
                 "missing \"Vehicle\""},
        Breakage{"two npc groups",
                 [](Json& s) {
                     // The second "NPC" is a bare root beside the complete one: the name is there,
                     // but it no longer points to a single object.
                     s["objects"].push_back(Json{{"name", "NPC"}});
                 },
                 "2 objects answer to \"NPC\""},
        Breakage{"theme list hidden below an inactive object",
                 [](Json& s) {
                     // A copy, taken before the original is erased, because a reference into the
                     // list would not survive the removal.
                     Json list = At(s, "ThemeList");
                     RemoveChild(s, "", "ThemeList");
                     // The whole theme list is put back under an inactive parent, so its name and
                     // contents are still in the scene and only its place makes it count as
                     // missing.
                     At(s, "Track")["children"].push_back(
                         Json{{"name", "Hidden"}, {"active", false}, {"children", {list}}});
                 },
                 "missing \"ThemeList\""}),
    [](const testing::TestParamInfo<Breakage>& info) {
        std::string name = info.param.what;
        for (char& c : name) {
            // Labels are written with spaces, which gtest does not take in a test name: "short
            // rig" becomes "short_rig". Two labels that differ only in such characters would
            // collide.
            const bool readable =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (!readable)
                c = '_';
        }
        return name;
    });

// Only the roots' own flags change here; unlike a theme list below an inactive parent, these
// groups must still be found with all they hold.
TEST(LevelContract, InactiveRootsCountBecauseTheReaderActivatesThem) {
    Json scene = CompleteScene();
    At(scene, "Vehicle")["active"] = false;
    At(scene, "NPC")["active"] = false;
    EXPECT_EQ(Problems(scene), "");
}

// Neither broken JSON nor an object without "objects" may throw or bring a line for each absent
// group; one line has to do.
TEST(LevelContract, TextThatIsNoSceneGivesOneLine) {
    EXPECT_EQ(LevelContract::FindMissingNames("not json").size(), 1u);
    EXPECT_EQ(LevelContract::FindMissingNames("{\"name\": \"Level1\"}").size(), 1u);
    // An empty scene lacks every group, each reported once.
    const auto problems = LevelContract::FindMissingNames(R"({"objects": []})");
    // An exact count, so a new required root changes it, and an absent group must not add lines
    // for the children it would have held.
    EXPECT_EQ(problems.size(), 7u);
}

}  // namespace
