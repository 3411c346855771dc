/*
 * Checks the small helpers of the game's core: the singleton that lives in the scene, readable
 * type names, adding components to objects found by name, asset paths, URL escaping and JSON
 * conversion. Tests that need scene objects run in a fixture with a fresh world, while the helpers
 * that only turn text or values into others mostly use plain tests without one. Lookups that miss
 * come back as null or an empty optional, and the tests also check that a miss leaves nothing
 * behind.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "framework/localization/LocalizationComponent.h"
#include "zidi/core/AssetUtility.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/GameJsonHelper.h"
#include "zidi/core/SingletonMono.h"
#include "zidi/core/Utils.h"
#include "zidi/core/WebUtility.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Director final : public ZIDI::SingletonMono<Director> {};
// Has no behaviour of its own; the tests use it to see where a component was put and how many were
// added.
class Marker final : public Engine::Behaviour {};

// Tells creation from reuse: Instance() names the object it makes after the type, so a count of 0
// for "Director" means it made none.
std::size_t CountObjectsNamed(Engine::World& world, std::string_view name) {
    std::size_t n = 0;
    world.Scenes().ForEachObject([&](Engine::GameObject& o) { n += o.Name() == name ? 1 : 0; },
                                 true);
    return n;
}

using CoreUtilitiesTest = Test::WorldFixture;

TEST_F(CoreUtilitiesTest, SingletonIsCreatedOnceAndNamedAfterItsType) {
    Director& first = Director::Instance();
    Director& second = Director::Instance();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.GetGameObject().Name(), "Director");
    EXPECT_EQ(CountObjectsNamed(world(), "Director"), 1u);
}

TEST_F(CoreUtilitiesTest, SingletonPrefersThePlacedOneAndReplacesADestroyedOne) {
    // The object has another name on purpose, so one called "Director" would show that Instance()
    // had made its own instead of finding this one.
    Director& placed = Engine::GameObject::Create("Placed").AddComponent<Director>();
    EXPECT_EQ(&Director::Instance(), &placed);
    EXPECT_EQ(CountObjectsNamed(world(), "Director"), 0u);

    world().Destroy(placed.GetGameObject());
    // Asked for before any frame has run, while the destroyed object still waits for removal. A
    // lookup that still accepted it would return a component about to vanish.
    Director& replacement = Director::Instance();
    EXPECT_NE(&replacement, &placed) << "an object being destroyed counts as gone at once";
    // Carries out the pending removal, which must not disturb the replacement.
    RunFrames(1);
    EXPECT_EQ(&Director::Instance(), &replacement);
    EXPECT_EQ(CountObjectsNamed(world(), "Director"), 1u);
}

TEST_F(CoreUtilitiesTest, BareTypeNameDropsNamespaces) {
    EXPECT_EQ(ZIDI::Utils::BareTypeName(typeid(Engine::GameObject)), "GameObject");
    // Only the qualifier of the outer name goes; the template argument keeps its own. Cutting at
    // the last "::" would leave just "Director>".
    EXPECT_EQ(ZIDI::Utils::BareTypeName(typeid(ZIDI::SingletonMono<Director>)),
              "SingletonMono<(anonymous namespace)::Director>");
}

// Builds three small trees: END with EndLine below it, Roadblock with Block1 to Block3 in that
// order, and Oiltank with no children.
class UtilsTest : public Test::WorldFixture {
protected:
    UtilsTest() {
        Engine::Transform& obstacle = end.GetTransform();
        Engine::GameObject::Create("EndLine", &obstacle);
        Engine::GameObject& group = Engine::GameObject::Create("Roadblock");
        Engine::GameObject::Create("Block1", &group.GetTransform());
        Engine::GameObject::Create("Block2", &group.GetTransform());
        Engine::GameObject::Create("Block3", &group.GetTransform());
        Engine::GameObject::Create("Oiltank");
    }
    // This initialiser runs after the base class has made the world and before the constructor
    // body, which needs the object as a parent.
    Engine::GameObject& end = Engine::GameObject::Create("END");
};

TEST_F(UtilsTest, SingleObjectIsFoundBelowTheRootOrAnywhere) {
    Marker* below = ZIDI::Utils::AddComponentToSingleGoInScene<Marker>("EndLine", &end);
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->GetGameObject().Name(), "EndLine");

    Marker* anywhere = ZIDI::Utils::AddComponentToSingleGoInScene<Marker>("Block2", nullptr);
    ASSERT_NE(anywhere, nullptr);
    EXPECT_EQ(anywhere->GetGameObject().Name(), "Block2");

    // EndLine exists, but not below Oiltank, so a given root limits the search and there is no
    // fallback to the whole scene.
    Engine::GameObject& oiltank = *world().Scenes().FindObjectByName("Oiltank");
    EXPECT_EQ(ZIDI::Utils::AddComponentToSingleGoInScene<Marker>("EndLine", &oiltank), nullptr);
    EXPECT_EQ(ZIDI::Utils::AddComponentToSingleGoInScene<Marker>("Nowhere", nullptr), nullptr);
    EXPECT_EQ(world().Scenes().FindObjectsOfType<Marker>().size(), 2u) << "a miss adds nothing";
}

TEST_F(UtilsTest, GroupChildrenGetOneComponentEachInChildOrder) {
    const auto blocks = ZIDI::Utils::AddComponentToGrounpGoInScene<Marker>("Roadblock", nullptr);
    ASSERT_TRUE(blocks.has_value());
    ASSERT_EQ(blocks->size(), 3u);
    EXPECT_EQ((*blocks)[0]->GetGameObject().Name(), "Block1");
    EXPECT_EQ((*blocks)[2]->GetGameObject().Name(), "Block3");

    // A group without children gives an empty list, while a group that is not found gives no list,
    // so callers can tell the two apart.
    const auto empty = ZIDI::Utils::AddComponentToGrounpGoInScene<Marker>("Oiltank", nullptr);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(
        ZIDI::Utils::AddComponentToGrounpGoInScene<Marker>("Gearwheel", nullptr).has_value());
}

TEST(AssetUtilityTest, FullNamesFollowTheShippedLayout) {
    using namespace ZIDI::AssetUtility;
    // The flag picks the extension: true gives ".bytes", false the text form, which is ".txt" for
    // configs and tables and ".xml" for dictionaries.
    const std::pair<std::string, std::string> cases[] = {
        {GetConfigAsset("DefaultConfig", false), "Assets/GameMain/Configs/DefaultConfig.txt"},
        {GetConfigAsset("DefaultConfig", true), "Assets/GameMain/Configs/DefaultConfig.bytes"},
        {GetDataTableAsset("Level", false), "Assets/GameMain/DataTables/Level.txt"},
        {GetDataTableAsset("Level", true), "Assets/GameMain/DataTables/Level.bytes"},
        {GetDictionaryAsset("ChineseSimplified", "Default", false),
         "Assets/GameMain/Localization/ChineseSimplified/Dictionaries/Default.xml"},
        {GetDictionaryAsset("English", "Default", true),
         "Assets/GameMain/Localization/English/Dictionaries/Default.bytes"},
        {GetFontAsset("MainFont"), "Assets/GameMain/Fonts/MainFont.ttf"},
        {GetTextFontAsset("MainFont"), "Assets/GameMain/Fonts/MainFont.font"},
        {GetSceneAsset("Level3"), "Assets/GameMain/Scenes/Level/Level3.scene"},
        {GetMusicAsset("Bgm"), "Assets/GameMain/Music/Bgm.mp3"},
        {GetSoundAsset("Hit"), "Assets/GameMain/Sounds/Hit.wav"},
        {GetEntityAsset("Player"), "Assets/GameMain/Entities/Player.template"},
        {GetUIFormAsset("HomeForm"), "Assets/GameMain/UI/UIForms/HomeForm.template"},
        {GetUISoundAsset("Click"), "Assets/GameMain/UI/UISounds/Click.wav"},
        {GetUISpriteAsset("Coin"), "Assets/GameMain/UI/UISprites/Coin.png"},
        // Braces in a short name are text, not placeholders.
        {GetSoundAsset("{0}"), "Assets/GameMain/Sounds/{0}.wav"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
    // The two functions must agree even on an empty name or one with a slash.
    for (const char* name : {"Level1", "Level12", "", "a/b"})
        EXPECT_EQ(GetSceneAsset(name), GetLevelSceneAsset(name));
}

TEST_F(CoreUtilitiesTest, DictionaryFolderIsTheCurrentLanguage) {
    using ZIDI::AssetUtility::GetDictionaryAsset;
    // With no store to ask, the folder falls back to English.
    EXPECT_EQ(GetDictionaryAsset("Default", false),
              "Assets/GameMain/Localization/English/Dictionaries/Default.xml")
        << "no localization store";
    auto& localization =
        Engine::GameObject::Create("Localization").AddComponent<Framework::LocalizationComponent>();
    localization.SetLanguage(Framework::Language::ChineseSimplified);
    // Creating the store does not fill GameEntry's slot; this call does, before the name is asked
    // for again.
    ZIDI::GameEntry::InitBuiltinComponents();
    EXPECT_EQ(GetDictionaryAsset("Default", false),
              "Assets/GameMain/Localization/ChineseSimplified/Dictionaries/Default.xml");
    // A source set by hand wins over the store, which still says ChineseSimplified here.
    ZIDI::AssetUtility::SetLanguageNameSource([] { return std::string("French"); });
    EXPECT_EQ(GetDictionaryAsset("Default", true),
              "Assets/GameMain/Localization/French/Dictionaries/Default.bytes");
    // An empty function takes the source away again, so that "French" does not carry over into
    // another test.
    ZIDI::AssetUtility::SetLanguageNameSource({});
}

TEST(WebUtilityTest, EscapesEverythingOutsideTheUnreservedSet) {
    using namespace ZIDI::WebUtility;
    // A space becomes "%20", not "+", which matches the decoding side, where "+" stays a plus.
    EXPECT_EQ(EscapeString("a b&c"), "a%20b%26c");
    EXPECT_EQ(EscapeString("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(EscapeString("100%/+?"), "100%25%2F%2B%3F");
    EXPECT_EQ(EscapeString("\xE4\xB8\xAD"), "%E4%B8%AD") << "UTF-8 bytes one by one";
    for (const char* s : {"a b&c", "\xE4\xB8\xAD\xE6\x96\x87 ~x", "%", ""})
        EXPECT_EQ(UnescapeString(EscapeString(s)), s);
    // Lower-case hex digits are accepted, although escaping writes upper-case ones.
    EXPECT_EQ(UnescapeString("%e4%b8%ad"), "\xE4\xB8\xAD");
    // "%+%" and "%zz" lack hex digits and "%4" is one digit short, so each is copied through
    // unchanged.
    EXPECT_EQ(UnescapeString("50%+%zz%4"), "50%+%zz%4") << "broken escapes stay as they are";
}

// The defaults of Count, Ratio and Name differ from zero and empty, so a kept default can be told
// from a cleared value.
struct Sample {
    int Count = 7;
    float Ratio = 0.5f;
    bool Flag = false;
    std::string Name = "none";
    std::vector<std::string> Tags;

    // Self is a template parameter so that one list can serve a const object being written and a
    // mutable one being read. The order of the calls is the order of the members in the output.
    template <class Self, class Visitor>
    static void JsonFields(Self& self, Visitor& v) {
        v("Count", self.Count);
        v("Ratio", self.Ratio);
        v("Flag", self.Flag);
        v("Name", self.Name);
        v("Tags", self.Tags);
    }
};

TEST(GameJsonHelperTest, RoundTripKeepsMemberOrderAndDefaultsForMissingMembers) {
    Sample s;
    s.Count = 3;
    s.Flag = true;
    s.Name = "x\"y";
    s.Tags = {"a", "b"};
    const std::string json = ZIDI::GameJsonHelper::ToJson(s);
    EXPECT_EQ(json, R"({"Count":3,"Ratio":0.5,"Flag":true,"Name":"x\"y","Tags":["a","b"]})");
    const auto back = ZIDI::GameJsonHelper::ToObject<Sample>(json);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Count, 3);
    EXPECT_EQ(back->Tags, s.Tags);

    const auto partial = ZIDI::GameJsonHelper::ToObject<Sample>(R"({"Name":"n","Unknown":1})");
    ASSERT_TRUE(partial.has_value());
    EXPECT_EQ(partial->Name, "n");
    EXPECT_EQ(partial->Count, 7);
}

TEST(GameJsonHelperTest, BadTextOrMembersNeverThrow) {
    ::Test::LogCapture log;
    std::string error;
    // Holds both broken text, such as the trailing comma, and valid JSON that is not an object,
    // such as "42" and "null".
    for (const char* text : {"", "{", "[1,2]", "42", "null", "{\"Count\":1,}"}) {
        // Cleared each time so that a message from the previous text cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(ZIDI::GameJsonHelper::ToObject<Sample>(text, &error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // No value is converted: "3" does not become 3, nor does 1 become true. Each of the five known
    // members logs one line, and the unknown X logs none, hence the count of 5.
    const auto wrong = ZIDI::GameJsonHelper::ToObject<Sample>(
        R"({"Count":"3","Ratio":true,"Flag":1,"Name":5,"Tags":[1],"X":0})");
    ASSERT_TRUE(wrong.has_value());
    EXPECT_EQ(wrong->Count, 7);
    EXPECT_EQ(wrong->Name, "none");
    EXPECT_EQ(log.Count("the default value is kept"), 5u);

    // 4294967296 is 2 to the power 32, so cutting it to 32 bits would give 0 instead of the
    // default 7.
    const auto huge = ZIDI::GameJsonHelper::ToObject<Sample>(R"({"Count":4294967296})");
    ASSERT_TRUE(huge.has_value());
    EXPECT_EQ(huge->Count, 7) << "a value past 32 bits is refused, not wrapped";
}

TEST(GameJsonHelperTest, ToObjectWithARuntimeTypeIsNotSupported) {
    try {
        // The call has to throw; if it returns, the next line fails the test.
        ZIDI::GameJsonHelper::ToObject(typeid(Sample), "{}");
        FAIL() << "expected NotSupportedError";
    } catch (const ZIDI::NotSupportedError& e) {
        EXPECT_STREQ(e.what(), "ToObject(Type objectType, string json)");
    }
}

}  // namespace
