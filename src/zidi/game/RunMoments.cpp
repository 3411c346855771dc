/*
 * Builds one event per moment of play and fires it synchronously on the game entry's event bus.
 * The public functions differ only in the kind, trace text and extra value they fill in, and all
 * end in Tell.
 */
#include "zidi/game/RunMoments.h"

#include "framework/core/Text.h"
#include "framework/event/EventComponent.h"
#include "zidi/core/GameEntry.h"

#include <utility>

namespace ZIDI::RunMoments {
namespace {

// Immediate firing lets the moment be a local object passed by reference.
void Tell(Framework::EventSender sender, const RunMomentEvent& moment) {
    if (Framework::EventComponent* events = GameEntry::Event())
        events->FireNow(sender, moment);
}

void Tell(Framework::EventSender sender, RunMomentEvent::Kind kind, std::string traceText) {
    Tell(sender, RunMomentEvent(kind, std::move(traceText)));
}

}  // namespace

void Note(Framework::EventSender sender, std::string traceText) {
    Tell(sender, RunMomentEvent::Kind::Note, std::move(traceText));
}

void Vehicle(Framework::EventSender sender, std::string_view vehicle) {
    RunMomentEvent moment(RunMomentEvent::Kind::Vehicle, "Board:" + std::string(vehicle));
    moment.Vehicle = std::string(vehicle);
    Tell(sender, moment);
}

void SpeedBonus(Framework::EventSender sender, float added, float total) {
    // The two numbers go different ways: with added 2 and total 5, the trace text is made from 2
    // while the event carries 5 for the statistics.
    RunMomentEvent moment(RunMomentEvent::Kind::SpeedBonus,
                          Framework::Text::Format("Bonus:{0}", added));
    moment.SpeedBonus = total;
    Tell(sender, moment);
}

void NpcHit(Framework::EventSender sender) {
    Tell(sender, RunMomentEvent::Kind::NpcHit, "NpcHit");
}

void Follower(Framework::EventSender sender) {
    // The empty text keeps this moment out of the trace; it is still counted.
    Tell(sender, RunMomentEvent::Kind::Follower, {});
}

void Leap(Framework::EventSender sender, std::string traceText) {
    Tell(sender, RunMomentEvent::Kind::Leap, std::move(traceText));
}

void Shot(Framework::EventSender sender) {
    Tell(sender, RunMomentEvent::Kind::Shot, "Shot");
}

}  // namespace ZIDI::RunMoments
