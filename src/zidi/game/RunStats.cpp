/*
 * Collects a report for each level played and turns the finished ones into a JSON summary.
 * BeginLevel opens a fresh current report, the moments received through Listen fill it, and
 * FinishLevel closes it and appends a copy to the finished list. SummaryJson reads that list only,
 * so a level still in play does not appear.
 */
#include "zidi/game/RunStats.h"

#include "engine/core/RunContext.h"
#include "framework/debugger/ProfilerDebuggerWindow.h"
#include "framework/event/EventComponent.h"
#include "zidi/game/RunMoments.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ZIDI {
namespace {

// Two decimals keep the summary readable and stable across platforms.
double Round2(double v) {
    // For example, 1.236 becomes 123.6, rounds to 124 and returns 1.24.
    return std::round(v * 100.0) / 100.0;
}

}  // namespace

// The run's own, unless the application lent it one that spans its restarts.
RunStats& RunStats::Get() {
    return Engine::RunContext::Get().GetOrCreate<RunStats>();
}

void RunStats::BeginLevel(int logicLevelId, int uiLevelId, std::string scene, std::string skin,
                          double gameTime) {
    // Starting from an empty report discards the counts of a level that was begun but never
    // finished.
    current_ = LevelReport{};
    current_.logicLevelId = logicLevelId;
    current_.uiLevelId = uiLevelId;
    current_.scene = std::move(scene);
    current_.skin = std::move(skin);
    levelStart_ = gameTime;
    inLevel_ = true;
}

void RunStats::SetScene(std::string scene) {
    current_.scene = std::move(scene);
}

bool RunStats::FinishLevel(std::string_view result, std::string_view cause, int money,
                           double gameTime) {
    // A level can be finished once per BeginLevel; a second call returns false and adds no
    // duplicate report.
    if (!inLevel_)
        return false;
    current_.result = std::string(result);
    current_.cause = std::string(cause);
    current_.money = money;
    // Both times must come from the same clock: a start at 12.5 and a finish at 40 give 27.5
    // seconds.
    current_.seconds = gameTime - levelStart_;
    // Without a probe the value stays empty, and the summary then leaves the field out.
    current_.rssKb = memoryProbe_ ? memoryProbe_() : std::nullopt;
    finished_.push_back(current_);
    inLevel_ = false;
    return true;
}

void RunStats::Listen(Framework::EventComponent& events) {
    // A new subscription drops the old one, so a moment is counted once
    // however often this is called. The statistics outlive the bus (they
    // span the run's restarts): the subscription then reads as none.
    momentSubscription_ = events.Subscribe(
        RunMomentEvent::EventId, [this](Framework::EventSender, const Framework::GameEventArgs& e) {
            // The cast relies on the subscription being for RunMomentEvent's own id.
            Count(static_cast<const RunMomentEvent&>(e));
        });
}

void RunStats::Count(const RunMomentEvent& moment) {
    using Kind = RunMomentEvent::Kind;
    switch (moment.MomentKind) {
        // Notes exist for the trace alone and change no statistic.
        case Kind::Note:
            break;
        case Kind::Vehicle:
            NoteVehicle(moment.Vehicle);
            break;
        case Kind::SpeedBonus:
            NoteSpeedBonus(moment.SpeedBonus);
            break;
        case Kind::NpcHit:
            NoteNpcHit();
            break;
        case Kind::Follower:
            NoteFollower();
            break;
        case Kind::Leap:
            NoteLeap();
            break;
        case Kind::Shot:
            NoteShot();
            break;
    }
}

void RunStats::NoteVehicle(std::string_view vehicle) {
    current_.vehicles.emplace_back(vehicle);
}

void RunStats::NoteSpeedBonus(float bonus) {
    // The event carries the whole bonus, not the increase, so the peak is kept and nothing is
    // summed: after 5, a total of 2 leaves 5.
    current_.maxSpeedBonus = std::max(current_.maxSpeedBonus, bonus);
}

std::string RunStats::SummaryJson(double wallSeconds, SummaryMemory memory) const {
    // The ordered JSON type keeps keys in insertion order, which gives the summary a fixed layout.
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    int successes = 0;
    int money = 0;
    double seconds = 0;
    for (const LevelReport& r : finished_) {
        levels.push_back({{"logicLevelId", r.logicLevelId},
                          {"uiLevelId", r.uiLevelId},
                          {"scene", r.scene},
                          {"skin", r.skin},
                          {"result", r.result},
                          {"cause", r.cause},
                          {"money", r.money},
                          {"maxSpeedBonus", Round2(r.maxSpeedBonus)},
                          {"vehicles", r.vehicles},
                          {"npcsHit", r.npcsHit},
                          {"followers", r.followers},
                          {"leaps", r.leaps},
                          {"shots", r.shots},
                          {"seconds", Round2(r.seconds)}});
        if (memory == SummaryMemory::Include && r.rssKb)
            levels.back()["rssKb"] = *r.rssKb;
        // Only the exact text "Success" counts; every other result ends up in the fails, which are
        // computed as the remainder.
        successes += r.result == "Success" ? 1 : 0;
        money += r.money;
        // Sums the unrounded times, so the total can differ from the sum of the printed ones: two
        // levels of 1.004 print as 1.0 each but total 2.01.
        seconds += r.seconds;
    }
    const int count = static_cast<int>(finished_.size());
    nlohmann::ordered_json summary;
    summary["levels"] = std::move(levels);
    summary["totals"] = {
        {"levels", count}, {"successes", successes},     {"fails", count - successes},
        {"money", money},  {"seconds", Round2(seconds)}, {"wallSeconds", Round2(wallSeconds)}};
    return summary.dump();
}

// Whole-object assignment also replaces the moment subscription and the memory probe, so Listen
// and SetMemoryProbe have to be called again afterwards.
void RunStats::Reset() {
    *this = RunStats{};
}

void RunStats::SetMemoryProbe(MemoryProbe probe) {
    memoryProbe_ = std::move(probe);
}

std::optional<std::uint64_t> RunStats::ProcessResidentKb() {
    const auto memory = Framework::ReadProcessMemory();
    if (!memory)
        return std::nullopt;
    // Integer division drops the remainder, so 1536 bytes are reported as 1.
    return memory->residentBytes / 1024;
}

}  // namespace ZIDI
