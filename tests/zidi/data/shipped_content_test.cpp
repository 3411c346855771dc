/*
 * Checks the real content folder against what the game's code expects of it. The fixture builds
 * the framework components over that folder and turns each load event into a short text in a
 * shared list, so a test can compare the whole list at once. Tables, the configuration and the
 * dictionaries are loaded through the event path, with frames run before the results are read. The
 * byte form test instead reads the table files directly and compares two detached tables. Most
 * failures here mean that content and code have drifted apart.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/config/ConfigComponent.h"
#include "framework/data_table/BinaryReader.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/data_table/DataTableReader.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "zidi/core/AssetUtility.h"
#include "zidi/data/DREntity.h"
#include "zidi/data/DRLevel.h"
#include "zidi/data/DRMusic.h"
#include "zidi/data/DRNpc.h"
#include "zidi/data/DRPlayer.h"
#include "zidi/data/DRSceneTheme.h"
#include "zidi/data/DRSound.h"
#include "zidi/data/DRUIForm.h"
#include "zidi/data/DRUISound.h"
#include "zidi/data/DataHelpers.h"
#include "zidi/data/DataRowTypes.h"
#include "zidi/data/DataTableBytes.h"
#include "zidi/data/DataTableExtension.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Each name is used twice: for the path of the table's asset and, after "ZIDI.DR", for its row
// type. A new table is not covered until it is listed here.
const std::vector<std::string> kTableNames = {"Entity",     "Level", "Music",  "Npc",    "Player",
                                              "SceneTheme", "Sound", "UIForm", "UISound"};

// The stores over the shipped content folder, with the game's parsers
// installed, recording every load outcome.
class ShippedContentTest : public ::Test::WorldFixture {
protected:
    // InstallDataHelpers takes the configuration and localization components, so both are added
    // before it. The handlers are in place before a test starts its first load, so no outcome is
    // missed.
    ShippedContentTest() {
        Engine::GameObject& root = Engine::GameObject::Create("Framework");
        events = &root.AddComponent<Framework::EventComponent>();
        resource = &root.AddComponent<Framework::ResourceComponent>();
        resource->SetContentRoot(ZIDI_TEST_CONTENT_DIR);
        tables = &root.AddComponent<Framework::DataTableComponent>();
        config = &root.AddComponent<Framework::ConfigComponent>();
        localization = &root.AddComponent<Framework::LocalizationComponent>();
        ZIDI::InstallDataHelpers(*config, *localization);
        Record<Framework::LoadDataTableSuccessEventArgs>("table ok");
        Record<Framework::LoadDataTableFailureEventArgs>("table failed");
        Record<Framework::LoadConfigSuccessEventArgs>("config ok");
        Record<Framework::LoadConfigFailureEventArgs>("config failed");
        Record<Framework::LoadDictionarySuccessEventArgs>("dictionary ok");
        Record<Framework::LoadDictionaryFailureEventArgs>("dictionary failed");
    }

    // Subscribes to one event type and notes each arrival as the given text, in order of arrival.
    template <class Event>
    void Record(const std::string& what) {
        // The text is captured by value: the handler runs long after the string passed to Record
        // is gone.
        subscriptions.push_back(events->Subscribe(
            Event::EventId, [this, what](Framework::EventSender, const Framework::GameEventArgs&) {
                outcomes.push_back(what);
            }));
    }

    // Takes lines of level Warning and above, so errors are returned too and an empty result means
    // neither was logged.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> lines;
        for (const auto& line : log.Lines()) {
            if (line.level >= Engine::LogLevel::Warning)
                lines.push_back(line.text);
        }
        return lines;
    }

    // The set sorts the ids, so its first and last elements are the lowest and highest. The table
    // must already be loaded, because the pointer to it is used unchecked.
    template <class Row>
    std::set<int> Ids() const {
        std::set<int> ids;
        for (const Row* row : tables->GetDataTable<Row>()->GetAllDataRows())
            ids.insert(row->Id());
        return ids;
    }

    Framework::EventComponent* events = nullptr;
    Framework::ResourceComponent* resource = nullptr;
    Framework::DataTableComponent* tables = nullptr;
    Framework::ConfigComponent* config = nullptr;
    Framework::LocalizationComponent* localization = nullptr;
    std::vector<std::string> outcomes;
    std::vector<Framework::EventSubscription> subscriptions;
};

TEST_F(ShippedContentTest, EveryTableLoadsWithTheRowsTheGameReliesOn) {
    for (const std::string& name : kTableNames) {
        ZIDI::DataTableExtension::LoadDataTable(*tables, name,
                                                ZIDI::AssetUtility::GetDataTableAsset(name, false),
                                                Framework::UserData(this));
    }
    RunFrames(3);
    // Comparing the whole list demands exactly one success for each name and no other outcome, so
    // a failed load shows up as well as one that never finished.
    EXPECT_EQ(outcomes, std::vector<std::string>(kTableNames.size(), "table ok"));
    EXPECT_EQ(Warnings(), std::vector<std::string>{});

    // Thirty levels at least, their ids from 0 without gaps; every scene
    // number is a decimal number whose scene both skins have.
    const auto levels = Ids<ZIDI::DRLevel>();
    // Distinct ids that start at 0 and end at their count minus one can have no gap. With 0 to 29
    // there are 30 ids and the last is 29; without id 12 there would be 29 ids, and the last would
    // have to be 28.
    EXPECT_GE(levels.size(), 30u);
    EXPECT_EQ(*levels.begin(), 0);
    EXPECT_EQ(*levels.rbegin(), static_cast<int>(levels.size()) - 1);
    const std::filesystem::path scenes =
        std::filesystem::path(ZIDI_TEST_CONTENT_DIR) / "Assets/GameMain/Scenes/Level";
    for (const ZIDI::DRLevel* level : tables->GetDataTable<ZIDI::DRLevel>()->GetAllDataRows()) {
        // std::stoi throws when the name does not begin with a number, which ends the test as a
        // failure.
        const int scene = std::stoi(level->AssetName());
        EXPECT_GT(scene, 0) << level->Id();
        // The second skin's scene number is the first's plus 1000: scene 12 needs both
        // Level12.scene and Level1012.scene.
        for (const int skinScene : {scene, scene + 1000}) {
            const std::string name = "Level" + std::to_string(skinScene) + ".scene";
            EXPECT_TRUE(std::filesystem::exists(scenes / name)) << level->Id() << ": " << name;
        }
    }
    for (int theme = 0; theme <= 3; ++theme) {
        EXPECT_NE(ZIDI::DataTableExtension::GetThemeDataByIndex(*tables, theme), nullptr) << theme;
    }
    const auto entities = Ids<ZIDI::DREntity>();
    // Follows the link between two tables: a player row names an entity id, which must have a row
    // in the entity table.
    for (const int player : {1000, 1001}) {
        const ZIDI::DRPlayer* row = ZIDI::DataTableExtension::GetPlayerById(*tables, player);
        ASSERT_NE(row, nullptr) << player;
        EXPECT_TRUE(entities.contains(row->EntityId())) << player;
        EXPECT_GT(row->MoveSpeed(), 0.f);
    }
    // Tested one at a time so that the failure message names the missing id.
    for (const int shown : {4001, 4002, 4003, 4005, 4006, 4101, 4102, 4103, 5001, 6001}) {
        EXPECT_TRUE(entities.contains(shown)) << shown;
    }
    EXPECT_NE(ZIDI::DataTableExtension::GetNpcDataByType(*tables, 1), nullptr);
    // An exact match, so a form added to the table fails here until this set and the names below
    // are extended.
    EXPECT_EQ(Ids<ZIDI::DRUIForm>(), (std::set<int>{100, 101, 102, 103, 104, 105}));
    const std::vector<std::string> formNames = {"HomeForm", "GameForm",  "SuccessForm",
                                                "FailForm", "PauseForm", "SettingsForm"};
    // The id less 100 is the index into formNames, so 103 must be "FailForm". The order of that
    // list matters.
    for (int id = 100; id <= 105; ++id) {
        EXPECT_EQ(tables->GetDataTable<ZIDI::DRUIForm>()->GetDataRow(id)->AssetName(),
                  formNames[id - 100]);
    }
    EXPECT_TRUE(Ids<ZIDI::DRSound>().contains(10001));
    EXPECT_TRUE(Ids<ZIDI::DRSound>().contains(10002));
    EXPECT_FALSE(Ids<ZIDI::DRMusic>().empty());
    EXPECT_FALSE(Ids<ZIDI::DRUISound>().empty());
}

// Takes each table from text to bytes, back to rows and to bytes again. It needs no events or
// frames, since nothing is loaded through the fixture's components.
TEST_F(ShippedContentTest, EveryTableSurvivesItsByteForm) {
    for (const std::string& name : kTableNames) {
        const std::string text =
            ::Test::ReadFile(std::filesystem::path(ZIDI_TEST_CONTENT_DIR) /
                             ZIDI::AssetUtility::GetDataTableAsset(name, false));
        std::string bytes;
        ASSERT_TRUE(ZIDI::DataTableBytes::ConvertTextToBytes(name, text, bytes)) << name;
        const auto* rowType = ZIDI::DataRowTypes::Find("ZIDI.DR" + name);
        // Two separate tables of the same row type, one filled from each form, so the rows of one
        // cannot hide a loss in the other.
        const auto fromText = rowType->createDetached();
        const auto fromBytes = rowType->createDetached();
        ASSERT_TRUE(Framework::DataTableReader::ParseText(*fromText, text, {}));
        ASSERT_TRUE(
            Framework::DataTableReader::ParseBytes(*fromBytes, Framework::AsBytes(bytes), {}))
            << name;
        EXPECT_EQ(fromBytes->Count(), fromText->Count()) << name;
        // Written again from the rows read back, the bytes are the same.
        Framework::BinaryWriter again;
        // Equal counts say nothing about the fields. Writing the rows again does: a value lost or
        // changed on reading would make these bytes differ from the first ones.
        rowType->writeRows(*fromBytes, again);
        EXPECT_EQ(again.Bytes(), bytes) << name;
    }
}

TEST_F(ShippedContentTest, ConfigurationHoldsEveryKeyTheGameReads) {
    config->ReadData(ZIDI::AssetUtility::GetConfigAsset("DefaultConfig", false), 0,
                     Framework::UserData(this));
    RunFrames(3);
    EXPECT_EQ(outcomes, std::vector<std::string>{"config ok"});
    // The keys must match the asset letter for letter, 'Npc.SwoopDealy' included. Correcting the
    // spelling here alone would break the lookup.
    const std::vector<std::string> floats = {
        "Player.MaxAddSpeed", "Player.SubSpeed", "AddSpeed.Accelerate", "AddSpeed.Road",
        "Npc.FollowDis",      "Npc.SwoopDealy",  "Npc.FireDis",         "Npc.SwoopDis"};
    for (const std::string& key : floats)
        EXPECT_GT(config->GetFloat(key), 0.f) << key;
    EXPECT_GT(config->GetInt("Player.MaxFollowNum"), 0);
    const std::string skin = config->GetString("Skin.CurType");
    EXPECT_TRUE(skin == "2" || skin == "3") << skin;
    // Only its presence is checked, so any value is accepted.
    EXPECT_TRUE(config->HasConfig("HUD.SubVisiable"));
    // Checked last, so it also covers warnings logged by the lookups above.
    EXPECT_EQ(Warnings(), std::vector<std::string>{});
}

// Adds a language parameter to the fixture, so the same test body runs once for each language in
// the list at the end.
class ShippedDictionaryTest : public ShippedContentTest,
                              public ::testing::WithParamInterface<Framework::Language> {};

TEST_P(ShippedDictionaryTest, DictionaryLoadsAfterTheBuiltInOneWithEveryScreenKey) {
    // Set before anything is parsed, because the dictionary parser takes strings for the current
    // language alone.
    localization->SetLanguage(GetParam());
    // The built-in dictionary is read first at launch; the file must not repeat its keys.
    const std::string builtin = ::Test::ReadFile(std::filesystem::path(ZIDI_TEST_CONTENT_DIR) /
                                                 "Assets/GameMain/Configs/DefaultDictionary.xml");
    // With no built-in text to read, the file's dictionary is checked by itself.
    if (!builtin.empty()) {
        ASSERT_TRUE(localization->ParseData(builtin));
    }
    const std::string language(Framework::LanguageName(GetParam()));
    localization->ReadData(ZIDI::AssetUtility::GetDictionaryAsset(language, "Default", false), 0,
                           Framework::UserData(this));
    RunFrames(3);
    // The built-in dictionary was parsed directly and raises no event, so the single outcome
    // belongs to the file.
    EXPECT_EQ(outcomes, std::vector<std::string>{"dictionary ok"});
    EXPECT_EQ(Warnings(), std::vector<std::string>{});
    // These texts carry a number. Formatting with 12 and searching for "12" fails a translation
    // that has lost its placeholder.
    for (const char* key : {"home_level", "success_level", "fail_level"}) {
        ASSERT_TRUE(localization->HasRawString(key)) << key;
        EXPECT_NE(localization->GetString(key, 12).find("12"), std::string::npos) << key;
    }
    // These are shown without an argument, so it is enough that they are not empty.
    for (const char* key :
         {"home_title", "game_tip", "success_title", "success_next", "fail_title", "fail_next"}) {
        EXPECT_FALSE(localization->GetRawString(key).empty()) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedDictionaryTest,
                         ::testing::Values(Framework::Language::English,
                                           Framework::Language::ChineseSimplified),
                         [](const auto& info) {
                             // Makes the language part of the test's name. GoogleTest accepts only
                             // letters, digits and underscores there, and the names must differ.
                             return std::string(Framework::LanguageName(info.param));
                         });

}  // namespace
