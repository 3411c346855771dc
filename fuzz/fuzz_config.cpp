// Arbitrary text read as the configuration file through the game's parser,
// then every setting it names read in each form, arrays included.

#include "FuzzSupport.h"

#include "framework/config/ConfigComponent.h"
#include "zidi/data/ConfigExtension.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The second TAB column of every line: the names the file would add.
std::vector<std::string> NamesIn(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        // A "\r\n" pair ends two lines here, the second one empty; having no TAB, it adds no name.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const std::size_t first = line.find('\t');
        if (first != std::string_view::npos) {
            const std::size_t second = line.find('\t', first + 1);
            // For "a\tb\tc" the TABs are at 1 and 3, so this takes 1 character from 2, "b".
            // Without a second TAB the name runs to the end of the line, and may be empty.
            names.emplace_back(line.substr(first + 1, second == std::string_view::npos
                                                          ? std::string_view::npos
                                                          : second - first - 1));
        }
        start = end + 1;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    Fuzz::QuietLogs();
    // Makes the component before the first input; later calls return this same one.
    Fuzz::Service<Framework::ConfigComponent>("Config");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = Fuzz::AsText(data, size);
    Framework::ConfigComponent& config = Fuzz::Service<Framework::ConfigComponent>("Config");
    // The component outlives each input, so settings left from an earlier one would make a finding
    // impossible to repeat from its input alone.
    config.RemoveAllConfigs();
    ZIDI::ConfigExtension::ParseData(config, text, {});
    for (const std::string& name : NamesIn(text)) {
        // NamesIn splits more loosely than the parser may, so a name it finds need not have become
        // a setting.
        if (!config.HasConfig(name))
            continue;
        config.GetBool(name);
        config.GetInt(name);
        config.GetFloat(name);
        const std::string value = config.GetString(name);
        const auto parts = ZIDI::ConfigExtension::GetStringArray(config, name);
        // Even an empty value must give an array of at least one element.
        if (!parts || parts->empty())
            Fuzz::Fail("a setting that is there gives no array");
        ZIDI::ConfigExtension::GetIntArray(config, name);
    }
    return 0;
}
