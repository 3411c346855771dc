// Reading the configuration table and the XML dictionary into their stores:
// the shipped files as the preload reads them, and generated files of 1,000
// entries in the same form to show the cost per entry. Each iteration starts
// from an empty store, since both parsers refuse names already present.
//
//   zidi_bench --benchmark_filter='Config|Dictionary'

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "framework/config/ConfigComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "zidi/data/ConfigExtension.h"
#include "zidi/data/XmlLocalizationHelper.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kGeneratedEntries = 1000;

// Binary mode keeps the line ends as they are on disk, so the size used for bytes per second is
// the file's own. A file that can not be opened gives an empty string, not an error.
std::string ReadContent(const std::string& assetPath) {
    std::ifstream in(std::string(ZIDI_BENCH_CONTENT_DIR) + "/" + assetPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ShippedConfig() {
    return ReadContent("Assets/GameMain/Configs/DefaultConfig.txt");
}

// Each row starts with a tab, which leaves the column of the # marks empty, then holds name,
// comment and value. The three kinds take turns: i = 3 gives Tuning.Speed3 with 0.75, i = 4 gives
// Tuning.Count4 with 4 and i = 5 gives Tuning.Flag5 with True. The index in the name keeps all
// 1,000 names distinct, which the parser needs.
std::string GeneratedConfig() {
    std::string text = "#\tGenerated configuration\n#\tName\tComment\tValue\n";
    for (int i = 0; i < kGeneratedEntries; ++i) {
        switch (i % 3) {
            case 0:
                text +=
                    fmt::format("\tTuning.Speed{0}\tA speed of the level\t{1:.2f}\n", i, i * 0.25);
                break;
            case 1:
                text += fmt::format("\tTuning.Count{0}\tA count of the level\t{0}\n", i);
                break;
            default:
                text += fmt::format("\tTuning.Flag{0}\tA switch of the level\tTrue\n", i);
                break;
        }
    }
    return text;
}

std::string ShippedDictionary() {
    return ReadContent("Assets/GameMain/Localization/English/Dictionaries/Default.xml");
}

std::string GeneratedDictionary() {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dictionaries>\n";
    for (const char* language : {"English", "ChineseSimplified"}) {
        text += fmt::format("  <Dictionary Language=\"{0}\">\n", language);
        for (int i = 0; i < kGeneratedEntries; ++i) {
            text += fmt::format(
                "    <String Key=\"text_{0}\" Value=\"Line {0} of the screen, "
                "&quot;{{0}}&quot;\"/>\n",
                i);
        }
        text += "  </Dictionary>\n";
    }
    return text + "</Dictionaries>\n";
}

// The shipped file holds one language, so every string element is read.
std::size_t StringElements(const std::string& xml) {
    // The space in the pattern keeps out longer element names that begin with String. Searching on
    // from at + 1 steps past the match just counted.
    std::size_t count = 0;
    for (std::size_t at = xml.find("<String "); at != std::string::npos;
         at = xml.find("<String ", at + 1))
        ++count;
    return count;
}

// The world and the two components that a benchmark reads into. The world is a member, so it is
// built before the constructor body creates the host object. The pointers refer to components
// added to that host, and Stores does not delete them.
struct Stores {
    Stores() {
        // Keeps console output from mixing with the results and from adding to the times. Nothing
        // here turns it back on afterwards.
        Engine::Log::SetConsoleEnabled(false);
        Engine::GameObject& host = Engine::GameObject::Create("Framework");
        config = &host.AddComponent<Framework::ConfigComponent>();
        localization = &host.AddComponent<Framework::LocalizationComponent>();
        // The language has to match the data: both the shipped and the generated dictionary have
        // an English part, and the expected counts are those of that part.
        localization->SetLanguage(Framework::Language::English);
    }
    Engine::World world;
    Framework::ConfigComponent* config = nullptr;
    Framework::LocalizationComponent* localization = nullptr;
};

void ReadConfig(benchmark::State& state, const std::string& text) {
    Stores stores;
    std::size_t count = 0;
    for (auto _ : state) {
        // Clearing happens inside the timed loop, so the cost of emptying the store is part of
        // each result.
        stores.config->RemoveAllConfigs();
        if (!ZIDI::ConfigExtension::ParseData(*stores.config, text, {}))
            state.SkipWithError("the configuration did not parse");
        count = stores.config->Count();
    }
    state.counters["settings"] = static_cast<double>(count);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    // Items are settings, taken from the count of the last iteration: 1,000 settings over 500
    // iterations make 500,000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

// Works like ReadConfig but also takes the number of strings the caller expects, so that a parse
// which succeeds yet drops strings does not pass for a fast one.
void ReadDictionary(benchmark::State& state, const std::string& xml, std::size_t expected) {
    Stores stores;
    std::size_t count = 0;
    for (auto _ : state) {
        stores.localization->RemoveAllRawStrings();
        if (!ZIDI::XmlLocalizationHelper::ParseData(*stores.localization, xml, {}))
            state.SkipWithError("the dictionary did not parse");
        count = stores.localization->DictionaryCount();
    }
    // The test for zero is needed besides the comparison: with an empty file the expected number
    // would be zero too, and the two would agree.
    if (count == 0 || count != expected)
        state.SkipWithError("the dictionary read the wrong strings");
    state.counters["strings"] = static_cast<double>(count);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(xml.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

void BM_ConfigShipped(benchmark::State& state) {
    // The library may call a benchmark function several times while it settles the number of
    // iterations. The static text is made once, and before the timed loop.
    static const std::string text = ShippedConfig();
    ReadConfig(state, text);
}
void BM_ConfigGenerated1000(benchmark::State& state) {
    static const std::string text = GeneratedConfig();
    ReadConfig(state, text);
}
void BM_DictionaryShipped(benchmark::State& state) {
    static const std::string xml = ShippedDictionary();
    ReadDictionary(state, xml, StringElements(xml));
}
void BM_DictionaryGenerated1000(benchmark::State& state) {
    // Only the current language's half is read.
    static const std::string xml = GeneratedDictionary();
    // The text holds 2,000 elements but 1,000 are expected. Bytes per second still count the whole
    // text, with the half of the other language.
    ReadDictionary(state, xml, kGeneratedEntries);
}

BENCHMARK(BM_ConfigShipped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConfigGenerated1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DictionaryShipped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DictionaryGenerated1000)->Unit(benchmark::kMicrosecond);

}  // namespace
