#pragma once
// What happened in the levels of this run, for the run summary: the game's
// parts tell their moments on the event bus (a boarding, a bonus, a hit) and
// the statistics, listening there, count them; the game driver opens and
// closes each level's record.

#include "engine/core/Subscription.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {
class EventComponent;
}

namespace ZIDI {

class RunMomentEvent;

struct LevelReport {
    int logicLevelId = 0;
    int uiLevelId = 0;
    std::string scene;
    std::string skin;
    std::string result;  // "Success" or "Fail"
    std::string cause;   // EndLine, Bullet, Gearwheel, Leap, Arrest, DebugKey
    int money = 0;
    float maxSpeedBonus = 0;
    std::vector<std::string> vehicles;
    int npcsHit = 0;
    int followers = 0;
    int leaps = 0;
    int shots = 0;
    double seconds = 0;  // game seconds from the level's load to its finish
    // Resident memory of the process when the level finished; none where the
    // platform does not tell it.
    std::optional<std::uint64_t> rssKb;
};

// Whether the summary carries each level's resident memory. Off by default:
// memory differs from run to run, and the summary of a seed is otherwise the
// same every time.
enum class SummaryMemory { Omit, Include };

class RunStats {
public:
    // The current run's statistics.
    static RunStats& Get();

    void BeginLevel(int logicLevelId, int uiLevelId, std::string scene, std::string skin,
                    double gameTime);
    void SetScene(std::string scene);
    // False, recording nothing, when no level is open.
    bool FinishLevel(std::string_view result, std::string_view cause, int money, double gameTime);
    bool InLevel() const { return inLevel_; }

    // Counts the moments told on `events` from now on, and no longer those
    // of the bus listened to before; a bus that goes leaves the
    // subscription reading as none.
    void Listen(Framework::EventComponent& events);
    void Count(const RunMomentEvent& moment);

    // Moments of the level in play.
    void NoteVehicle(std::string_view vehicle);
    void NoteSpeedBonus(float bonus);
    void NoteNpcHit() { ++current_.npcsHit; }
    void NoteFollower() { ++current_.followers; }
    void NoteLeap() { ++current_.leaps; }
    void NoteShot() { ++current_.shots; }

    const LevelReport& Current() const { return current_; }
    const std::vector<LevelReport>& Finished() const { return finished_; }

    // {"levels": [...], "totals": {...}} with the run's wall seconds.
    std::string SummaryJson(double wallSeconds, SummaryMemory memory = SummaryMemory::Omit) const;
    void Reset();

    // Where a finished level's resident memory comes from (kilobytes; none
    // when unknown). The process's own figures unless a test puts another.
    using MemoryProbe = std::function<std::optional<std::uint64_t>()>;
    void SetMemoryProbe(MemoryProbe probe);
    static std::optional<std::uint64_t> ProcessResidentKb();

private:
    LevelReport current_;
    bool inLevel_ = false;
    double levelStart_ = 0;
    std::vector<LevelReport> finished_;
    Engine::Subscription momentSubscription_;
    MemoryProbe memoryProbe_ = &RunStats::ProcessResidentKb;
};

}  // namespace ZIDI
