#pragma once
// Runs the game once per try, several at a time, each in a folder of its own,
// and hands back what each run left: its summary, or why there is none.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Curve {

struct Try {
    int level = 0;
    unsigned seed = 0;
};

struct TrySettings {
    std::filesystem::path runner;       // the game executable
    std::filesystem::path content;      // empty: the game's own content
    std::filesystem::path inputScript;  // empty: the bot plays
    std::filesystem::path workDir;      // each try gets a folder below it
    int maxTries = 5;                   // a seed stops trying a level it has lost this often
    double maxGameSeconds = 0;          // a run still going then ends; 0: two minutes a try
};

struct TryOutcome {
    Try attempt;
    std::optional<std::string> summary;  // the run summary's text
    std::string problem;                 // why there is none
    std::filesystem::path log;           // what the game printed
};

// The game's command line for a try.
std::vector<std::string> TryCommand(const TrySettings& settings, const Try& attempt,
                                    const std::filesystem::path& folder);

// Runs every try, at most `parallel` at once; `done` hears each as it ends.
void RunTries(const TrySettings& settings, const std::vector<Try>& tries, int parallel,
              const std::function<void(const TryOutcome&)>& done);

}  // namespace Curve
