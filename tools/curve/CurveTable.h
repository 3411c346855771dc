#pragma once
// The difficulty curve of the level set: what the bot (or an input script)
// made of each level over many seeds, read from the run summaries of runs
// that start at the level. Each seed tries the level until it wins it, as a
// player does (the bot learns a level it keeps losing), so a level's tries
// are its losses and its win. The bounds a gentle curve keeps.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Curve {

// One finished level of a run summary.
struct TryResult {
    std::string scene;
    bool won = false;
    std::string cause;  // EndLine, Bullet, Gearwheel, Leap, Arrest, ...
    int money = 0;
    double seconds = 0;
    int leaps = 0;
    int shots = 0;
};

// The tries of level `uiLevelId` in a run summary, up to and including its
// first win; none, with `error` set, when the text is not a summary or
// finishes no try of the level.
std::optional<std::vector<TryResult>> ReadTries(std::string_view summaryJson, int uiLevelId,
                                                std::string& error);

// Comments of the level table's rows in play order ("Speed pads", ...), from
// the table's text; the level N plays row (N - 1) modulo the row count.
std::vector<std::string> ReadLevelComments(std::string_view levelTableText);

struct LevelRow {
    int level = 0;
    std::string scene;
    std::string brings;  // the level table's comment of its row
    int seeds = 0;       // seeds that tried the level
    int tries = 0;       // finished tries
    int unfinished = 0;  // seeds that never finished a try
    int wins = 0;
    std::map<std::string, int> lossesByCause;
    long long moneyOfWins = 0;
    double secondsOfWins = 0;
    int leaps = 0;
    int shots = 0;

    int Losses() const { return tries - wins; }
    double LossRate() const { return tries > 0 ? static_cast<double>(Losses()) / tries : 0; }
};

class CurveTable {
public:
    explicit CurveTable(std::vector<std::string> levelComments = {});

    // One seed's tries of the level.
    void Add(int level, const std::vector<TryResult>& tries);
    void Add(int level, const TryResult& result) { Add(level, std::vector{result}); }
    void AddUnfinished(int level);

    // Rows in level order.
    std::vector<LevelRow> Rows() const;
    // Losses over tries of the levels first..last (those measured).
    double LossRate(int first, int last) const;

    // A Markdown table: one row a level, then the bands of ten levels.
    std::string Markdown() const;
    std::string Json() const;

private:
    LevelRow& RowOf(int level);

    std::vector<std::string> comments_;
    std::map<int, LevelRow> rows_;
};

// Every seed finished a try of its level: a run that ends without one (the
// game failed, or a script never started the level) measured nothing. One
// line per level where one did not.
std::vector<std::string> CheckEveryRunFinished(const CurveTable& table);

// What a gentle curve keeps: the bot loses at most 10% of its tries on levels
// 1-10, more on 21-30 than on 1-10, and at most half on any level. One line
// per broken bound; none when it holds.
std::vector<std::string> CheckGentleCurve(const CurveTable& table);

// Every finished try of the levels from `firstLevel` on was lost (an input
// script that never steers, say). One line per level where a try was won.
std::vector<std::string> CheckAllLostFrom(const CurveTable& table, int firstLevel);

}  // namespace Curve
