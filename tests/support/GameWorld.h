#pragma once
// A world running the game's real start-up scene headless, with a fresh data
// folder: the fixture of the start-up chain's tests.

#include "support/TestWorld.h"

#include "engine/core/Math.h"
#include "zidi/StartUp.h"

#include <optional>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Test {

class GameWorldFixture : public WorldFixture {
protected:
    GameWorldFixture();
    ~GameWorldFixture() override;

    // Loads the start-up scene and hands its services their folders. Write
    // settings into DataDir() before calling it to start from a stored record.
    void Boot(std::string deviceLanguage = "English", bool packageMode = false,
              std::string packPath = {}, const std::string& contentRoot = ZIDI_TEST_CONTENT_DIR);
    // Runs frames until `done` answers true or `maxSeconds` of game time pass.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds = 10.f);

    // The progression events the run has written, as "Status LevelN".
    std::vector<std::string> Progressions() const;
    // The screen point of a UI object's rect centre; none off a screen-space canvas.
    static std::optional<Engine::Vec2> ScreenCentre(const Engine::GameObject& object);

    const TempDir& DataDir() const { return data_; }
    std::string SettingsPath() const { return data_.File("settings.json"); }

private:
    TempDir data_;
};

}  // namespace Test
