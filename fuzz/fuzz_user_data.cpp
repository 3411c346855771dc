// Arbitrary text as the stored user record (the JSON text kept under
// "Setting.UserData"). A record that reads must write a text that reads back
// to the same record.

#include "FuzzSupport.h"

#include "zidi/core/GameJsonHelper.h"
#include "zidi/services/UserData.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    Fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const std::optional<ZIDI::UserData> record =
        ZIDI::GameJsonHelper::ToObject<ZIDI::UserData>(Fuzz::AsText(data, size), &error);
    if (!record) {
        if (error.empty())
            Fuzz::Fail("a record that does not read gives no reason");
        return 0;
    }
    const std::string written = ZIDI::GameJsonHelper::ToJson(*record);
    const std::optional<ZIDI::UserData> again =
        ZIDI::GameJsonHelper::ToObject<ZIDI::UserData>(written);
    if (!again || !(*again == *record))
        Fuzz::Fail("a user record changes when it is written and read again");
    return 0;
}
