/*
 * Feeds XML text straight to XmlLocalizationHelper and checks what reaches the localization
 * component. The current language decides which Dictionary element is read, so each test depends
 * on the language set at that moment. Strings go into the component one by one as they are read,
 * and a parse that fails partway keeps those already added. Refusals are told by a false result
 * together with a logged warning.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/localization/LocalizationComponent.h"
#include "zidi/data/XmlLocalizationHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Framework::Language;

class XmlLocalizationTest : public ::Test::WorldFixture {
protected:
    XmlLocalizationTest()
        : localization(
              Engine::GameObject::Create("L").AddComponent<Framework::LocalizationComponent>()) {
        localization.SetLanguage(Language::English);
    }
    // Calls the helper directly, without a file or an event, so the result is known at once and no
    // frames are needed.
    bool Parse(std::string_view xml) {
        return ZIDI::XmlLocalizationHelper::ParseData(localization, xml, {});
    }

    Framework::LocalizationComponent& localization;
};

// Holds decoys beside the real strings: an Other element marked English and a Note inside the
// English dictionary. Neither may be read. The quote entry covers XML escapes, and the Chinese one
// text outside ASCII.
constexpr std::string_view kTwoLanguages = R"(<?xml version="1.0" encoding="UTF-8"?>
<Dictionaries>
  <!-- comment -->
  <Other Language="English"><String Key="ignored" Value="x"/></Other>
  <Dictionary Language="English">
    <String Key="home_level" Value="Level {0}"/>
    <Note Key="not_a_string" Value="x"/>
    <String Key="quote" Value="&quot;Run&quot; &amp; go"/>
  </Dictionary>
  <Dictionary Language="ChineseSimplified">
    <String Key="home_level" Value="第{0}关"/>
  </Dictionary>
</Dictionaries>)";

TEST_F(XmlLocalizationTest, OnlyTheCurrentLanguageIsRead) {
    ASSERT_TRUE(Parse(kTwoLanguages));
    // Two are home_level and quote; the keys "ignored" and "not_a_string" have been passed over.
    EXPECT_EQ(localization.DictionaryCount(), 2u);
    EXPECT_EQ(localization.GetString("home_level", 3), "Level 3");
    EXPECT_EQ(localization.GetRawString("quote"), "\"Run\" & go");

    // Both languages use the key home_level, and a key already present fails the parse, so the
    // English strings must go first.
    localization.RemoveAllRawStrings();
    localization.SetLanguage(Language::ChineseSimplified);
    ASSERT_TRUE(Parse(kTwoLanguages));
    EXPECT_EQ(localization.GetString("home_level", 3), "第3关");
    EXPECT_EQ(localization.DictionaryCount(), 1u);
    // Skipping foreign elements and other languages is normal and must log nothing.
    EXPECT_TRUE(log.Lines().empty());
}

// Finding no strings for the current language counts as success, not as an error.
TEST_F(XmlLocalizationTest, DictionaryOfAnotherLanguageOnlyAddsNothing) {
    EXPECT_TRUE(Parse(
        R"(<Dictionaries><Dictionary Language="Korean"><String Key="a" Value="b"/></Dictionary></Dictionaries>)"));
    EXPECT_EQ(localization.DictionaryCount(), 0u);
}

// Strings are added in document order and the parse stops at the clash. "first" is kept, the old
// value is not overwritten, and "after" is never reached.
TEST_F(XmlLocalizationTest, KeyAlreadyInTheStoreFailsTheParse) {
    ASSERT_TRUE(localization.AddRawString("Loading.progress", "Loading {0}%"));
    EXPECT_FALSE(Parse(R"(<Dictionaries><Dictionary Language="English">
        <String Key="first" Value="1"/>
        <String Key="Loading.progress" Value="again"/>
        <String Key="after" Value="2"/>
      </Dictionary></Dictionaries>)"));
    EXPECT_TRUE(log.Contains(
        Engine::LogLevel::Warning,
        "Can not add raw string with key 'Loading.progress' which may be invalid or duplicate."));
    EXPECT_EQ(localization.GetRawString("Loading.progress"), "Loading {0}%");
    EXPECT_TRUE(localization.HasRawString("first"));
    EXPECT_FALSE(localization.HasRawString("after"));

    log.Clear();
    // The same rule holds within one document: the second "twice" meets the one just added.
    EXPECT_FALSE(Parse(R"(<Dictionaries><Dictionary Language="English">
        <String Key="twice" Value="1"/><String Key="twice" Value="2"/></Dictionary></Dictionaries>)"));
    EXPECT_TRUE(
        log.Contains("Can not add raw string with key 'twice' which may be invalid or duplicate."));
}

TEST_F(XmlLocalizationTest, MalformedDocumentsFailWithTheExceptionWarning) {
    // Each document breaks one rule: unclosed elements, a wrong root, a missing attribute, an
    // empty key, no text, and a value of 64 * 1024 + 1 = 65537 bytes, one over the limit.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<Dictionaries><Dictionary Language=\"English\">",
         "Can not parse dictionary data with exception '"},
        {"<Strings/>", "Root element 'Dictionaries' is missing."},
        {"<Dictionaries><Dictionary><String Key=\"a\" Value=\"b\"/></Dictionary></Dictionaries>",
         "Element 'Dictionary' has no attribute 'Language'."},
        {"<Dictionaries><Dictionary Language=\"English\"><String "
         "Key=\"a\"/></Dictionary></Dictionaries>",
         "Element 'String' has no attribute 'Value'."},
        {"<Dictionaries><Dictionary Language=\"English\"><String Key=\"\" "
         "Value=\"b\"/></Dictionary></Dictionaries>",
         "Key is invalid."},
        {"", "Can not parse dictionary data with exception '"},
        {"<Dictionaries><Dictionary Language=\"English\"><String Key=\"long\" Value=\"" +
             std::string(64 * 1024 + 1, 'x') + "\"/></Dictionary></Dictionaries>",
         "A string of 65537 bytes is longer than the 65536 a dictionary string may hold."},
    };
    for (const auto& [xml, warning] : cases) {
        log.Clear();
        // Cut to 120 characters so that the oversized document does not flood the failure message.
        EXPECT_FALSE(Parse(xml)) << xml.substr(0, 120);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, warning)) << xml.substr(0, 120);
        // The general warning must be there in each case, along with the particular reason checked
        // above.
        EXPECT_TRUE(
            log.Contains(Engine::LogLevel::Warning, "Can not parse dictionary data with exception"))
            << xml.substr(0, 120);
    }
    // No document has a good string ahead of its fault, so nothing may have been added.
    EXPECT_EQ(localization.DictionaryCount(), 0u);
}

}  // namespace
