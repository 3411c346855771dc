#pragma once
// The per-step trace of a run: one JSON object a line, written after each
// physics step while a level is loaded (state, player, camera, open forms,
// events of that step), so a run can be checked from outside.

#include "engine/scene/World.h"

#include <memory>
#include <ostream>
#include <span>
#include <string>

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

private:
    std::shared_ptr<std::ostream> out_;
};

}  // namespace ZIDI
