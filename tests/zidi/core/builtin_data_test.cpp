/*
 * Takes the built-in data component through its two start-up steps, build info and default
 * dictionary, with shipped assets, inline text and input that cannot be read. The fixture builds a
 * scene where the component and the localization store are reachable through GameEntry. A test
 * then supplies text, by asset name through ReadFields or directly through a setter, and calls
 * InitBuildInfo or InitDefaultDictionary, which parse what was supplied before. Outcomes are read
 * from the component, the store and the captured log, since a failure leaves a log line and no
 * value.
 */
#include "support/TestWorld.h"

#include "engine/platform/Paths.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "framework/config/ConfigComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "zidi/core/BuiltinDataComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/data/DataHelpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Framework::Language;
using ZIDI::BuiltinDataComponent;

constexpr const char* kBuildInfoAsset = "Assets/GameMain/Configs/BuildInfo.txt";
constexpr const char* kDictionaryAsset = "Assets/GameMain/Configs/DefaultDictionary.xml";

// The built-in data component beside the localization store with the game's
// dictionary parser, both reachable through GameEntry as at launch.
class BuiltinDataTest : public ::Test::WorldFixture {
protected:
    // The content root comes first because the asset names used by the tests are resolved under
    // it, and the data helpers are installed before a dictionary is parsed because they bring the
    // game's dictionary parser.
    BuiltinDataTest() {
        Engine::Paths::SetContentRoot(ZIDI_TEST_CONTENT_DIR);
        auto& services = Engine::GameObject::Create("Framework");
        config = &services.AddComponent<Framework::ConfigComponent>();
        localization = &services.AddComponent<Framework::LocalizationComponent>();
        ZIDI::InstallDataHelpers(*config, *localization);
        // Dictionaries are keyed by language, so the tests need a known one: inline entries marked
        // English apply, while those marked ChineseSimplified do not.
        localization->SetLanguage(Language::English);
        builtin = &Engine::GameObject::Create("BuiltinData").AddComponent<BuiltinDataComponent>();
        // These calls fill GameEntry's slots from the components that exist at that moment, so
        // they must follow the last AddComponent.
        ZIDI::GameEntry::InitBuiltinComponents();
        ZIDI::GameEntry::InitCustomComponents();
    }

    // Feeds the component the way scene data does. The ASSERT leaves only this helper, so after
    // bad JSON the calling test is marked failed but still runs on.
    void ReadFields(std::string_view json) {
        const auto doc = Engine::Document::Parse(json);
        ASSERT_NE(doc, nullptr) << json;
        builtin->ReadFields(doc->Root());
    }
    // Counts lines of Warning level and above, gathered since the fixture was made or the log was
    // last cleared. Setup is therefore covered too.
    std::size_t Warnings() const {
        std::size_t count = 0;
        for (const auto& line : log.Lines())
            count += line.level >= Engine::LogLevel::Warning ? 1 : 0;
        return count;
    }

    Framework::ConfigComponent* config = nullptr;
    Framework::LocalizationComponent* localization = nullptr;
    BuiltinDataComponent* builtin = nullptr;
};

TEST_F(BuiltinDataTest, TheShippedTextsNamedInTheSceneParseInEitherLanguage) {
    for (const Language language : {Language::English, Language::ChineseSimplified}) {
        SCOPED_TRACE(std::string(Framework::LanguageName(language)));
        // Drops the strings of the previous pass, so the progress text found below can only come
        // from the dictionary parsed in this one.
        localization->RemoveAllRawStrings();
        localization->SetLanguage(language);
        // The pieces join into {"buildInfo": "Assets/GameMain/Configs/BuildInfo.txt",
        // "defaultDictionary": "Assets/GameMain/Configs/DefaultDictionary.xml"}.
        ReadFields(std::string(R"({"buildInfo": ")") + kBuildInfoAsset +
                   R"(", "defaultDictionary": ")" + kDictionaryAsset + R"("})");
        builtin->InitBuildInfo();
        builtin->InitDefaultDictionary();
        ASSERT_TRUE(builtin->GetBuildInfo().has_value());
        EXPECT_FALSE(builtin->GetBuildInfo()->GameVersion.empty());
        EXPECT_GT(builtin->GetBuildInfo()->InternalGameVersion, 0);
        // The splash screen shows its progress before any dictionary is preloaded.
        const std::string progress = localization->GetString("Loading.progress", 42);
        // The wording differs by language, so only the inserted number is looked for: a text such
        // as "Loading {0}%" becomes "Loading 42%".
        EXPECT_NE(progress.find("42"), std::string::npos) << progress;
        EXPECT_EQ(Warnings(), 0u);
    }
}

TEST_F(BuiltinDataTest, InlineBuildInfoFillsEveryMemberByName) {
    builtin->SetBuildInfoText(R"({"GameVersion": "1.2.3", "InternalGameVersion": 45,
        "CheckVersionUrl": "check", "WindowsAppUrl": "win", "MacOSAppUrl": "mac",
        "IOSAppUrl": "ios", "AndroidAppUrl": "android", "Unknown": true})");
    builtin->InitBuildInfo();
    ASSERT_TRUE(builtin->GetBuildInfo().has_value());
    const ZIDI::BuildInfo& info = *builtin->GetBuildInfo();
    EXPECT_EQ(info.GameVersion, "1.2.3");
    EXPECT_EQ(info.InternalGameVersion, 45);
    EXPECT_EQ(info.CheckVersionUrl, "check");
    EXPECT_EQ(info.WindowsAppUrl, "win");
    EXPECT_EQ(info.MacOSAppUrl, "mac");
    EXPECT_EQ(info.IOSAppUrl, "ios");
    EXPECT_EQ(info.AndroidAppUrl, "android");
    // The extra member "Unknown" is passed over without a warning, unlike a known member of the
    // wrong kind.
    EXPECT_EQ(Warnings(), 0u);
}

TEST_F(BuiltinDataTest, BuildInfoThatCannotBeReadLeavesNoneAndStartUpGoesOn) {
    // Absent and empty text are treated alike and give only an Info line. Text that is there but
    // is not a JSON object gives a Warning, and that includes "[1, 2]", which is valid JSON of the
    // wrong shape.
    const struct {
        const char* name = nullptr;
        std::optional<std::string> text;
        Engine::LogLevel level{};
        const char* line = nullptr;
    } cases[] = {
        {"no asset", std::nullopt, Engine::LogLevel::Info, "Build info can not be found or empty."},
        {"empty text", std::string(), Engine::LogLevel::Info,
         "Build info can not be found or empty."},
        {"not JSON", std::string("GameVersion = 1"), Engine::LogLevel::Warning,
         "Parse build info failure."},
        {"cut short", std::string(R"({"GameVersion": "1.0")"), Engine::LogLevel::Warning,
         "Parse build info failure."},
        {"an array", std::string("[1, 2]"), Engine::LogLevel::Warning, "Parse build info failure."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases expect the same line, so without this a line left by an earlier case would
        // satisfy the check.
        log.Clear();
        builtin->SetBuildInfoText(c.text);
        builtin->InitBuildInfo();
        EXPECT_FALSE(builtin->GetBuildInfo().has_value());
        EXPECT_TRUE(log.Contains(c.level, c.line));
    }
}

TEST_F(BuiltinDataTest, BuildInfoMembersOfTheWrongKindKeepTheirDefaults) {
    builtin->SetBuildInfoText(R"({"GameVersion": 7, "InternalGameVersion": "nine",
        "AndroidAppUrl": "android"})");
    builtin->InitBuildInfo();
    // Members are judged one by one: 7 is not a string and "nine" is not a number, so those two
    // keep "" and 0, while the rest of the object is still read.
    ASSERT_TRUE(builtin->GetBuildInfo().has_value());
    EXPECT_EQ(builtin->GetBuildInfo()->GameVersion, "");
    EXPECT_EQ(builtin->GetBuildInfo()->InternalGameVersion, 0);
    EXPECT_EQ(builtin->GetBuildInfo()->AndroidAppUrl, "android");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "GameVersion"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "InternalGameVersion"));
    EXPECT_FALSE(log.Contains("Parse build info failure."));
}

TEST_F(BuiltinDataTest, AssetNamesThatReachNothingAreReportedAndSkipped) {
    for (const char* name : {"Assets/GameMain/Configs/NoSuchBuildInfo.txt", "../outside.txt"}) {
        SCOPED_TRACE(name);
        log.Clear();
        ReadFields(std::string(R"({"buildInfo": ")") + name + R"(", "defaultDictionary": ")" +
                   name + R"("})");
        // The asset is looked up while the fields are read, so the warning is there before either
        // Init call. A name that leads out of the content root ends the same way as one that does
        // not exist.
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                                 std::string("Can not find built-in asset '") + name + "'."));
        // With no text loaded, both steps take the same quiet path as a scene that names no asset.
        builtin->InitBuildInfo();
        builtin->InitDefaultDictionary();
        EXPECT_FALSE(builtin->GetBuildInfo().has_value());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Build info can not be found or empty."));
        EXPECT_TRUE(
            log.Contains(Engine::LogLevel::Info, "Default dictionary can not be found or empty."));
    }
}

TEST_F(BuiltinDataTest, DefaultDictionaryFailuresAreReportedAndStartUpGoesOn) {
    const struct {
        const char* name = nullptr;
        std::optional<std::string> text;
        Engine::LogLevel level{};
        const char* line = nullptr;
    } cases[] = {
        {"no asset", std::nullopt, Engine::LogLevel::Info,
         "Default dictionary can not be found or empty."},
        {"empty text", std::string(), Engine::LogLevel::Info,
         "Default dictionary can not be found or empty."},
        {"not XML", std::string("<Dictionaries><Dictionary"), Engine::LogLevel::Warning,
         "Parse default dictionary failure."},
        {"a key twice", std::string(R"(<Dictionaries><Dictionary Language="English">
             <String Key="twice" Value="1"/><String Key="twice" Value="2"/>
           </Dictionary></Dictionaries>)"),
         Engine::LogLevel::Warning, "Parse default dictionary failure."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // Empties the store so that each case starts without keys from the one before. The
        // repeated key in the last case then clashes only with its own twin, which is enough to
        // fail the parse of otherwise well-formed XML.
        localization->RemoveAllRawStrings();
        builtin->SetDefaultDictionaryText(c.text);
        builtin->InitDefaultDictionary();
        EXPECT_TRUE(log.Contains(c.level, c.line));
    }
}

TEST_F(BuiltinDataTest, ADictionaryOnlyForAnotherLanguageParsesAndAddsNothing) {
    builtin->SetDefaultDictionaryText(R"(<Dictionaries><Dictionary Language="ChineseSimplified">
        <String Key="Loading.progress" Value="加载中 {0}%"/></Dictionary></Dictionaries>)");
    builtin->InitDefaultDictionary();
    // The fixture's language is English, so the entry is skipped. That counts as success: nothing
    // is added and nothing is warned about.
    EXPECT_EQ(localization->DictionaryCount(), 0u);
    EXPECT_EQ(Warnings(), 0u);
}

TEST_F(BuiltinDataTest, WithoutALocalizationStoreTheDictionaryIsReportedNotParsed) {
    // The slot reads as none once its service has gone.
    Engine::World::Get().Destroy(localization->GetGameObject());
    // Destruction takes effect at the end of a frame, so one has to run before the slot reads as
    // none.
    RunFrames(1);
    builtin->SetDefaultDictionaryText(R"(<Dictionaries><Dictionary Language="English">
        <String Key="Loading.progress" Value="Loading {0}%"/></Dictionary></Dictionaries>)");
    builtin->InitDefaultDictionary();
    // The text itself is valid and in the current language, so the missing store alone causes the
    // failure line.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Parse default dictionary failure."));
}

}  // namespace
