#pragma once
// The application loop. Headless runs advance fixed frames of game time as
// fast as the machine allows; windowed runs open an SDL window and advance by
// the real clock. Both run the world's frame in the same order and stop when
// asked, when the game-time limit is reached or when the window closes.

#include <functional>
#include <memory>
#include <string>

namespace Engine {

class World;

struct ApplicationOptions {
    bool headless = false;
    float frameDt = 1.f / 60.f;  // headless frame length, game seconds
    double maxSeconds = 0;       // stop after this much game time; 0: no limit
    std::string title = "ZIDI Runner";
    int windowWidth = 540;
    int windowHeight = 960;
};

class Application {
public:
    explicit Application(ApplicationOptions options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Opens the window (windowed runs); false with a log line when it cannot.
    bool Open();
    // Runs frames until `keepRunning` answers false, the time limit is
    // reached or the window is closed. Answers the number of frames run.
    long Run(World& world, const std::function<bool()>& keepRunning);
    void RequestQuit() { quitRequested_ = true; }
    const ApplicationOptions& Options() const { return options_; }

private:
    bool PumpWindowEvents();

    ApplicationOptions options_;
    struct Window;
    std::unique_ptr<Window> window_;
    bool quitRequested_ = false;
};

}  // namespace Engine
