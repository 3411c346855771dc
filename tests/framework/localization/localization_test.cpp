/*
 * Covers the language names, the mapping from locale strings to languages, and the localization
 * component with its dictionary. The component keeps raw strings by key and formats them at
 * lookup. Dictionary files are read through the resource component and handed to a parser hook
 * that the test sets, and the result comes back as an event. The fixture collects these events as
 * texts in one list, so the order of successes and failures can be compared after some frames have
 * run.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/resource/ResourceComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Framework::Language;
using Framework::LocalizationComponent;

TEST(LanguageTest, NamesRoundTripExactly) {
    // Walks the enum by number, which needs values without gaps from 0 and Vietnamese as the last.
    // A language added after it would not be covered.
    for (int i = 0; i <= static_cast<int>(Language::Vietnamese); ++i) {
        const auto language = static_cast<Language>(i);
        EXPECT_EQ(Framework::ParseLanguage(Framework::LanguageName(language)), language);
    }
    EXPECT_EQ(Framework::LanguageName(Language::ChineseSimplified), "ChineseSimplified");
    EXPECT_EQ(Framework::LanguageName(Language::ChineseTraditional), "ChineseTraditional");
    // Names are matched with their case, so "english" is no language; an unknown name gives no
    // value and not Unspecified.
    EXPECT_EQ(Framework::ParseLanguage("english"), std::nullopt);
    EXPECT_EQ(Framework::ParseLanguage(""), std::nullopt);
}

TEST(LanguageTest, LocalesMapToLanguages) {
    // Both separators occur, and an encoding suffix doesn't matter. For Chinese the region or the
    // script decides: CN and Hans give simplified, TW and Hant traditional. A plain language name
    // works too, while "C" and an empty locale say nothing about the language.
    const std::vector<std::pair<const char*, Language>> cases = {
        {"en_US.UTF-8", Language::English},
        {"zh_CN.UTF-8", Language::ChineseSimplified},
        {"zh-Hans", Language::ChineseSimplified},
        {"zh_TW", Language::ChineseTraditional},
        {"zh-Hant-HK", Language::ChineseTraditional},
        {"ko", Language::Korean},
        {"ja_JP", Language::Japanese},
        {"pt_BR", Language::PortugueseBrazil},
        {"Korean", Language::Korean},
        {"C", Language::Unspecified},
        {"", Language::Unspecified},
    };
    for (const auto& [locale, language] : cases) {
        EXPECT_EQ(Framework::LanguageFromLocale(locale), language) << locale;
    }
}

class LocalizationTest : public ::Test::WorldFixture {
protected:
    LocalizationTest() {
        Engine::GameObject& root = Engine::GameObject::Create("Framework");
        events = &root.AddComponent<Framework::EventComponent>();
        resource = &root.AddComponent<Framework::ResourceComponent>();
        resource->SetContentRoot(content.Path().string());
        localization = &root.AddComponent<LocalizationComponent>();
        subscriptions.push_back(events->Subscribe(
            Framework::LoadDictionarySuccessEventArgs::EventId,
            [this](Framework::EventSender, const Framework::GameEventArgs& e) {
                const auto& s = static_cast<const Framework::LoadDictionarySuccessEventArgs&>(e);
                outcomes.push_back("ok " + s.DictionaryAssetName());
            }));
        subscriptions.push_back(events->Subscribe(
            Framework::LoadDictionaryFailureEventArgs::EventId,
            [this](Framework::EventSender, const Framework::GameEventArgs& e) {
                const auto& f = static_cast<const Framework::LoadDictionaryFailureEventArgs&>(e);
                outcomes.push_back("fail " + f.DictionaryAssetName());
            }));
    }

    ::Test::TempDir content;
    Framework::EventComponent* events = nullptr;
    Framework::ResourceComponent* resource = nullptr;
    LocalizationComponent* localization = nullptr;
    std::vector<std::string> outcomes;
    // Destroyed before the outcomes list, which the handlers reach through this.
    std::vector<Framework::EventSubscription> subscriptions;
};

TEST_F(LocalizationTest, CurrentLanguageFallsBackToTheSystemLanguage) {
    EXPECT_EQ(localization->GetLanguage(), Language::Unspecified);
    localization->SetSystemLanguage(Language::Korean);
    // No language has been set yet, so the system language answers. Once one is set it wins, and
    // the system language keeps its own value.
    EXPECT_EQ(localization->GetLanguage(), Language::Korean);
    localization->SetLanguage(Language::English);
    EXPECT_EQ(localization->GetLanguage(), Language::English);
    EXPECT_EQ(localization->GetSystemLanguage(), Language::Korean);
}

TEST_F(LocalizationTest, RawStringsAreUniqueAndFormattedAtLookup) {
    EXPECT_TRUE(localization->AddRawString("home_level", "Level {0}"));
    EXPECT_FALSE(localization->AddRawString("home_level", "Other"));
    EXPECT_FALSE(localization->AddRawString("", "Empty"));
    EXPECT_EQ(localization->GetString("home_level", 7), "Level 7");
    // Without arguments the text is not formatted at all, so the placeholder stays as it is.
    EXPECT_EQ(localization->GetString("home_level"), "Level {0}");
    EXPECT_EQ(localization->GetRawString("home_level"), "Level {0}");
    // For a missing key GetString answers with the key itself, so a gap shows up on screen, while
    // GetRawString answers with an empty text.
    EXPECT_EQ(localization->GetString("missing_key", 3), "missing_key");
    EXPECT_EQ(localization->GetRawString("missing_key"), "");
    EXPECT_TRUE(localization->AddRawString("two", "{1} then {0}"));
    // Placeholders count the arguments from 0 whatever their place in the text: {1} is 2 and {0}
    // is "a".
    EXPECT_EQ(localization->GetString("two", "a", 2), "2 then a");
    // Too few arguments: the text comes back unformatted, with a warning.
    EXPECT_EQ(localization->GetString("two", "a"), "{1} then {0}");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Can not format text"));
    EXPECT_TRUE(localization->RemoveRawString("two"));
    // Only home_level is left: the refused additions were not counted and "two" has been removed.
    EXPECT_EQ(localization->DictionaryCount(), 1u);
}

// A dictionary string asking for a width of two billion characters would
// have padded its text to gigabytes; widths and precisions of up to four
// digits still format, and "{{" is no field.
TEST_F(LocalizationTest, AnOversizedWidthIsRefusedAndTheTextComesBackAsItIs) {
    struct Case {
        const char* raw;
        const char* formatted;
    };
    // The number of digits decides: 2000000000 has ten and 99999 has five, so both texts come back
    // raw. The width 6 pads "7" with five spaces. In the last row the digits stand between escaped
    // braces, so they are plain text although there are eight of them.
    const Case cases[] = {
        {"[{0:2000000000}]", "[{0:2000000000}]"},
        {"{0:.99999f}", "{0:.99999f}"},
        {"[{0:>6}]", "[     7]"},
        {"{0:.2f} of {{12345678}}", "7.00 of {12345678}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        ASSERT_TRUE(localization->AddRawString("wide", c.raw));
        // The argument is a double because the precision formats with f need a floating-point
        // value.
        EXPECT_EQ(localization->GetString("wide", 7.0), c.formatted);
        // Frees the key for the next row, since adding a key that exists is refused.
        localization->RemoveRawString("wide");
    }
    // Two of the four rows go over the limit, and each is logged once.
    EXPECT_EQ(log.Count("has more than 4 digits"), 2u);
}

TEST_F(LocalizationTest, ReadGoesThroughTheParserHookAndReportsOnTheEventBus) {
    ::Test::WriteFile(content.Path() / "Assets/D.xml", "k=v");
    localization->SetDictionaryParser(
        [](LocalizationComponent& l, std::string_view text, const Framework::UserData&) {
            // Splits "k=v" at the first equals sign. The result of AddRawString is also the
            // parser's verdict, so a key that exists already turns the whole read into a failure.
            const std::size_t eq = text.find('=');
            return l.AddRawString(text.substr(0, eq), text.substr(eq + 1));
        });
    localization->ReadData("Assets/D.xml");
    localization->ReadData("Assets/D.xml");  // the same key again: refused
    localization->ReadData("Assets/None.xml");
    RunFrames(3);
    // The second read fails in the parser because "k" is taken, the third because there is no such
    // file. The events arrive in the order of the requests.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"ok Assets/D.xml", "fail Assets/D.xml",
                                                  "fail Assets/None.xml"}));
    // The value of the first read is still there after the failed ones.
    EXPECT_EQ(localization->GetString("k"), "v");
}

TEST_F(LocalizationTest, ParseWithoutAParserFails) {
    // The fixture sets no parser, so the text can't be handed to anyone: the call returns false
    // and logs a warning.
    EXPECT_FALSE(localization->ParseData("<Dictionaries/>"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "There is no dictionary parser"));
}

}  // namespace
