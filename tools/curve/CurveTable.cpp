/*
 * Turns run summaries into figures per level, renders them and holds them to bounds. ReadTries
 * extracts one seed's tries from a summary; Add or AddUnfinished then folds them into the level's
 * row, which RowOf creates on first use. The rows sit in a map keyed by level, so the Markdown,
 * the JSON and the checks walk them in level order. The checks only read a filled table and return
 * lines of text, leaving it to the caller what a problem leads to.
 */
#include "CurveTable.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace Curve {
namespace {

using JsonValue = nlohmann::ordered_json;

// The causes the game reports, in the table's column order.
constexpr const char* kCauses[] = {"Bullet", "Gearwheel", "Leap", "Arrest"};

std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Rounds to whole percents for display. The checks compare the unrounded rate, so 0.104 breaks a
// 10% bound although it prints as "10%".
std::string Percent(double rate) {
    return Fixed(100 * rate, 0) + "%";
}

// Losses whose cause has no column of its own, found by subtracting the known causes from the
// total. They stay visible in the table this way when a summary names a cause that kCauses lacks.
int OtherLosses(const LevelRow& row) {
    int known = 0;
    for (const char* cause : kCauses)
        if (const auto it = row.lossesByCause.find(cause); it != row.lossesByCause.end())
            known += it->second;
    return row.Losses() - known;
}

int LossesBy(const LevelRow& row, const char* cause) {
    const auto it = row.lossesByCause.find(cause);
    return it == row.lossesByCause.end() ? 0 : it->second;
}

// A dash marks a mean with nothing to average, which also avoids dividing by zero, as for the
// money of a level without a win.
std::string Mean(double sum, int count, int decimals) {
    return count > 0 ? Fixed(sum / count, decimals) : "-";
}

// Keeps empty fields, so column positions hold: "\t0\tBank" gives "", "0" and "Bank".
std::vector<std::string> Split(std::string_view line, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Running one step past the end emits the last field, which no separator follows; the size
    // test comes first so that line[i] is not read there.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == separator) {
            fields.emplace_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

}  // namespace

std::optional<std::vector<TryResult>> ReadTries(std::string_view summaryJson, int uiLevelId,
                                                std::string& error) {
    // With exceptions off, malformed text comes back as a discarded value and is reported through
    // `error`.
    const JsonValue summary = JsonValue::parse(summaryJson, nullptr, /*allow_exceptions=*/false);
    if (summary.is_discarded() || !summary.is_object()) {
        error = "the summary is not a JSON object";
        return std::nullopt;
    }
    const auto levels = summary.find("levels");
    if (levels == summary.end() || !levels->is_array()) {
        error = "the summary has no list of levels";
        return std::nullopt;
    }
    std::vector<TryResult> tries;
    for (const JsonValue& level : *levels) {
        // The object test must come first, because value() throws on anything but an object. An
        // entry without an id reads as 0 and so does not match a level counted from 1.
        if (!level.is_object() || level.value("uiLevelId", 0) != uiLevelId)
            continue;
        TryResult result;
        result.scene = level.value("scene", "");
        result.won = level.value("result", "") == "Success";
        result.cause = level.value("cause", "");
        result.money = level.value("money", 0);
        result.seconds = level.value("seconds", 0.0);
        result.leaps = level.value("leaps", 0);
        result.shots = level.value("shots", 0);
        tries.push_back(result);
        if (result.won)
            break;
    }
    if (tries.empty()) {
        error = "the summary finishes no try of level " + std::to_string(uiLevelId);
        return std::nullopt;
    }
    return tries;
}

std::vector<std::string> ReadLevelComments(std::string_view levelTableText) {
    std::vector<std::string> comments;
    std::istringstream lines{std::string(levelTableText)};
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        // A row: an empty first column, the id, the comment, the values.
        const std::vector<std::string> fields = Split(line, '\t');
        // A row too short to hold a comment still adds an empty one. Dropping it would shift the
        // later rows, and RowOf finds a comment by its position.
        comments.push_back(fields.size() > 2 ? fields[2] : "");
    }
    return comments;
}

CurveTable::CurveTable(std::vector<std::string> levelComments)
    : comments_(std::move(levelComments)) {}

// Finds the level's row or creates it. A fresh row still has level 0, which is how the first call
// is told from later ones; only then is the comment filled in.
LevelRow& CurveTable::RowOf(int level) {
    LevelRow& row = rows_[level];
    if (row.level == 0) {
        row.level = level;
        // Levels count from 1 and the table repeats: with two comments, level 3 takes index (3 -
        // 1) % 2 = 0, the first. The empty test guards the modulo against zero.
        if (!comments_.empty() && level > 0)
            row.brings = comments_[static_cast<std::size_t>(level - 1) % comments_.size()];
    }
    return row;
}

// One call is one seed, however many tries it took: two losses and a win add 1 to seeds and 3 to
// tries.
void CurveTable::Add(int level, const std::vector<TryResult>& tries) {
    LevelRow& row = RowOf(level);
    ++row.seeds;
    for (const TryResult& result : tries) {
        if (row.scene.empty())
            row.scene = result.scene;
        ++row.tries;
        // Money and seconds are summed over wins alone, so their means divide by wins. Leaps and
        // shots below count for lost tries too and are divided by tries.
        if (result.won) {
            ++row.wins;
            row.moneyOfWins += result.money;
            row.secondsOfWins += result.seconds;
        } else {
            ++row.lossesByCause[result.cause];
        }
        row.leaps += result.leaps;
        row.shots += result.shots;
    }
}

// The seed is counted but no try is, so an unfinished run leaves the loss rates unchanged;
// CheckEveryRunFinished reports it instead.
void CurveTable::AddUnfinished(int level) {
    LevelRow& row = RowOf(level);
    ++row.seeds;
    ++row.unfinished;
}

std::vector<LevelRow> CurveTable::Rows() const {
    std::vector<LevelRow> rows;
    for (const auto& [level, row] : rows_)
        rows.push_back(row);
    return rows;
}

// Pools the tries of the range instead of averaging the levels' rates. One loss in 20 tries and 5
// in 5 give 6 / 25 = 24%, not the 52.5% halfway between 5% and 100%. A range without tries gives
// 0, which a caller must tell apart from a range without losses.
double CurveTable::LossRate(int first, int last) const {
    int tries = 0;
    int losses = 0;
    for (const auto& [level, row] : rows_) {
        if (level < first || level > last)
            continue;
        tries += row.tries;
        losses += row.Losses();
    }
    return tries > 0 ? static_cast<double>(losses) / tries : 0;
}

std::string CurveTable::Markdown() const {
    std::ostringstream out;
    out << "| Level | Brings | Seeds | Tries | Lost | Bullet | Gear wheel | Leap | Arrest | Money "
           "| "
           "Seconds | Leaps | Shots |\n";
    out << "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const auto& [level, row] : rows_) {
        out << "| " << level << " | " << row.brings << " | " << row.seeds << " | " << row.tries;
        if (row.unfinished > 0)
            out << " (+" << row.unfinished << " unfinished)";
        out << " | " << row.Losses() << " (" << Percent(row.LossRate()) << ")";
        for (const char* cause : kCauses)
            out << " | " << LossesBy(row, cause);
        if (const int other = OtherLosses(row); other > 0)
            out << " (+" << other << " other)";
        out << " | " << Mean(static_cast<double>(row.moneyOfWins), row.wins, 0) << " | "
            << Mean(row.secondsOfWins, row.wins, 1) << " | " << Mean(row.leaps, row.tries, 2)
            << " | " << Mean(row.shots, row.tries, 2) << " |\n";
    }
    // rbegin() below needs at least one row, so an empty table ends after its header.
    if (rows_.empty())
        return out.str();
    out << "\nLosses by band:";
    const int last = rows_.rbegin()->first;
    // Bands start at 1, 11, 21 and so on up to the one that holds the highest level: with 12 as
    // the last level, "1-10" and "11-20" are printed. A band in which nothing was measured shows
    // 0%.
    for (int first = 1; first <= last; first += 10)
        out << (first == 1 ? " " : ", ") << "levels " << first << "-" << first + 9 << " "
            << Percent(LossRate(first, first + 9));
    out << ".\n";
    return out.str();
}

// Writes sums and counts rather than means, so a reader of the JSON can combine several tables and
// divide afterwards.
std::string CurveTable::Json() const {
    JsonValue levels = JsonValue::array();
    for (const auto& [level, row] : rows_) {
        JsonValue causes = JsonValue::object();
        for (const auto& [cause, count] : row.lossesByCause)
            causes[cause] = count;
        levels.push_back({{"level", level},
                          {"scene", row.scene},
                          {"brings", row.brings},
                          {"seeds", row.seeds},
                          {"tries", row.tries},
                          {"unfinished", row.unfinished},
                          {"wins", row.wins},
                          {"losses", row.Losses()},
                          {"lossesByCause", causes},
                          {"moneyOfWins", row.moneyOfWins},
                          {"secondsOfWins", row.secondsOfWins},
                          {"leaps", row.leaps},
                          {"shots", row.shots}});
    }
    return JsonValue{{"levels", levels}}.dump(1);
}

std::vector<std::string> CheckGentleCurve(const CurveTable& table) {
    std::vector<std::string> problems;
    const std::vector<LevelRow> rows = table.Rows();
    // LossRate gives 0 for a band without tries. Without these flags, measuring levels 1-10 alone
    // would report levels 21-30 as no harder.
    bool measuresFirstTen = false;
    bool measuresLastTen = false;
    for (const LevelRow& row : rows) {
        measuresFirstTen = measuresFirstTen || (row.level <= 10 && row.tries > 0);
        measuresLastTen = measuresLastTen || (row.level >= 21 && row.level <= 30 && row.tries > 0);
        if (row.LossRate() > 0.5)
            problems.push_back("level " + std::to_string(row.level) + " loses " +
                               Percent(row.LossRate()) + " of its tries, more than half");
    }
    const double firstTen = table.LossRate(1, 10);
    if (measuresFirstTen && firstTen > 0.1)
        problems.push_back("levels 1-10 lose " + Percent(firstTen) + " of their tries, over 10%");
    // Equal rates break the bound as well: the later band has to lose strictly more, so a curve
    // without a single loss in either band is reported too.
    if (measuresFirstTen && measuresLastTen && table.LossRate(21, 30) <= firstTen)
        problems.push_back("levels 21-30 lose " + Percent(table.LossRate(21, 30)) +
                           ", no more than levels 1-10 (" + Percent(firstTen) + ")");
    return problems;
}

// A level without finished tries has no wins and yields no line here; CheckEveryRunFinished covers
// it.
std::vector<std::string> CheckAllLostFrom(const CurveTable& table, int firstLevel) {
    std::vector<std::string> problems;
    for (const LevelRow& row : table.Rows()) {
        if (row.level < firstLevel)
            continue;
        if (row.wins > 0)
            problems.push_back("level " + std::to_string(row.level) + " was won " +
                               std::to_string(row.wins) + " of " + std::to_string(row.tries) +
                               " times");
    }
    return problems;
}

std::vector<std::string> CheckEveryRunFinished(const CurveTable& table) {
    std::vector<std::string> problems;
    for (const LevelRow& row : table.Rows())
        if (row.unfinished > 0)
            problems.push_back("level " + std::to_string(row.level) + ": " +
                               std::to_string(row.unfinished) + " runs did not finish it");
    return problems;
}

}  // namespace Curve
