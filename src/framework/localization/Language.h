#pragma once
// The languages the framework knows. Their names (LanguageName) are what the
// settings store and the dictionary files use, such as "English" or
// "ChineseSimplified".

#include <optional>
#include <string_view>

namespace Framework {

enum class Language {
    Unspecified = 0,
    Afrikaans,
    Albanian,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    ChineseSimplified,
    ChineseTraditional,
    Croatian,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    Georgian,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Macedonian,
    Malayalam,
    Norwegian,
    Persian,
    Polish,
    PortugueseBrazil,
    PortuguesePortugal,
    Romanian,
    Russian,
    SerboCroatian,
    SerbianCyrillic,
    SerbianLatin,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
};

std::string_view LanguageName(Language language);
// The language of that exact (case-sensitive) name, or none.
std::optional<Language> ParseLanguage(std::string_view name);
// A language from a language name or a locale such as "en_US.UTF-8", "zh-CN",
// "zh_TW" or "ko"; Unspecified when neither fits.
Language LanguageFromLocale(std::string_view locale);

}  // namespace Framework
