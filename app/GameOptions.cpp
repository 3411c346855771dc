/*
 * Turns the arguments into a filled GameOptions, or into an exit code when the run should not
 * start. Each option is bound to a field of one local struct, so an option left out keeps the
 * default set in GameOptions.h. Validators turn bad values away during the parse, before main
 * opens a data folder, a log or a window. main uses the answer only when there is one and
 * otherwise returns exitCode as the process result.
 */
#include "GameOptions.h"

#include "engine/core/Log.h"
#include "framework/localization/Language.h"

#include <CLI/CLI.hpp>

namespace App {

std::optional<GameOptions> ParseGameOptions(int argc, char** argv, int& exitCode) {
    GameOptions options;
    CLI::App cli{"ZIDI Runner: a level-based 3D runner game.", "zidi-runner"};
    cli.add_flag("--headless", options.headless,
                 "No window and no sound device; fixed frames as fast as possible");
    cli.add_option("--data-dir", options.dataDir, "Folder for settings, analytics and logs");
    cli.add_option("--content", options.contentDir, "Content root folder")
        ->check(CLI::ExistingDirectory);
    // The validator only tests that the name is known; the field keeps the text as typed. For
    // CLI11 an empty string means the value passed and other text is the reason shown, so Klingon
    // would give "unknown language 'Klingon'".
    cli.add_option("--language", options.language,
                   "Device language the dictionary starts with (e.g. English)")
        ->check([](const std::string& name) {
            return Framework::ParseLanguage(name) ? std::string()
                                                  : "unknown language '" + name + "'";
        });
    // main compares this text with "package" and treats other values as editor mode, so a new mode
    // needs a change there as well as in this set.
    cli.add_option("--resource-mode", options.resourceMode, "Resource mode")
        ->check(CLI::IsMember({"editor", "package"}));
    cli.add_option("--pack", options.packPath, "Pack file of package resource mode");
    cli.add_option("--seed", options.seed, "Random seed");
    cli.add_option("--frame-dt", options.frameDt, "Game seconds per headless frame")
        ->check(CLI::Range(1e-4f, 1.f));
    cli.add_option("--max-seconds", options.maxSeconds, "Quit after this many game seconds")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--log-level", options.logLevel, "debug, info, warning or error")
        ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
    cli.add_flag("--autoplay", options.autoplay,
                 "The bot plays through the input layer: taps, steers, presses the next button");
    // Zero is refused here, so "no limit" is had only by leaving the option out.
    cli.add_option("--levels", options.levels, "Quit after N finished levels")
        ->check(CLI::PositiveNumber);
    cli.add_option(
           "--start-level", options.startLevel,
           "Begin at level N (1..); the stored record is written over only when a level is won")
        ->check(CLI::PositiveNumber);
    auto* summary = cli.add_option("--summary", options.summaryPath,
                                   "Write a JSON summary of the finished levels (- for stdout)");
    // needs() makes the parse fail when this flag comes without --summary.
    cli.add_flag("--summary-memory", options.summaryMemory,
                 "Each level of the summary gains the resident memory (rssKb) when it finished")
        ->needs(summary);
    cli.add_option("--trace", options.tracePath,
                   "Write the game's state once per physics step, one JSON object a line");
    auto* screenshot = cli.add_option("--screenshot", options.screenshotPath,
                                      "Write a PNG of the window at game second --at");
    cli.add_option("--at", options.screenshotAt, "Game second of the screenshot")
        ->check(CLI::NonNegativeNumber)
        ->needs(screenshot);
    cli.add_option("--bench-frames", options.benchFrames,
                   "Print frame-time percentiles over N frames and quit")
        ->check(CLI::PositiveNumber);
    cli.add_option("--bench-after", options.benchAfter,
                   "Game second from which --bench-frames measures")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--record-input", options.recordInput,
                   "Write every finger and key event with its game time, one JSON object a line");
    cli.add_option("--input-script", options.inputScript,
                   "Replay such a file through the scripted input source")
        ->check(CLI::ExistingFile);
    cli.add_option("--gl-profile", options.glProfile,
                   "OpenGL context: core (desktop 3.3 core) or es (OpenGL ES 3.0, as on phones)")
        ->check(CLI::IsMember({"core", "es"}));
    cli.add_option("--program-cache", options.programCache,
                   "Folder where linked GL programs are kept between launches (\"\": none); "
                   "by default the per-user cache folder");
    // The order of the handlers matters: CallForHelp derives from ParseError, so behind the
    // general handler --help would print to stderr and end with 2 instead of 0.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        exitCode = cli.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        std::cerr << cli.help() << "\n";
        exitCode = cli.exit(e);
        // An empty answer from this branch has to reach the shell as a failure, so a zero code
        // from CLI11 becomes 2.
        if (exitCode == 0)
            exitCode = 2;
        return std::nullopt;
    }
    exitCode = 0;
    return options;
}

}  // namespace App
