#pragma once
// What happened in the levels of this run, for the run summary and the trace:
// the game's parts report their moments here (a boarding, a bonus, a hit), the
// game driver opens and closes each level's record.

#include <string>
#include <string_view>
#include <vector>

namespace ZIDI {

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
};

class RunStats {
public:
    static RunStats& Get();

    void BeginLevel(int logicLevelId, int uiLevelId, std::string scene, std::string skin, double gameTime);
    void SetScene(std::string scene);
    void FinishLevel(std::string_view result, std::string_view cause, int money, double gameTime);
    bool InLevel() const { return inLevel_; }

    // Moments of the level in play; each also becomes a trace event.
    void NoteEvent(std::string event);
    void NoteVehicle(std::string_view vehicle);
    void NoteSpeedBonus(float bonus);
    void NoteNpcHit() { ++current_.npcsHit; }
    void NoteFollower() { ++current_.followers; }
    void NoteLeap() { ++current_.leaps; }
    void NoteShot() { ++current_.shots; }

    const LevelReport& Current() const { return current_; }
    const std::vector<LevelReport>& Finished() const { return finished_; }
    // The events noted since the last call (the trace writes them per step).
    std::vector<std::string> TakeEvents();

    // {"levels": [...], "totals": {...}} with the run's wall seconds.
    std::string SummaryJson(double wallSeconds) const;
    void Reset();

private:
    LevelReport current_;
    bool inLevel_ = false;
    double levelStart_ = 0;
    std::vector<LevelReport> finished_;
    std::vector<std::string> events_;
};

}  // namespace ZIDI
