/*
 * Maps languages to names and back, and picks a language for what a device reports. The enum value
 * doubles as the index into the name table, so LanguageName is a lookup and ParseLanguage a linear
 * search of the same table. LanguageFromLocale tries the text as a name first, then cuts it into a
 * language code and a region, decides the codes that need the region by hand, and looks the others
 * up in the code table. Nothing here keeps state.
 */
#include "framework/localization/Language.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace Framework {
namespace {

// Entry i names the enumerator of value i, so both must stay in the same order.
constexpr std::array<std::string_view, 51> kNames = {
    "Unspecified",
    "Afrikaans",
    "Albanian",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "ChineseSimplified",
    "ChineseTraditional",
    "Croatian",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "Georgian",
    "German",
    "Greek",
    "Hebrew",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Macedonian",
    "Malayalam",
    "Norwegian",
    "Persian",
    "Polish",
    "PortugueseBrazil",
    "PortuguesePortugal",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "SerbianCyrillic",
    "SerbianLatin",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
};
// Catches an enumerator added before Vietnamese without a table entry, but not two entries in
// swapped order.
static_assert(kNames.size() == static_cast<std::size_t>(Language::Vietnamese) + 1);

// Two-letter language codes of the locales a device reports.
constexpr std::pair<std::string_view, Language> kCodes[] = {
    {"af", Language::Afrikaans},     {"sq", Language::Albanian},   {"ar", Language::Arabic},
    {"eu", Language::Basque},        {"be", Language::Belarusian}, {"bg", Language::Bulgarian},
    {"ca", Language::Catalan},       {"hr", Language::Croatian},   {"cs", Language::Czech},
    {"da", Language::Danish},        {"nl", Language::Dutch},      {"en", Language::English},
    {"et", Language::Estonian},      {"fo", Language::Faroese},    {"fi", Language::Finnish},
    {"fr", Language::French},        {"ka", Language::Georgian},   {"de", Language::German},
    {"el", Language::Greek},         {"he", Language::Hebrew},     {"iw", Language::Hebrew},
    {"hu", Language::Hungarian},     {"is", Language::Icelandic},  {"id", Language::Indonesian},
    {"in", Language::Indonesian},    {"it", Language::Italian},    {"ja", Language::Japanese},
    {"ko", Language::Korean},        {"lv", Language::Latvian},    {"lt", Language::Lithuanian},
    {"mk", Language::Macedonian},    {"ml", Language::Malayalam},  {"nb", Language::Norwegian},
    {"nn", Language::Norwegian},     {"no", Language::Norwegian},  {"fa", Language::Persian},
    {"pl", Language::Polish},        {"ro", Language::Romanian},   {"ru", Language::Russian},
    {"sh", Language::SerboCroatian}, {"sk", Language::Slovak},     {"sl", Language::Slovenian},
    {"es", Language::Spanish},       {"sv", Language::Swedish},    {"th", Language::Thai},
    {"tr", Language::Turkish},       {"uk", Language::Ukrainian},  {"vi", Language::Vietnamese},
};

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char can hold.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// A value outside the enum answers "Unspecified" instead of reading past the table.
std::string_view LanguageName(Language language) {
    const auto index = static_cast<std::size_t>(language);
    return index < kNames.size() ? kNames[index] : kNames[0];
}

std::optional<Language> ParseLanguage(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name)
            return static_cast<Language>(i);
    }
    return std::nullopt;
}

Language LanguageFromLocale(std::string_view locale) {
    // "English" ends here; "english" does not match and goes on as a locale code, which no table
    // entry fits.
    if (const auto byName = ParseLanguage(locale))
        return *byName;
    // "zh_CN.UTF-8@euro" -> language "zh", region "cn", script or modifier dropped.
    const std::string text = Lower(locale.substr(0, locale.find_first_of(".@")));
    const std::size_t separator = text.find_first_of("_-");
    const std::string code = text.substr(0, separator);
    // Without the check, npos + 1 would wrap to 0 and a bare "pt" would get "pt" as its region.
    const std::string region =
        separator == std::string::npos ? std::string() : text.substr(separator + 1);
    // "zh-Hant-TW" gives the region "hant-tw", which only the prefix test catches; "zh" alone and
    // "zh_CN" are Simplified.
    if (code == "zh") {
        const bool traditional = region == "tw" || region == "hk" || region == "mo" ||
                                 region == "hant" || region.starts_with("hant");
        return traditional ? Language::ChineseTraditional : Language::ChineseSimplified;
    }
    // A bare "pt" means Portugal.
    if (code == "pt")
        return region == "br" ? Language::PortugueseBrazil : Language::PortuguesePortugal;
    // "sr-Latn-RS" is Latin, "sr_RS" Cyrillic.
    if (code == "sr")
        return region.starts_with("latn") ? Language::SerbianLatin : Language::SerbianCyrillic;
    // The region plays no part from here on: "en_GB" and "en-US" both give English.
    for (const auto& [c, language] : kCodes) {
        if (c == code)
            return language;
    }
    return Language::Unspecified;
}

}  // namespace Framework
