/*
 * Runs level descriptions, written as JSON text, through the parser and the scene builder and
 * reads the results back. The builder tests parse a description, build a scene for one or both
 * skins, and either give the scene text to the contract check or parse it again to look at single
 * objects. The refusal tests need only the parser: it must return nothing and leave an error line
 * holding an expected fragment. The piece tests add a library of reusable pieces as a third input
 * and check how placing and mirroring change the entries, down to the layout text that compares
 * two descriptions.
 */
#include "LevelContract.h"
#include "LevelDescription.h"
#include "LevelFixture.h"
#include "SceneBuilder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// A refused description is recorded as a failure, but the test goes on with a default one instead
// of reading an empty optional. The first error line goes into the message, so the reason shows in
// the test log.
Level::LevelDescription Parse(const char* text) {
    std::vector<std::string> errors;
    auto description = Level::ParseLevelDescription(text, errors);
    EXPECT_TRUE(description.has_value()) << (errors.empty() ? "" : errors.front());
    return description.value_or(Level::LevelDescription{});
}

// Searches direct children only and gives the first match, or null when there is no "children"
// list or no such name. The pointer leads into the caller's JSON, so it is good only while that
// object lives unchanged.
const Json* Child(const Json& object, std::string_view name) {
    const auto children = object.find("children");
    if (children == object.end())
        return nullptr;
    for (const Json& child : *children)
        if (child.value("name", "") == name)
            return &child;
    return nullptr;
}

// The scene must hold "objects": it is const here, so the lookup cannot add a missing key.
const Json* Root(const Json& scene, std::string_view name) {
    for (const Json& object : scene["objects"])
        if (object.value("name", "") == name)
            return &object;
    return nullptr;
}

// Both skins come from one description, so whatever differs between the two scenes is the skin's
// doing.
TEST(LevelBuilder, BothSkinsKeepTheContractAndDifferInLookNotInPlay) {
    const Level::LevelDescription level = Parse(kEveryObjectLevel);
    const std::string a = Level::BuildLevelScene(level, Level::Skin::A);
    const std::string b = Level::BuildLevelScene(level, Level::Skin::B);
    EXPECT_EQ(LevelContract::FindMissingNames(a), std::vector<std::string>{});
    EXPECT_EQ(LevelContract::FindMissingNames(b), std::vector<std::string>{});
    // Building twice must give the same text to the byte; anything in the builder that varied from
    // run to run, such as an unseeded random choice, would show here.
    EXPECT_EQ(a, Level::BuildLevelScene(level, Level::Skin::A));

    const Json sceneA = Json::parse(a);
    const Json sceneB = Json::parse(b);
    // The skin shows in the level number: skin B's name carries 1000 more than skin A's, 1004
    // against 4.
    EXPECT_EQ(sceneA["name"], "Level4");
    EXPECT_EQ(sceneB["name"], "Level1004");
    // The same gameplay objects in the same places...
    for (const char* group : {"NPC", "Vehicle"})
        EXPECT_EQ(Root(sceneA, group)->at("children").size(),
                  Root(sceneB, group)->at("children").size());
    // ...on a road of another colour and with other scenery.
    EXPECT_NE(Child(*Root(sceneA, "Track"), "RoadSurface")->dump(),
              Child(*Root(sceneB, "Track"), "RoadSurface")->dump());
    // "WaterR" stands for the scenery only skin B has here: the lookup must find it in B and give
    // null in A.
    EXPECT_NE(Child(*Root(sceneB, "Track"), "WaterR"), nullptr);
    EXPECT_EQ(Child(*Root(sceneA, "Track"), "WaterR"), nullptr);
}

// Counts show that no entry is dropped or doubled, and the positions show that each lands where
// the description puts it.
TEST(LevelBuilder, EveryListedObjectBecomesOneChildOfItsGroup) {
    const Json scene =
        Json::parse(Level::BuildLevelScene(Parse(kEveryObjectLevel), Level::Skin::A));
    const Json& obstacle = *Root(scene, "Obstacle");
    EXPECT_EQ(Child(obstacle, "Oiltank")->at("children").size(), 3u);
    EXPECT_EQ(Child(obstacle, "Roadblock")->at("children").size(), 1u);
    const Json& npcs = *Root(scene, "NPC");
    // An assertion that stops the test, because the lines below index the list up to 3 and a
    // shorter one would be read past its end.
    ASSERT_EQ(npcs["children"].size(), 4u);
    EXPECT_EQ(npcs["children"][0]["name"], "NPC1");
    EXPECT_EQ(npcs["children"][1]["name"], "NPC2");
    EXPECT_EQ(npcs["children"][2]["name"], "NPC8");
    EXPECT_EQ(npcs["children"][3]["name"], "NPC101");
    // Lanes are 3 units apart; "x" is taken as it is.
    EXPECT_EQ(npcs["children"][0]["transform"]["position"], Json::parse("[-3, 0, 10]"));
    EXPECT_EQ(npcs["children"][1]["transform"]["position"], Json::parse("[2, 0, 12]"));
    const Json& gear = Child(obstacle, "Gearwheel")->at("children")[0];
    // The ends of the wheel's swing are read from the x of two marker children, here -4 and -1, so
    // the markers must keep these names.
    EXPECT_EQ(Child(gear, "MinX")->at("transform")["position"][0], -4);
    EXPECT_EQ(Child(gear, "MaxX")->at("transform")["position"][0], -1);
    const Json& end = *Root(scene, "END");
    EXPECT_EQ(end["transform"]["position"], Json::parse("[0, 0, 120]"));
}

// With no entries at all the group objects must still be written, since the contract check reports
// an absent group even when nothing would stand in it.
TEST(LevelBuilder, AnEmptyLevelStillCarriesEveryGroup) {
    const std::string scene =
        Level::BuildLevelScene(Parse(R"({"level": 1, "length": 80})"), Level::Skin::B);
    EXPECT_EQ(LevelContract::FindMissingNames(scene), std::vector<std::string>{});
}

struct BadDescription {
    const char* name;  // of the test case
    const char* text;
    // Matched as a substring, so the wording around it may change without breaking the case.
    const char* error;  // a part of one of the error lines
};

class LevelDescriptionErrors : public testing::TestWithParam<BadDescription> {};

// The parser may report several faults at once; it is enough that one line holds the expected
// fragment, wherever it stands in the list.
TEST_P(LevelDescriptionErrors, AreRefusedNamingTheEntry) {
    std::vector<std::string> errors;
    EXPECT_FALSE(Level::ParseLevelDescription(GetParam().text, errors).has_value());
    bool found = false;
    for (const std::string& error : errors)
        found = found || error.find(GetParam().error) != std::string::npos;
    EXPECT_TRUE(found) << GetParam().error << " not among " << errors.size() << " errors"
                       << (errors.empty() ? "" : ": " + errors.front());
}

// Each text is meant to break one rule and be valid otherwise, so that the refusal has a single
// cause. The road case, for example, starts at 95 and is 10 long: its start lies on the track of
// 100, but its end at 105 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelDescriptionErrors,
    testing::Values(
        BadDescription{"NotAnObject", "[1, 2]", "not a JSON object"},
        BadDescription{"CutShort", "{\"level\": 1", "not JSON"},
        BadDescription{"NoLevelNumber", R"({"length": 100})", "level: \"level\" is missing"},
        BadDescription{"LevelNumberTooHigh", R"({"level": 1000, "length": 100})", "from 1 to 999"},
        BadDescription{"TooShort", R"({"level": 1, "length": 10})", "length: must lie between"},
        BadDescription{"UnknownField", R"({"level": 1, "length": 100, "roadblocks": []})",
                       "roadblocks: is not a field"},
        BadDescription{"PadLaneOffTheTrack",
                       R"({"level": 1, "length": 100, "pads": [{"z": 5, "lane": 2}]})",
                       "pads[0]: lane 2 is not -1, 0 or 1"},
        BadDescription{"PadOffTheTrack",
                       R"({"level": 1, "length": 100, "pads": [{"z": 5, "x": 5}]})",
                       "pads[0]: x 5 lies off"},
        BadDescription{"PadWithLaneAndX",
                       R"({"level": 1, "length": 100, "pads": [{"z": 5, "x": 1, "lane": 0}]})",
                       "not both"},
        BadDescription{"OilTankPastTheEnd",
                       R"({"level": 1, "length": 100, "oilTanks": [{"z": 101}]})",
                       "oilTanks[0]: z 101 lies outside"},
        BadDescription{"BystanderWithoutZ",
                       R"({"level": 1, "length": 100, "bystanders": [{"lane": 0}]})",
                       "bystanders[0]: \"z\" is missing"},
        BadDescription{"PoliceOfAnUnknownType",
                       R"({"level": 1, "length": 100, "police": [{"z": 5, "type": 1}]})",
                       "police[0]: type 1 is not 101"},
        BadDescription{"MoneyCarrierOfAnUnknownType",
                       R"({"level": 1, "length": 100, "moneyCarriers": [{"z": 5, "type": 3}]})",
                       "moneyCarriers[0]: type 3 is not 7 or 8"},
        BadDescription{"RoadPastTheEnd",
                       R"({"level": 1, "length": 100, "roads": [{"z": 95, "length": 10}]})",
                       "roads[0]: a stretch"},
        BadDescription{
            "GearWheelTurnedAround",
            R"({"level": 1, "length": 100, "gearWheels": [{"z": 5, "minX": 1, "maxX": -1}]})",
            "minX lies right of maxX"},
        BadDescription{
            "GearWheelBlockingTheTrack",
            R"({"level": 1, "length": 100, "gearWheels": [{"z": 5, "minX": -2.5, "maxX": 2.5}]})",
            "no way past on foot"},
        BadDescription{"VehicleOfAnUnknownType",
                       R"({"level": 1, "length": 100, "vehicles": [{"z": 5, "type": "bus"}]})",
                       "vehicles[0]: \"type\" is not car"},
        BadDescription{"UnknownScenery",
                       R"({"level": 1, "length": 100, "skinB": {"scenery": "moon"}})",
                       "skinB: scenery 'moon'"}),
    [](const testing::TestParamInfo<BadDescription>& info) {
        // The name becomes part of the test's name, where gtest takes only letters, digits and
        // underscores and wants no duplicates.
        return std::string(info.param.name);
    });

}  // namespace

namespace {

// Positions in a piece count from where it is placed: the gate's bystander at z 6 stands at 106
// when the gate is placed at 100.
constexpr const char* kPieces = R"({
  "gate": {"comment": "a wheel over the left", "gearWheels": [{"z": 0, "minX": -4, "maxX": -1}],
           "bystanders": [{"z": 6, "lane": -1, "type": 2}]},
  "pair": {"pads": [{"z": 0, "x": 1.5}, {"z": 10, "lane": 1}]}
})";

// Falls back to an empty library after recording the failure, so a test that places a piece then
// fails as well, on an unknown piece.
Level::PieceLibrary Pieces() {
    std::vector<std::string> errors;
    auto library = Level::ParsePieceLibrary(kPieces, errors);
    EXPECT_TRUE(library.has_value()) << (errors.empty() ? "" : errors.front());
    return library.value_or(Level::PieceLibrary{});
}

// For texts that must be refused: an accepted one is a failure that prints the text, and the
// caller searches the returned lines.
std::vector<std::string> ErrorsOf(const char* text) {
    std::vector<std::string> errors;
    EXPECT_FALSE(Level::ParseLevelDescription(text, errors, Pieces()).has_value()) << text;
    return errors;
}

}  // namespace

// The gate is placed once plainly and once mirrored, so both results can be compared with the same
// source entries.
TEST(LevelPieces, APlacedPieceMovesAlongAndAMirroredOneTurnsOver) {
    std::vector<std::string> errors;
    const auto level = Level::ParseLevelDescription(
        R"({"level": 4, "length": 200, "pads": [{"z": 5, "lane": 0}],
            "pieces": [{"piece": "gate", "z": 100}, {"piece": "gate", "z": 150, "mirror": true},
                       {"piece": "pair", "z": 20, "mirror": true}]})",
        errors, Pieces());
    // Stops here when parsing failed, since all lines below read through the optional.
    ASSERT_TRUE(level) << (errors.empty() ? "" : errors.front());
    ASSERT_EQ(level->gearWheels.size(), 2u);
    EXPECT_EQ(level->gearWheels[0].z, 100);
    EXPECT_EQ(level->gearWheels[0].minX, -4);
    EXPECT_EQ(level->gearWheels[1].z, 150);
    // Mirroring negates x, which turns -4 and -1 into 4 and 1; the two ends must then trade places
    // to give 1 to 4, or the swing would be refused as turned around.
    EXPECT_EQ(level->gearWheels[1].minX, 1) << "a mirrored swing keeps minX left of maxX";
    EXPECT_EQ(level->gearWheels[1].maxX, 4);
    ASSERT_EQ(level->bystanders.size(), 2u);
    // The placement at 150 plus 6 within the piece gives 156. Lane -1 is x -3, which the mirror
    // turns into 3.
    EXPECT_EQ(level->bystanders[1].at.z, 156);
    EXPECT_EQ(level->bystanders[1].at.x, 3);
    EXPECT_EQ(level->bystanders[1].type, 2);
    ASSERT_EQ(level->pads.size(), 3u) << "the description's own entries come first";
    EXPECT_EQ(level->pads[0].z, 5);
    // The pair is placed mirrored at 20: its first pad goes from x 1.5 to -1.5, its second to z 20
    // + 10 = 30 and from lane 1, x 3, to -3.
    EXPECT_EQ(level->pads[1].x, -1.5);
    EXPECT_EQ(level->pads[2].z, 30);
    EXPECT_EQ(level->pads[2].x, -3);
}

// Covers faults in the placement itself and one that only placing brings out: a gate at 97 has its
// wheel on the track of 100, but its bystander lands at 97 + 6 = 103.
TEST(LevelPieces, FaultsNameThePieceAndWhereItWasPlaced) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"level": 1, "length": 100, "pieces": [{"piece": "gates", "z": 5}]})",
         "pieces[0]: no piece is called 'gates'"},
        {R"({"level": 1, "length": 100, "pieces": [{"z": 5}]})", "\"piece\" names no piece"},
        {R"({"level": 1, "length": 100, "pieces": [{"piece": "gate"}]})", "\"z\" is missing"},
        {R"({"level": 1, "length": 100, "pieces": [{"piece": "gate", "z": 5, "mirror": 1}]})",
         "not true or false"},
        {R"({"level": 1, "length": 100, "pieces": [{"piece": "gate", "z": 97}]})",
         "bystanders[0] (piece 'gate' at z 97): z 103 lies outside"},
        {R"({"level": 1, "length": 100, "pieces": {"piece": "gate"}})", "pieces: is not a list"},
    };
    // Expectations rather than assertions inside the loop, so one failing case does not keep the
    // later ones from running.
    for (const auto& c : cases) {
        const std::vector<std::string> errors = ErrorsOf(c.text);
        bool found = false;
        for (const std::string& error : errors)
            found = found || error.find(c.error) != std::string::npos;
        EXPECT_TRUE(found) << c.error << " not among: " << (errors.empty() ? "" : errors.front());
    }
}

// The four texts fail at different depths: the library is no object, a piece is no object, a piece
// sets a field that is no list of entries, and a list is given as an object.
TEST(LevelPieces, ALibraryHoldsOnlyTheListsOfADescription) {
    for (const char* bad :
         {"[]", R"({"a": 3})", R"({"a": {"level": 3}})", R"({"a": {"pads": {"z": 1}}})"}) {
        std::vector<std::string> errors;
        EXPECT_FALSE(Level::ParsePieceLibrary(bad, errors).has_value()) << bad;
        // A refusal without a reason counts as a failure too.
        EXPECT_FALSE(errors.empty()) << bad;
    }
}

TEST(LevelPieces, TheLayoutIsWhatStandsWhereNotHowItLooks) {
    // Going through Parse matters: two refused texts would both fall back to the default
    // description and compare equal, but Parse records each refusal as a failure.
    const auto layout = [](const char* text) { return Level::LayoutOf(Parse(text)); };
    const std::string base = layout(
        R"({"level": 2, "length": 100, "pads": [{"z": 5}, {"z": 9, "lane": 1}], "scenery": "park"})");
    // Swapping the two pads must not matter, so the layout text cannot simply follow the order of
    // the entries.
    EXPECT_EQ(base, layout(R"({"level": 7, "length": 100, "scenery": "city",
                               "pads": [{"z": 9, "lane": 1}, {"z": 5}], "skinB": {"scenery": "park"}})"))
        << "another number, look or order is the same layout";
    // The second pad only changes sides, from lane 1 to lane -1, and that already makes another
    // layout.
    EXPECT_NE(base,
              layout(R"({"level": 2, "length": 100, "pads": [{"z": 5}, {"z": 9, "lane": -1}]})"));
    // The same places hold oil tanks instead of pads, so the kind of object has to be part of the
    // layout text as well.
    EXPECT_NE(
        base,
        layout(R"({"level": 2, "length": 100, "oilTanks": [{"z": 5}, {"z": 9, "lane": 1}]})"));
}
