// Arbitrary bytes as the whole settings file ("settings.json") at start: the
// store reads them as a load would, every value is read in each form, the
// user record is read from them as the game reads it, and the text a save
// would write must read back to the same values. Nothing touches the disk:
// the file's reading and writing around these steps are tested on their own.

#include "FuzzSupport.h"

#include "framework/setting/SettingComponent.h"
#include "zidi/core/GameJsonHelper.h"
#include "zidi/services/UserData.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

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
    Fuzz::Service<Framework::SettingComponent>("Setting");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Framework::SettingComponent& settings = Fuzz::Service<Framework::SettingComponent>("Setting");
    if (settings.ReadText(std::string(Fuzz::AsText(data, size)))) {
        const auto loaded = ReadAll(settings);
        if (settings.HasSetting("Setting.UserData"))
            ZIDI::GameJsonHelper::ToObject<ZIDI::UserData>(settings.GetString("Setting.UserData"));
        if (!settings.ReadText(settings.SavedText()))
            Fuzz::Fail("the text a save writes for values that read does not read");
        if (ReadAll(settings) != loaded)
            Fuzz::Fail("settings change when they are saved and read again");
    }
    settings.RemoveAllSettings();
    return 0;
}
