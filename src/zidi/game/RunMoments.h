#pragma once
// The moments of a level in play (a boarding, a bonus, a hit), told on the
// run's event bus at once, not queued: the run's statistics count them and
// the trace lists them in the line of the step they happened in. The parts
// that tell them know neither.

#include "framework/event/GameEvent.h"

#include <string>
#include <string_view>

namespace Framework {
class EventComponent;
}

namespace ZIDI {

class RunMomentEvent final : public Framework::GameEventArgs {
    FRAMEWORK_EVENT("ZIDI.RunMomentEvent")
public:
    enum class Kind { Note, Vehicle, SpeedBonus, NpcHit, Follower, Leap, Shot };

    RunMomentEvent(Kind kind, std::string traceText)
        : MomentKind(kind), TraceText(std::move(traceText)) {}

    Kind MomentKind = Kind::Note;
    // The trace's name of the moment ("Board:Car"); empty when the trace lists nothing.
    std::string TraceText;
    // Vehicle: the vehicle boarded ("Car", "Motorcycle").
    std::string Vehicle;
    // SpeedBonus: the player's whole bonus after it.
    float SpeedBonus = 0;
};

// Each fires its moment now on the current run's event bus; without a bus
// the moment goes untold.
namespace RunMoments {

// A moment only the trace lists ("Start", "Music:1").
void Note(Framework::EventSender sender, std::string traceText);
void Vehicle(Framework::EventSender sender, std::string_view vehicle);
void SpeedBonus(Framework::EventSender sender, float added, float total);
void NpcHit(Framework::EventSender sender);
void Follower(Framework::EventSender sender);
// `traceText` names the seconds the follower was in view ("Leap:1.4").
void Leap(Framework::EventSender sender, std::string traceText);
void Shot(Framework::EventSender sender);

}  // namespace RunMoments
}  // namespace ZIDI
