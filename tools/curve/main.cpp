// zidi-curve: measures the difficulty curve of the level set. Every level is
// played from its start (--start-level) by one player a seed, in a game
// process of its own, that tries it until it wins it (at most --max-tries
// times); the per-level table of tries, losses by cause, money, time, leaps
// and shots is printed as Markdown.
//
//   zidi-curve --runner build/app/zidi-runner --seeds 20 --check
//   zidi-curve --runner build/app/zidi-runner --input-script tap.jsonl
//              --seeds 1 --max-tries 1 --expect-lost-from 3
//
// --check holds the table to a gentle curve; --expect-lost-from N to every
// try being lost from level N on (an input script that never steers).

#include "CurveTable.h"
#include "ToolCommon.h"
#include "TryRunner.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The command line's values, with the defaults that hold when an option is not given. Run hands
// `tries` on to the runner as it is.
struct Options {
    Curve::TrySettings tries;
    std::string levels;
    unsigned seeds = 20;
    // hardware_concurrency() may return 0 when the number is unknown, hence the floor of one job.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string markdownPath;
    std::string jsonPath;
    bool check = false;
    // 0 leaves the check off; the option itself accepts only positive numbers.
    int expectLostFrom = 0;
    bool keepWork = false;
};

// "30" is levels 1 to 30, "21-30" those ten; none when it is neither.
std::optional<std::pair<int, int>> ParseLevelRange(const std::string& text, int tableRows) {
    // Without --levels the range covers each row of the level table once; an empty table gives no
    // range.
    if (text.empty())
        return tableRows > 0 ? std::optional(std::pair{1, tableRows}) : std::nullopt;
    try {
        const std::size_t dash = text.find('-');
        if (dash == std::string::npos)
            return std::pair{1, std::stoi(text)};
        // "21-30" splits at index 2 into 21 and 30. For "-5" the part before the dash is empty,
        // std::stoi throws and the text is refused. Order and lower bound are not checked here but
        // in Run, so "30-21" comes back as a pair.
        return std::pair{std::stoi(text.substr(0, dash)), std::stoi(text.substr(dash + 1))};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// An empty path means the output was not asked for and counts as success.
bool WriteOut(const std::string& path, const std::string& text) {
    if (path.empty())
        return true;
    if (Tools::WriteFileReplacing(path, text))
        return true;
    std::cerr << "zidi-curve: cannot write " << path << "\n";
    return false;
}

// Plays every pair of level and seed and gathers the outcomes in one table. Levels 1 to 30 with 20
// seeds make 600 game runs, each of which may hold several tries of its level.
Curve::CurveTable Measure(const Options& options, int first, int last,
                          std::vector<std::string> comments) {
    std::vector<Curve::Try> tries;
    for (int level = first; level <= last; ++level)
        for (unsigned seed = 1; seed <= options.seeds; ++seed)
            tries.push_back({level, seed});
    Curve::CurveTable table(std::move(comments));
    std::size_t finished = 0;
    // RunTries calls this on the same thread and returns only afterwards, so the captured locals
    // need no lock and outlive the calls.
    Curve::RunTries(options.tries, tries, options.jobs, [&](const Curve::TryOutcome& outcome) {
        ++finished;
        // Starts as the runner's reason for a missing summary. When there is a summary but
        // ReadTries finds nothing in it, ReadTries puts its own reason here, so the message below
        // has one in either case.
        std::string error = outcome.problem;
        const auto result = outcome.summary
                                ? Curve::ReadTries(*outcome.summary, outcome.attempt.level, error)
                                : std::nullopt;
        if (result) {
            table.Add(outcome.attempt.level, *result);
        } else {
            table.AddUnfinished(outcome.attempt.level);
            std::cerr << "zidi-curve: level " << outcome.attempt.level << " seed "
                      << outcome.attempt.seed << ": " << error << " (see " << outcome.log.string()
                      << ")\n";
        }
        // Progress goes to standard error, which keeps standard output to the Markdown table
        // alone. The last outcome is reported even when the total is no multiple of 50.
        if (finished % 50 == 0 || finished == tries.size())
            std::cerr << "zidi-curve: " << finished << " of " << tries.size() << " tries\n";
    });
    return table;
}

// Reads the options, settles the level range and work folder, measures, then writes the results
// and judges them. The table is printed before the checks, so a failed check still leaves the
// figures to look at.
int Run(int argc, char** argv) {
    Options options;
    // Set before parsing, so that --content replaces it when given.
    options.tries.content = ZIDI_CURVE_DEFAULT_CONTENT_DIR;
    CLI::App cli{"Plays every level with many seeds and prints its difficulty curve.",
                 "zidi-curve"};
    cli.add_option("--runner", options.tries.runner, "The game executable")
        ->required()
        ->check(CLI::ExistingFile);
    cli.add_option("--content", options.tries.content, "Content root of the game")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--levels", options.levels,
                   "Levels to play: N (1 to N) or A-B (default: every row of the level table)");
    cli.add_option("--seeds", options.seeds, "Players a level, seeds 1 to N")
        ->check(CLI::PositiveNumber);
    cli.add_option("--max-tries", options.tries.maxTries,
                   "Tries a seed has to win a level (1: its first try only)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--jobs", options.jobs, "Games running at once")->check(CLI::PositiveNumber);
    cli.add_option("--input-script", options.tries.inputScript,
                   "Replay this input script instead of letting the bot play")
        ->check(CLI::ExistingFile);
    cli.add_option("--max-seconds", options.tries.maxGameSeconds,
                   "Game seconds after which a try that has not finished ends")
        ->check(CLI::PositiveNumber);
    cli.add_option("--markdown", options.markdownPath, "Also write the table to this file");
    cli.add_option("--json", options.jsonPath, "Write the figures as JSON to this file");
    cli.add_flag("--check", options.check,
                 "Fail unless the curve is gentle: at most 10% lost on levels 1-10, more on "
                 "21-30, at most half on any level");
    cli.add_option("--expect-lost-from", options.expectLostFrom,
                   "Fail unless every try of the levels from N on is lost")
        ->check(CLI::PositiveNumber);
    cli.add_option("--work-dir", options.tries.workDir,
                   "Folder for the tries' data (default: a new temporary folder)");
    cli.add_flag("--keep-work", options.keepWork, "Keep the tries' folders");
    // The macro returns from Run by itself when parsing stops, be it for --help or a wrong option.
    CLI11_PARSE(cli, argc, argv);

    const fs::path tablePath = options.tries.content / "Assets/GameMain/DataTables/Level.txt";
    const std::optional<std::string> tableText = Engine::ReadFileBytes(tablePath);
    // An unreadable level table is no error by itself: with --levels given the measurement still
    // runs, and the "Brings" column stays empty.
    std::vector<std::string> comments =
        tableText ? Curve::ReadLevelComments(*tableText) : std::vector<std::string>{};
    const auto range = ParseLevelRange(options.levels, static_cast<int>(comments.size()));
    // Catches text that is no range, levels below 1 and reversed ranges such as 30-21, which would
    // otherwise measure nothing and pass.
    if (!range || range->first < 1 || range->second < range->first) {
        std::cerr << "zidi-curve: no levels to play (--levels '" << options.levels << "', "
                  << comments.size() << " rows in " << tablePath.string() << ")\n";
        return 1;
    }
    // Noted before the default is filled in, since afterwards a folder of the tool's own could not
    // be told from one the user named, which must not be deleted at the end.
    const bool ownWork = options.tries.workDir.empty();
    // The process id in the name keeps tools running at the same time out of each other's folders.
    if (ownWork)
        options.tries.workDir =
            fs::temp_directory_path() / ("zidi-curve-" + std::to_string(getpid()));
    options.tries.runner = fs::absolute(options.tries.runner);

    const Curve::CurveTable table =
        Measure(options, range->first, range->second, std::move(comments));
    const std::string markdown = table.Markdown();
    std::cout << markdown;
    // The two files are written in turn: if the Markdown file fails, the JSON is not attempted and
    // the exit status becomes 1.
    bool ok = WriteOut(options.markdownPath, markdown) && WriteOut(options.jsonPath, table.Json());
    // A run that finished nothing fails the measurement, checked or not.
    std::vector<std::string> problems = Curve::CheckEveryRunFinished(table);
    if (options.check)
        for (std::string& line : Curve::CheckGentleCurve(table))
            problems.push_back(std::move(line));
    if (options.expectLostFrom > 0)
        for (std::string& line : Curve::CheckAllLostFrom(table, options.expectLostFrom))
            problems.push_back(std::move(line));
    for (const std::string& problem : problems)
        std::cerr << "zidi-curve: " << problem << "\n";
    // --keep-work preserves the run.log files that Measure's messages point to.
    if (ownWork && !options.keepWork) {
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not change the exit status.
        fs::remove_all(options.tries.workDir, ec);
    }
    return ok && problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return Tools::RunGuarded("zidi-curve", Run, argc, argv);
}
