#pragma once
// The form numbers: ids of the UI-form table's rows.

#include <cstdint>

namespace ZIDI {

enum class UIFormId : std::uint8_t {
    Undefined = 0,
    DialogForm = 1,
    HomeForm = 100,
    GameForm = 101,
    SuccessForm = 102,
    FailForm = 103,
    PauseForm = 104,
    SettingsForm = 105,
};

}  // namespace ZIDI
