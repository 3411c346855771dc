/*
 * Checks the search for scenery that blocks the camera's view of the player during the opening.
 * Small scenes are put together as JSON, a camera rig plus a bank plus the object under test, then
 * dumped to text and passed to the checker with a pair of camera poses. What comes back is a list
 * of report lines, empty when the view is clear; the tests read the quoted object path and the
 * time out of them. Further tests cover parsing the camera poses and run the same search over the
 * committed scenes with the shipped poses.
 */
#include "OpeningSightline.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using LevelContract::OpeningViews;

// A camera straight behind the player at the bank, looking past them towards
// the track (the views the first level shipped with), and the running view.
const OpeningViews kBehindTheBank{{-90, 12, {0, 2.6, 9}}, {0, 20, {0, 3.2, 7.5}}};

// The position is relative to the parent the box ends up under, so the same helper serves parts of
// the turned bank and objects at the scene's top level.
Json Box(const std::string& name, std::array<double, 3> at, std::array<double, 3> size) {
    return {{"name", name},
            {"transform", {{"position", at}, {"scale", size}}},
            {"components", Json::array({{{"type", "MeshRenderer"}, {"mesh", "box"}}})}};
}

// The rig as the level tool builds it and a bank turned like the first
// level's, with empty doors; `bankParts` go below the bank (a part named like
// a door replaces it) and `extra` beside it.
Json OpeningScene(const Json& bankParts = Json::array(), const Json& extra = Json::array()) {
    const Json camera = {{"name", "Main Camera"},
                         {"tag", "MainCamera"},
                         {"transform", {{"position", {0, 1, -10}}}},
                         {"components", Json::array({{{"type", "Camera"}}})}};
    const Json rig = {
        {"name", "CameraFollower"},
        {"tag", "CameraFollower"},
        {"children",
         {{{"name", "CameraRoot"},
           {"children",
            {{{"name", "CameraArm"},
              {"children", {{{"name", "CameraPoint"}, {"children", {camera}}}}}}}}}}}};
    // The turn of -90 degrees maps the bank's local -z to world +x and its local x to world z. A
    // part at local (0, 2.5, -7) therefore stands at world (20.5, 2.5, 0), and the doors at local
    // x -1.5 and 1.5 stand at world z -1.5 and 1.5.
    Json bank = {{"name", "Bank"},
                 {"transform", {{"position", {13.5, 0, 0}}, {"rotation", {0, -90, 0}}}},
                 {"children",
                  {{{"name", "BankDoorL1"}, {"transform", {{"position", {-1.5, 0, 0}}}}},
                   {{"name", "BankDoorR1"}, {"transform", {{"position", {1.5, 0, 0}}}}}}}};
    for (const Json& part : bankParts) {
        Json& children = bank["children"];
        // Matching by name keeps a replaced door from appearing twice: the part takes the old
        // child's slot, and a part with a new name is appended.
        const auto same = std::find_if(children.begin(), children.end(), [&](const Json& child) {
            return child["name"] == part["name"];
        });
        if (same != children.end())
            *same = part;
        else
            children.push_back(part);
    }
    // The rig is object 0 and the bank object 1, with the extras behind them. The test that
    // removes the bank erases by that index, so keep the order.
    Json scene = {{"name", "Level1"}, {"objects", {rig, bank}}};
    for (const Json& object : extra)
        scene["objects"].push_back(object);
    return scene;
}

// Goes through the scene's text, the same entry point the committed scene files use.
std::vector<std::string> Hidden(const Json& scene, const OpeningViews& views = kBehindTheBank) {
    return LevelContract::FindHiddenOpening(scene.dump(), views);
}

// The first time a report line gives, in seconds.
double FirstSecond(const std::string& line) {
    // Searches from the back, so an " at " inside an object's name does no harm. The line has to
    // contain " at " with a number right after it; stod stops at the first character that is not
    // part of the number.
    return std::stod(line.substr(line.rfind(" at ") + 4));
}

TEST(OpeningSightline, TheBanksBackWallHidesThePlayerFromACameraBehindTheBank) {
    // The bank's back wall at world x 20.5 is drawn and has no collider.
    const Json wall = Box("WallBack", {0, 2.5, -7}, {12.4, 5, 0.4});
    const std::vector<std::string> hidden = Hidden(OpeningScene(Json::array({wall})));
    // Fatal on purpose: the lines below index the first report.
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_NE(hidden[0].find("\"Bank/WallBack\""), std::string::npos) << hidden[0];
    EXPECT_EQ(FirstSecond(hidden[0]), 0.0) << hidden[0];

    // Without it, or with the camera inside the bank in front of it, the
    // opening is in view.
    EXPECT_EQ(Hidden(OpeningScene()), std::vector<std::string>{});
    // Only the first pose differs from the blocked case. The wall is still in the scene, so a
    // clear view is due to the camera's place alone.
    const OpeningViews inside{{-90, 0, {0, 0, -7}}, kBehindTheBank.running};
    EXPECT_EQ(Hidden(OpeningScene(Json::array({wall})), inside), std::vector<std::string>{});
}

// One row of the table below: what to add to the scene and which report to expect. Rows that
// expect no report leave the times out, and rows without their own times accept a first report
// from 0 to 5.2 seconds.
struct Placement {
    const char* what;
    Json bankParts;
    Json extra;
    const char* hiddenBy;  // none: the opening stays in view
    double from = 0;       // the first report falls in [from, until]
    double until = 5.2;
};

// Has no state of its own; it only ties the parameter type to the TEST_P below.
class OpeningSightlinePlacements : public testing::TestWithParam<Placement> {};

TEST_P(OpeningSightlinePlacements, AreReportedWhenTheyStandInTheWay) {
    const Placement& p = GetParam();
    const std::vector<std::string> hidden = Hidden(OpeningScene(p.bankParts, p.extra));
    if (p.hiddenBy == nullptr) {
        EXPECT_EQ(hidden, std::vector<std::string>{});
        return;
    }
    ASSERT_EQ(hidden.size(), 1u) << testing::PrintToString(hidden);
    // The quotes on both sides make this a match of the whole path: "Crate" is not found in a
    // report on "Yard/Crate".
    EXPECT_NE(hidden[0].find(std::string("\"") + p.hiddenBy + "\""), std::string::npos)
        << hidden[0];
    EXPECT_GE(FirstSecond(hidden[0]), p.from) << hidden[0];
    EXPECT_LE(FirstSecond(hidden[0]), p.until) << hidden[0];
}

// Replaces the component list instead of adding to it, so a Box given only a BoxCollider here
// loses its MeshRenderer. The object is taken by value, and the caller's copy stays as it was.
Json WithComponents(Json object, Json components) {
    object["components"] = std::move(components);
    return object;
}

// The left door hung 3 units deeper than the doorway, its leaf reaching back
// along the side of the hall: shut, it stands aside; swung open, across the
// line from the camera behind the bank.
Json DeepDoor() {
    // In the bank's turned frame the hinge at local (-1.5, 0, -3) lands at world x 16.5, z -1.5,
    // and the shut leaf runs from there towards larger x, 1.5 units beside the line z = 0.
    return {{"name", "BankDoorL1"},
            {"transform", {{"position", {-1.5, 0, -3}}}},
            {"children", {Box("Leaf", {0, 1.3, -1}, {0.1, 2.6, 2})}}};
}

// Most rows vary a crate at (18, 2, 0), between the player's start at x 15 and the back wall's
// place at x 20.5. The yard row reaches the same spot through its parent: (0, 2, 9) scaled by (2,
// 1, 2) is (0, 2, 18), and the turn of 90 degrees makes that (18, 2, 0), with a size of 0.5 * 2 =
// 1. Where from and until are both 0, the view must be blocked from the very start.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpeningSightlinePlacements,
    testing::Values(
        Placement{"a box on the line", {}, {Box("Crate", {18, 2, 0}, {1, 1, 1})}, "Crate", 0, 0},
        Placement{"a collider alone hides nothing",
                  {},
                  {WithComponents(Box("Crate", {18, 2, 0}, {1, 1, 1}),
                                  Json::array({{{"type", "BoxCollider"}}}))},
                  nullptr},
        Placement{"a box beside the line", {}, {Box("Crate", {18, 2, 3}, {1, 1, 1})}, nullptr},
        Placement{"a box that is not active yet",
                  {},
                  {[] {
                      Json crate = Box("Crate", {18, 2, 0}, {1, 1, 1});
                      // An inactive box is still expected in the report, since it may be switched
                      // on later.
                      crate["active"] = false;
                      return crate;
                  }()},
                  "Crate",
                  0,
                  0},
        Placement{"a box placed by its parent's turn and scale",
                  {},
                  {{{"name", "Yard"},
                    {"transform", {{"rotation", {0, 90, 0}}, {"scale", {2, 1, 2}}}},
                    {"children", {Box("Crate", {0, 2, 9}, {0.5, 1, 0.5})}}}},
                  "Yard/Crate",
                  0,
                  0},
        Placement{"a cylinder on the line",
                  {},
                  {WithComponents(Box("Post", {18, 2, 0}, {1, 1, 1}),
                                  Json::array({{{"type", "MeshRenderer"}, {"mesh", "cylinder"}}}))},
                  "Post",
                  0,
                  0},
        Placement{"a box on the run out, in the way once the player has run past it",
                  {},
                  {Box("Kerb", {6, 1, 0}, {0.4, 2, 4})},
                  "Kerb",
                  2.5,
                  3.0},
        Placement{"a door swung into the line", {DeepDoor()}, {}, "Bank/BankDoorL1/Leaf", 1.0, 1.5},
        Placement{"the player's own body does not count",
                  {},
                  {{{"name", "PlayerRoot"}, {"children", {Box("Body", {18, 2, 0}, {1, 1, 1})}}}},
                  nullptr}),
    [](const testing::TestParamInfo<Placement>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so "a box
        // on the line" becomes "a_box_on_the_line". The names must be unique, so two labels must
        // not differ in punctuation alone.
        std::string name = info.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST(OpeningSightline, ScenesWithoutABankOrARigAreLeftToTheNamesCheck) {
    Json noBank = OpeningScene(Json::array(), Json::array({Box("Crate", {18, 2, 0}, {1, 1, 1})}));
    // Takes out the bank, object 1. The crate stays on the line, so the empty result shows that
    // the search does not report without a bank.
    noBank["objects"].erase(1);
    EXPECT_EQ(Hidden(noBank), std::vector<std::string>{});
    EXPECT_EQ(LevelContract::FindHiddenOpening("not json", kBehindTheBank),
              std::vector<std::string>{});
}

TEST(OpeningSightline, CameraViewAssets) {
    std::string error;
    const auto pose = LevelContract::ParseCameraPose(
        R"({"rotate": -90, "evel": 12, "offset": [1, 2, 3]})", error);
    ASSERT_TRUE(pose) << error;
    EXPECT_EQ(pose->rotate, -90);
    EXPECT_EQ(pose->evel, 12);
    EXPECT_EQ(pose->offset, (std::array<double, 3>{1, 2, 3}));
    // Keys that are left out are no error; the offset falls back to zero.
    const auto defaults = LevelContract::ParseCameraPose("{}", error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->offset, (std::array<double, 3>{0, 0, 0}));

    // In order: a root that is not an object, an offset with two numbers, text in place of a
    // number, and JSON that breaks off.
    for (const char* bad : {"[]", "{\"offset\": [1, 2]}", "{\"rotate\": \"left\"}", "{"}) {
        // Without this, the message of the previous case would satisfy the check that this one
        // sets its own.
        error.clear();
        EXPECT_FALSE(LevelContract::ParseCameraPose(bad, error)) << bad;
        EXPECT_NE(error, "") << bad;
    }
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(OpeningSightline, EveryCommittedSceneShowsTheOpeningWithTheShippedCameraViews) {
    std::string error;
    const auto views = LevelContract::LoadOpeningViews(ZIDI_LEVEL_CONTENT_DIR, error);
    ASSERT_TRUE(views) << error;
    // Counted so that an empty or wrong folder cannot pass by never entering the loop body.
    int scenes = 0;
    for (const auto& entry : fs::directory_iterator(ZIDI_LEVEL_SCENES_DIR)) {
        if (entry.path().extension() != ".scene")
            continue;
        ++scenes;
        EXPECT_EQ(LevelContract::FindHiddenOpening(ReadText(entry.path()), *views),
                  std::vector<std::string>{})
            << entry.path().filename();
    }
    EXPECT_EQ(scenes, 60) << "thirty levels in two skins";
}

TEST(OpeningSightline, MissingCameraViewsAreNamed) {
    std::string error;
    EXPECT_FALSE(
        LevelContract::LoadOpeningViews(fs::temp_directory_path() / "no-such-content", error));
    EXPECT_NE(error.find("GameSetting.asset"), std::string::npos) << error;
}

}  // namespace
