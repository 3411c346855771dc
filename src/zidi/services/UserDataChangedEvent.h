#pragma once
// Fired (queued) when the progress record is saved or cached. It carries the
// record object itself, so a handler sees its values at delivery.

#include "framework/event/GameEvent.h"
#include "zidi/services/UserData.h"

#include <memory>

namespace ZIDI {

class UserDataChangedEvent final : public Framework::GameEventArgs {
    FRAMEWORK_EVENT("ZIDI.UserDataChangedEvent")

public:
    UserDataChangedEvent() = default;
    explicit UserDataChangedEvent(std::shared_ptr<const UserData> data) : Data(std::move(data)) {}

    // Nothing to reset: the record stays with the event.
    void Clear() override {}

    std::shared_ptr<const UserData> Data;
};

}  // namespace ZIDI
