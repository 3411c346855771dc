/*
 * Loads small hand-written tables through DataTableExtension and looks rows up again by a column
 * other than the id. A name given to LoadDataTable selects a row type and, after an underscore, a
 * table name. Loads end while frames run, and the fixture's event handlers collect the results, so
 * a test starts its loads, runs frames and then reads the store. The last test works on a store
 * with no tables at all.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "zidi/data/DRLevel.h"
#include "zidi/data/DRNpc.h"
#include "zidi/data/DRPlayer.h"
#include "zidi/data/DRSceneTheme.h"
#include "zidi/data/DataTableExtension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace Ext = ZIDI::DataTableExtension;

class DataTableExtensionTest : public ::Test::WorldFixture {
protected:
    DataTableExtensionTest() {
        Engine::GameObject& root = Engine::GameObject::Create("Framework");
        events = &root.AddComponent<Framework::EventComponent>();
        resource = &root.AddComponent<Framework::ResourceComponent>();
        resource->SetContentRoot(content.Path().string());
        store = &root.AddComponent<Framework::DataTableComponent>();
        subscriptions.push_back(events->Subscribe(
            Framework::LoadDataTableSuccessEventArgs::EventId,
            [this](Framework::EventSender, const Framework::GameEventArgs& e) {
                const auto& s = static_cast<const Framework::LoadDataTableSuccessEventArgs&>(e);
                // The user data is the fixture itself, so a success from a load begun elsewhere is
                // not recorded.
                if (Framework::IsUserData(s.GetUserData(), this))
                    loaded.push_back(s.DataTableAssetName());
            }));
        // Failures are counted without looking at the user data, so a count of zero rules out a
        // failed load from anywhere.
        subscriptions.push_back(events->Subscribe(
            Framework::LoadDataTableFailureEventArgs::EventId,
            [this](Framework::EventSender, const Framework::GameEventArgs&) { ++failures; }));
    }

    // The file has to exist before the load is asked for. The rows are not there on return;
    // callers run frames first.
    void Load(std::string_view tableName, std::string_view assetName, std::string_view text) {
        ::Test::WriteFile(content.Path() / assetName, text);
        Ext::LoadDataTable(*store, tableName, assetName, Framework::UserData(this));
    }

    ::Test::TempDir content;
    Framework::EventComponent* events = nullptr;
    Framework::ResourceComponent* resource = nullptr;
    Framework::DataTableComponent* store = nullptr;
    std::vector<std::string> loaded;
    int failures = 0;
    // Declared last and so destroyed first, while the members its handlers write to still exist.
    std::vector<Framework::EventSubscription> subscriptions;
};

TEST_F(DataTableExtensionTest, TableNamesChooseTheRowTypeAndTheTableName) {
    // A row starts with a tab, then come the id, a column left blank here and the fields: id 1,
    // type 1, then 10 and 0.5.
    Load("Npc", "Assets/Npc.txt", "\t1\t\t1\t10\t0.5\n");
    // "Npc" before the underscore selects DRNpc and "Night" names the table, so two tables of one
    // row type stand side by side.
    Load("Npc_Night", "Assets/NpcNight.txt", "\t2\t\t101\t20\t1\n");
    RunFrames(3);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Assets/Npc.txt", "Assets/NpcNight.txt"}));
    const auto* night = store->GetDataTable<ZIDI::DRNpc>("Night");
    ASSERT_NE(night, nullptr);
    EXPECT_EQ(night->Name(), "Night");
    EXPECT_EQ(night->FullName(), "ZIDI.DRNpc.Night");
    EXPECT_EQ(night->GetDataRow(2)->NpcType(), 101);
    // Still one row: the row with id 2 went to "Night", not to the unnamed table.
    EXPECT_EQ(store->GetDataTable<ZIDI::DRNpc>()->Count(), 1u);
}

TEST_F(DataTableExtensionTest, InvalidNamesAreRefusedWithNoTableAndNoEvent) {
    // The four ways to be refused: no name, more than one underscore, an unknown row type, and
    // nothing before the underscore, which leaves the bare prefix 'ZIDI.DR' as the class name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Data table name is invalid."},
        {"Npc_Night_Two", "Data table name is invalid."},
        {"Weather", "Can not get data row type with class name 'ZIDI.DRWeather'."},
        {"_Night", "Can not get data row type with class name 'ZIDI.DR'."},
    };
    for (const auto& [name, warning] : cases) {
        // Cleared for each name, so a warning from an earlier case cannot satisfy this one.
        log.Clear();
        Ext::LoadDataTable(*store, name, "Assets/X.txt", Framework::UserData(this));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, warning)) << name;
    }
    // Gives a load that was started in spite of the warning time to raise its event.
    RunFrames(3);
    EXPECT_EQ(store->Count(), 0u);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(resource->LoadingCount(), 0u);
}

TEST_F(DataTableExtensionTest, LookupsFindTheFirstMatchingRowInReadOrder) {
    // Rows 9 and 2 both have type 1. Row 9 is read first and must win; a search in id order would
    // answer 2.
    Load("Npc", "Assets/Npc.txt", "\t9\t\t1\t10\t0.5\n\t2\t\t1\t99\t0\n\t3\t\t101\t20\t1\n");
    Load("SceneTheme", "Assets/Theme.txt",
         "\t5\t\t3\t#112233\t#445566\t0.01\n\t1\t\t3\t#000000\t#000000\t0\n");
    // The second level's name is written in quotes, which the reader strips: the lookup below
    // gives 2 without them.
    Load("Level", "Assets/Level.txt", "\t0\t\t1\n\t1\t\t\"2\"\n");
    Load("Player", "Assets/Player.txt", "\t1000\t\t1\t1\t0\t50\t75\t65\n");
    RunFrames(3);
    ASSERT_EQ(loaded.size(), 4u);
    ASSERT_NE(Ext::GetNpcDataByType(*store, 1), nullptr);
    EXPECT_EQ(Ext::GetNpcDataByType(*store, 1)->Id(), 9);
    EXPECT_EQ(Ext::GetNpcDataByType(*store, 5), nullptr);
    ASSERT_NE(Ext::GetThemeDataByIndex(*store, 3), nullptr);
    EXPECT_EQ(Ext::GetThemeDataByIndex(*store, 3)->Id(), 5);
    EXPECT_EQ(Ext::GetThemeDataByIndex(*store, 0), nullptr);
    EXPECT_EQ(Ext::GetLevelAssetNameById(*store, 1), "2");
    EXPECT_FLOAT_EQ(Ext::GetPlayerById(*store, 1000)->MotorSpeed(), 65.f);
    EXPECT_EQ(Ext::GetPlayerById(*store, 1001), nullptr);
}

// The lookups that return a row answer null. The level lookup returns text, so it answers with an
// empty string and logs a warning that names the id.
TEST(DataTableExtensionLookupTest, LookupsWithoutTablesAnswerNone) {
    ::Test::LogCapture log;
    Engine::World world;
    Engine::GameObject& root = Engine::GameObject::Create("Framework");
    const auto& store = root.AddComponent<Framework::DataTableComponent>();
    EXPECT_EQ(Ext::GetNpcDataByType(store, 1), nullptr);
    EXPECT_EQ(Ext::GetThemeDataByIndex(store, 0), nullptr);
    EXPECT_EQ(Ext::GetPlayerById(store, 1000), nullptr);
    EXPECT_EQ(Ext::GetLevelAssetNameById(store, 0), "");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Can not get level '0' from data table."));
}

}  // namespace
