/*
 * Starts the game's launcher scene without a window and gives tests ways to step it and read its
 * results. The constructor adds the framework and game component types to the engine's, then Boot
 * sets the folders, loads the scene and prepares the services, in that order. After that a test
 * steps frames with RunUntil and reads the analytics file or UI positions.
 */
#include "support/GameWorld.h"

#include "engine/platform/Paths.h"
#include "engine/scene/Document.h"
#include "engine/ui/UISnapshot.h"
#include "framework/FrameworkRegistration.h"
#include "framework/core/FrameworkComponent.h"
#include "zidi/GameRegistration.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace Test {

GameWorldFixture::GameWorldFixture() {
    Framework::RegisterFrameworkComponents();
    ZIDI::RegisterGameComponents();
}

GameWorldFixture::~GameWorldFixture() {
    // A run that ended itself (a headless failure) must not end the next.
    Framework::ClearPendingShutdown();
}

void GameWorldFixture::Boot(std::string deviceLanguage, bool packageMode, std::string packPath,
                            const std::string& contentRoot) {
    Engine::Paths::SetContentRoot(contentRoot);
    Engine::Paths::SetDataFolder(data_.Path().string());
    const std::string launcher = ReadFile(std::string(ZIDI_TEST_CONTENT_DIR) + "/Launcher.scene");
    std::string error;
    // A failure here leaves Boot but not the test that called it; the services then stay
    // unprepared.
    ASSERT_NE(Engine::LoadSceneDocument(launcher, "Launcher.scene", &error), nullptr) << error;
    ZIDI::StartUpOptions options;
    options.headless = true;
    options.dataFolder = data_.Path().string();
    options.contentRoot = contentRoot;
    options.packageMode = packageMode;
    options.packPath = std::move(packPath);
    options.deviceLanguage = std::move(deviceLanguage);
    ZIDI::PrepareStartUpServices(options);
}

std::vector<std::string> GameWorldFixture::Progressions() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(data_.File("analytics.jsonl")));
    for (std::string line; std::getline(in, line);) {
        // Each line is a JSON object of its own. One with status "Start" and a progression list
        // beginning with "Level1" becomes "Start Level1".
        const nlohmann::json event = nlohmann::json::parse(line);
        lines.push_back(event["status"].get<std::string>() + " " +
                        event["progression"][0].get<std::string>());
    }
    return lines;
}

std::optional<Engine::Vec2> GameWorldFixture::ScreenCentre(const Engine::GameObject& object) {
    Engine::UIScreenLayout layout;
    if (!Engine::ComputeScreenLayout(object, layout))
        return std::nullopt;
    const Engine::Rect& r = layout.rect;
    // The centre is found in the rect's own space and then mapped: x = -50 with width 100 gives 0
    // before the transform.
    return layout.toScreen.Apply({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
}

bool GameWorldFixture::RunUntil(const std::function<bool()>& done, float maxSeconds) {
    const double end = world().GetTime().time + maxSeconds;
    // Asked before the first frame, so a condition that already holds runs none, and asked once
    // more after the last frame before time is up.
    while (!done()) {
        if (world().GetTime().time >= end)
            return false;
        RunFrames(1);
    }
    return true;
}

}  // namespace Test
