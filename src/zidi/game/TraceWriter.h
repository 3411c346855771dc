#pragma once
// The per-step trace of a run: one JSON object a line, written after each
// physics step while a level is loaded (state, player, camera, open forms,
// events of that step), so a run can be checked from outside.

#include "engine/core/Subscription.h"
#include "engine/scene/World.h"

#include <cstddef>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace Framework {
class EventComponent;
}

namespace ZIDI {

class TraceWriter final : public Engine::WorldSystem {
public:
    // The stream lines go to; shared so that a run's restarts write on into
    // the same file.
    void SetOutput(std::shared_ptr<std::ostream> out) { out_ = std::move(out); }
    // A stream for `path`, or none (with an error line) when it cannot be written.
    static std::shared_ptr<std::ostream> OpenFile(const std::string& path);
    // Last in each physics step, so that a line holds the step's outcome.
    static constexpr Engine::FrameSlot kFrameSlots[] = {Engine::FrameOrder::kStepRecord};
    std::span<const Engine::FrameSlot> FrameSlots() const override { return kFrameSlots; }
    void Run(Engine::FramePhase phase, float seconds) override;
    // Hears the moments told on `events` from now on, for the lines to list;
    // a bus that goes first leaves the subscription reading as none.
    void Listen(Framework::EventComponent& events);

    // The moments heard since the last call (each line lists its step's).
    // Only the latest kMaxPendingEvents wait: while no level is loaded no
    // line takes them, and a long wait must not pile them up.
    std::vector<std::string> TakeEvents();
    static constexpr std::size_t kMaxPendingEvents = 256;

private:
    void Hear(std::string event);

    std::shared_ptr<std::ostream> out_;
    std::vector<std::string> events_;
    Engine::Subscription momentSubscription_;
};

}  // namespace ZIDI
