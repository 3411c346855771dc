// Arbitrary text read as a dictionary through the game's XML parser, in each
// of the shipped languages; every string it adds is then formatted with
// arguments, as the UI formats dictionary strings at run time.

#include "FuzzSupport.h"

#include "framework/localization/Language.h"
#include "framework/localization/LocalizationComponent.h"
#include "zidi/data/XmlLocalizationHelper.h"

#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    Fuzz::QuietLogs();
    Fuzz::Service<Framework::LocalizationComponent>("Localization");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = Fuzz::AsText(data, size);
    Framework::LocalizationComponent& localization =
        Fuzz::Service<Framework::LocalizationComponent>("Localization");
    constexpr std::array kLanguages = {Framework::Language::English,
                                       Framework::Language::ChineseSimplified};
    for (const Framework::Language language : kLanguages) {
        localization.RemoveAllRawStrings();
        localization.SetLanguage(language);
        if (!ZIDI::XmlLocalizationHelper::ParseData(localization, text, {}))
            continue;
        pugi::xml_document document;
        if (!document.load_buffer(text.data(), text.size()))
            continue;
        for (const pugi::xpath_node& node : document.select_nodes("//String[@Key]")) {
            const std::string key = node.node().attribute("Key").value();
            if (localization.HasRawString(key))
                localization.GetString(key, 7, "x", 2.5f);
        }
    }
    return 0;
}
