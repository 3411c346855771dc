/*
 * Starts game processes and collects what they leave in their folders. RunTries clears a folder
 * for the try, starts the command from TryCommand with Spawn and remembers the process id; when a
 * process ends, Collect turns its exit status and summary file into a TryOutcome for the callback.
 * TryCommand and Collect must agree on the name summary.json, and Collect and RunTries on run.log.
 * One thread does all of this, blocking in waitpid while games run.
 */
#include "TryRunner.h"

#include "ToolCommon.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

extern char** environ;

namespace fs = std::filesystem;

namespace Curve {
namespace {

// Level and seed alone name the folder, so a list of tries must not hold the same pair twice: the
// second would clear the folder of the first.
fs::path FolderOf(const TrySettings& settings, const Try& attempt) {
    return settings.workDir /
           ("level" + std::to_string(attempt.level) + "-seed" + std::to_string(attempt.seed));
}

// Starts the game with its output in the folder's log; none when it could not start.
std::optional<pid_t> Spawn(const std::vector<std::string>& command, const fs::path& log,
                           std::string& problem) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in order. Standard output has to point to the log before
    // standard error is duplicated from it, or error messages would go elsewhere.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The pointers refer to the strings in `command`, which must stay unchanged until the spawn
    // returns. The null at the end tells posix_spawn where the arguments stop.
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // argv[0] is taken as a path and not searched for in PATH. The error code is the return value,
    // not errno.
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        problem = "cannot start " + command.front() + ": " + std::strerror(error);
        return std::nullopt;
    }
    return pid;
}

TryOutcome Collect(const TrySettings& settings, const Try& attempt, int status) {
    const fs::path folder = FolderOf(settings, attempt);
    TryOutcome outcome{attempt, std::nullopt, {}, folder / "run.log"};
    // The exit status is judged before the file is read, so a summary written by a run that then
    // failed is not counted.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.problem = WIFEXITED(status)
                              ? "the game exited with " + std::to_string(WEXITSTATUS(status))
                              : "the game was ended by a signal";
        return outcome;
    }
    outcome.summary = Engine::ReadFileBytes(folder / "summary.json");
    if (!outcome.summary)
        outcome.problem = "the game wrote no summary";
    return outcome;
}

}  // namespace

std::vector<std::string> TryCommand(const TrySettings& settings, const Try& attempt,
                                    const fs::path& folder) {
    std::vector<std::string> command = {settings.runner.string(), "--headless"};
    if (settings.inputScript.empty()) {
        command.push_back("--autoplay");
    } else {
        command.insert(command.end(), {"--input-script", settings.inputScript.string()});
    }
    // The run ends after as many finished levels as tries: at the latest
    // when the level has been lost that often.
    const double maxSeconds =
        settings.maxGameSeconds > 0 ? settings.maxGameSeconds : 120.0 * settings.maxTries;
    // With the defaults, 5 tries and no limit set, the run gets 120 * 5 = 600 game seconds.
    command.insert(
        command.end(),
        {"--start-level", std::to_string(attempt.level), "--levels",
         std::to_string(settings.maxTries), "--seed", std::to_string(attempt.seed), "--data-dir",
         (folder / "data").string(), "--summary", (folder / "summary.json").string(), "--log-level",
         "error", "--max-seconds", std::to_string(maxSeconds)});
    if (!settings.content.empty())
        command.insert(command.end(), {"--content", settings.content.string()});
    return command;
}

// Fills the free slots, then waits for one process to end, until nothing is left to start or
// running. `done` is called on the calling thread, one outcome at a time, in the order the games
// end rather than the order of `tries`.
void RunTries(const TrySettings& settings, const std::vector<Try>& tries, int parallel,
              const std::function<void(const TryOutcome&)>& done) {
    std::map<pid_t, Try> running;
    std::size_t next = 0;
    const auto reapOne = [&] {
        int status = 0;
        // Waits for any child of this process, so a caller should have no other children whose
        // status it needs. An id not in `running` is skipped; a failed wait returns false and ends
        // the loop.
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0)
            return false;
        const auto it = running.find(pid);
        if (it != running.end()) {
            done(Collect(settings, it->second, status));
            running.erase(it);
        }
        return true;
    };
    while (next < tries.size() || !running.empty()) {
        // At least one slot is kept: with `parallel` at 0 nothing would start and the outer loop
        // would spin forever.
        while (next < tries.size() && static_cast<int>(running.size()) < std::max(parallel, 1)) {
            const Try attempt = tries[next++];
            const fs::path folder = FolderOf(settings, attempt);
            std::error_code ec;
            // Clears what an earlier run left in the same work folder, so that an old summary.json
            // cannot pass for the result of this try.
            fs::remove_all(folder, ec);
            fs::create_directories(folder, ec);
            std::string problem;
            const auto pid =
                Spawn(TryCommand(settings, attempt, folder), folder / "run.log", problem);
            if (pid) {
                running.emplace(*pid, attempt);
            } else {
                // A game that could not start is reported at once and takes no slot, so the inner
                // loop goes on to the next try.
                done({attempt, std::nullopt, problem, folder / "run.log"});
            }
        }
        if (!running.empty() && !reapOne())
            break;
    }
}

}  // namespace Curve
