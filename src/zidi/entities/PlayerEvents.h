#pragma once
// The player's events on the event bus, fired queued with a new event object
// each time.

#include "framework/event/GameEvent.h"

namespace ZIDI {

// The player's current body or vehicle.
enum class PlayerState { Body = 0, Car = 1, Motorcycle = 2 };

// Money just collected (NPCs fire it when the player knocks a carrier over).
class PlayerAddMoneyEvent final : public Framework::GameEventArgs {
    FRAMEWORK_EVENT("ZIDI.PlayerAddMoneyEvent")
public:
    explicit PlayerAddMoneyEvent(int num) : MoneyNum(num) {}
    int MoneyNum = 0;
};

// The vehicle the player just boarded.
class PlayerDriveEvent final : public Framework::GameEventArgs {
    FRAMEWORK_EVENT("ZIDI.PlayerDriveEvent")
public:
    explicit PlayerDriveEvent(ZIDI::PlayerState playerState) : PlayerState(playerState) {}
    ZIDI::PlayerState PlayerState = ZIDI::PlayerState::Body;
};

}  // namespace ZIDI
