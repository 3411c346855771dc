#pragma once
// What the application does around the start-up scene: hands the services
// their folders, files and platform backends before the first frame, and
// tells the loop when the framework asks to quit or restart.

#include <string>

namespace ZIDI {

struct StartUpOptions {
    bool headless = false;
    std::string dataFolder;
    std::string contentRoot;
    bool packageMode = false;
    std::string packPath;
    // A language name ("English") or a locale ("zh_CN.UTF-8").
    std::string deviceLanguage;
    unsigned seed = 1;
    // The level (1..) the run begins at instead of the stored record's; 0: the record's.
    int startLevel = 0;
};

// The device language from the environment's locale.
std::string SystemLanguageName();

// Configures the services of the loaded start-up scene.
void PrepareStartUpServices(const StartUpOptions& options);
bool ShutdownRequested();
// True when this run has no window (set from the options at start-up).
bool IsHeadlessRun();
// Ends a run that cannot go on: asks the framework to quit and makes the
// process exit with a non-zero code. The caller has logged why.
void EndRunWithFailure();
// True once EndRunWithFailure has been called in this process.
bool RunFailed();
// True once when the framework asked for a restart; clears the request.
bool TakeRestartRequest();

}  // namespace ZIDI
