#pragma once
// The game's command line.

#include <optional>
#include <string>
#include <vector>

namespace App {

struct GameOptions {
    bool headless = false;
    std::string dataDir;     // empty: the platform's per-user folder
    std::string contentDir;  // empty: the build's content folder
    std::string language;    // empty: from the system locale
    std::string resourceMode = "editor";
    std::string packPath;  // empty: content.pak beside the executable
    unsigned seed = 1;
    float frameDt = 1.f / 60.f;
    double maxSeconds = 0;
    std::string logLevel = "info";
    std::string screenshotPath;  // empty: no screenshot
    double screenshotAt = 0;
    int benchFrames = 0;
    double benchAfter = 0;
    int levels = 0;      // quit after this many finished levels; 0: no limit
    int startLevel = 0;  // the level the run begins at; 0: the stored record's
    std::string summaryPath;
    bool summaryMemory = false;      // each level of the summary gains its resident memory
    std::string tracePath;           // empty: no trace  // "-" for standard output; empty: none
    std::string recordInput;         // empty: no recording
    std::string inputScript;         // empty: no replay
    bool autoplay = false;           // the bot plays through the input layer
    std::string glProfile = "core";  // the OpenGL context: "core" or "es"
    // Linked GL programs kept between launches; unset: the per-user cache
    // folder; set to empty: none kept.
    std::optional<std::string> programCache;
};

// Parses the command line. On a bad option or value it prints the usage and
// the reason to stderr and answers none with `exitCode` set (0 for --help).
std::optional<GameOptions> ParseGameOptions(int argc, char** argv, int& exitCode);

}  // namespace App
