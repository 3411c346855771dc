#include "zidi/game/RunStats.h"

#include "framework/debugger/ProfilerDebuggerWindow.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ZIDI {
namespace {

// Two decimals keep the summary readable and stable across platforms.
double Round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

}  // namespace

RunStats& RunStats::Get() {
    static RunStats stats;
    return stats;
}

void RunStats::BeginLevel(int logicLevelId, int uiLevelId, std::string scene, std::string skin,
                          double gameTime) {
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

void RunStats::FinishLevel(std::string_view result, std::string_view cause, int money,
                           double gameTime) {
    if (!inLevel_)
        return;
    current_.result = std::string(result);
    current_.cause = std::string(cause);
    current_.money = money;
    current_.seconds = gameTime - levelStart_;
    current_.rssKb = memoryProbe_ ? memoryProbe_() : std::nullopt;
    finished_.push_back(current_);
    inLevel_ = false;
    NoteEvent("Finish:" + std::string(result));
}

void RunStats::NoteEvent(std::string event) {
    if (events_.size() >= kMaxPendingEvents)
        events_.erase(events_.begin());
    events_.push_back(std::move(event));
}

void RunStats::NoteVehicle(std::string_view vehicle) {
    current_.vehicles.emplace_back(vehicle);
    NoteEvent("Board:" + std::string(vehicle));
}

void RunStats::NoteSpeedBonus(float bonus) {
    current_.maxSpeedBonus = std::max(current_.maxSpeedBonus, bonus);
}

std::vector<std::string> RunStats::TakeEvents() {
    return std::exchange(events_, {});
}

std::string RunStats::SummaryJson(double wallSeconds, SummaryMemory memory) const {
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
        successes += r.result == "Success" ? 1 : 0;
        money += r.money;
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
    return memory->residentBytes / 1024;
}

}  // namespace ZIDI
