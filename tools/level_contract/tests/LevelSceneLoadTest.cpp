// The committed level scenes as the engine loads them: every component type
// and field is known (no warning while loading and running), and the bank
// stands where the opening's run expects it.
#include "engine/animation/Register.h"
#include "engine/core/Log.h"
#include "engine/physics/Register.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Directory iteration has no fixed order, so the sort keeps the sequence of scenes, and of
// failures, the same from run to run.
std::vector<fs::path> CommittedScenes() {
    std::vector<fs::path> scenes;
    for (const auto& entry : fs::directory_iterator(ZIDI_LEVEL_SCENES_DIR))
        if (entry.path().extension() == ".scene")
            scenes.push_back(entry.path());
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

// Binary mode hands the loader the bytes as they are on disk. A file that cannot be opened yields
// an empty string, not an exception.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CommittedLevelScenes : public testing::Test {
protected:
    CommittedLevelScenes() {
        Engine::Log::SetConsoleEnabled(false);
        Engine::RegisterEngineComponents();
        Engine::RegisterPhysicsComponents();
        Engine::RegisterAnimationComponents();
        // Added after the registrations, so only what is logged from here on counts as a
        // complaint. The listener captures this, which is why the destructor removes it before the
        // list it writes to is gone.
        listener_ = Engine::Log::AddListener([this](Engine::LogLevel level, std::string_view text) {
            if (level >= Engine::LogLevel::Warning)
                complaints_.emplace_back(text);
        });
    }
    ~CommittedLevelScenes() override { Engine::Log::RemoveListener(listener_); }

    std::vector<std::string> complaints_;

private:
    int listener_ = 0;
};

// A missing object gets -999 on each axis, so a lost door fails the position checks instead of
// dereferencing null.
Engine::Vec3 WorldPosition(Engine::World& world, std::string_view name) {
    const Engine::GameObject* object = world.Scenes().FindObjectByName(name);
    return object ? object->GetTransform().Position() : Engine::Vec3{-999, -999, -999};
}

TEST_F(CommittedLevelScenes, LoadAndRunWithoutAComplaint) {
    const std::vector<fs::path> scenes = CommittedScenes();
    ASSERT_EQ(scenes.size(), 60u) << "thirty levels in two skins";
    for (const fs::path& path : scenes) {
        SCOPED_TRACE(path.filename().string());
        // Reset per scene, so that a complaint is charged to the scene that caused it and not to
        // the next one.
        complaints_.clear();
        Engine::World world;
        std::string error;
        ASSERT_NE(Engine::LoadSceneDocument(ReadText(path), path.string(), &error), nullptr)
            << error;
        // Three steps of 1/60 s let warnings surface that come from running the components, not
        // from loading them.
        for (int frame = 0; frame < 3; ++frame)
            world.RunFrame(1.f / 60.f);
        EXPECT_EQ(complaints_, std::vector<std::string>{});

        // The opening starts inside the bank at (15, 0, 0) and runs out through
        // the doors, which hang at either side of the run's line z = 0.
        const Engine::Vec3 left = WorldPosition(world, "BankDoorL1");
        const Engine::Vec3 right = WorldPosition(world, "BankDoorR1");
        EXPECT_NEAR(left.x, 13.5f, 1e-3f);
        EXPECT_NEAR(right.x, 13.5f, 1e-3f);
        EXPECT_NEAR(left.z, -right.z, 1e-3f);
        // Two doors both at z = 0 would pass the mirror check above; this one demands a gap on
        // either side of the line.
        EXPECT_GT(std::abs(left.z), 1.f);
    }
}

}  // namespace
