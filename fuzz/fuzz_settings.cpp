// Arbitrary bytes as the whole settings file ("settings.json") at start: the
// store loads it, every value is read in each form, the user record is read
// from it as the game reads it, and a save followed by a load must give back
// the same values.

#include "FuzzSupport.h"

#include "framework/setting/SettingComponent.h"
#include "zidi/core/GameJsonHelper.h"
#include "zidi/services/UserData.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder of its own, in memory where the machine has one: a save flushes
// the file to the device, and the fuzzer saves once for every input.
fs::path MakeFolder() {
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "zidi-fuzz-settings-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        Fuzz::Fail("can not make a folder for the settings file");
    return pattern;
}

const fs::path& Folder() {
    static const fs::path folder = MakeFolder();
    return folder;
}

void EmptyFolder() {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder(), ec))
        fs::remove_all(entry.path(), ec);
}

struct Value {
    bool asBool = false;
    int asInt = 0;
    float asFloat = 0;
    std::string asString;
    friend bool operator==(const Value&, const Value&) = default;
};

std::vector<std::pair<std::string, Value>> ReadAll(const Framework::SettingComponent& settings) {
    std::vector<std::pair<std::string, Value>> values;
    for (const std::string& name : settings.GetAllSettingNames()) {
        values.emplace_back(name, Value{settings.GetBool(name), settings.GetInt(name),
                                        settings.GetFloat(name), settings.GetString(name)});
        // Volumes and the like are floats: an infinity would reach the mixer.
        if (!std::isfinite(values.back().second.asFloat))
            Fuzz::Fail("a setting reads as a float that is not finite");
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    Fuzz::QuietLogs();
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(Folder(), ec);
    });
    Fuzz::Service<Framework::SettingComponent>("Setting").SetFilePath(
        (Folder() / "settings.json").string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Framework::SettingComponent& settings = Fuzz::Service<Framework::SettingComponent>("Setting");
    EmptyFolder();
    {
        std::ofstream file(settings.FilePath(), std::ios::binary);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (settings.Load()) {
        const auto loaded = ReadAll(settings);
        if (settings.HasSetting("Setting.UserData"))
            ZIDI::GameJsonHelper::ToObject<ZIDI::UserData>(settings.GetString("Setting.UserData"));
        if (!settings.Save())
            Fuzz::Fail("a settings file that loads can not be saved");
        if (!settings.Load())
            Fuzz::Fail("a saved settings file does not load");
        if (ReadAll(settings) != loaded)
            Fuzz::Fail("settings change when they are saved and loaded again");
    }
    settings.RemoveAllSettings();
    return 0;
}
