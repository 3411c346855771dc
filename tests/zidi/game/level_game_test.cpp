/*
 * Boots the start-up scene, runs frames until the game holds a loaded level with its player, and
 * then checks what the level reader found in it and how the theme was applied. Both tests wait on
 * the same condition first, because the level comes in while frames run. The render settings live
 * outside the world, so the fixture resets them before booting and again at the end.
 */
#include "support/GameWorld.h"

#include "engine/core/Math.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "zidi/game/CameraFollower.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/game/LevelReader.h"
#include "zidi/game/Register.h"
#include "zidi/npc/LevelObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Engine::Color Html(const char* text) {
    Engine::Color color;
    EXPECT_TRUE(Engine::TryParseHtmlColor(text, color)) << text;
    return color;
}

void ExpectColor(Engine::Color actual, Engine::Color expected) {
    // The tolerance is far below one step of an 8-bit channel, 1/255 or about 0.0039, so a colour
    // that is off by a single hex digit still fails.
    EXPECT_NEAR(actual.r, expected.r, 1e-4f);
    EXPECT_NEAR(actual.g, expected.g, 1e-4f);
    EXPECT_NEAR(actual.b, expected.b, 1e-4f);
    EXPECT_NEAR(actual.a, expected.a, 1e-4f);
}

std::vector<std::string> ActiveThemes(const ZIDI::LevelReader& reader) {
    std::vector<std::string> active;
    for (const Engine::Transform* child : reader.ThemeList()->Children())
        if (child->GetGameObject().ActiveSelf())
            active.push_back(child->GetGameObject().Name());
    return active;
}

// The real start-up scene on a fresh record: the first level loads by itself.
class LevelGameTest : public ::Test::GameWorldFixture {
protected:
    LevelGameTest() {
        ZIDI::RegisterLevelComponents();
        Engine::RenderSettings::Reset();
        Boot();
    }
    ~LevelGameTest() override { Engine::RenderSettings::Reset(); }

    // The state alone is not enough: the tests also need the current game and its player root, and
    // the null check has to come before the call on it.
    bool LevelIsIn() {
        const ZIDI::GameBase* mode = ZIDI::Game::Instance().CurrentGame();
        return ZIDI::Game::Instance().State == ZIDI::GameState::Loaded && mode != nullptr &&
               mode->PlayerRoot() != nullptr;
    }
};

TEST_F(LevelGameTest, ALoadedLevelIsReadThemedAndGetsItsPlayer) {
    ASSERT_TRUE(RunUntil([this] { return LevelIsIn(); }, 20.f));
    ZIDI::LevelReader& reader = ZIDI::LevelReader::Instance();
    ASSERT_NE(reader.CameraFollower(), nullptr);
    EXPECT_NE(world().Scenes().FindObjectByName("EndLine")->GetComponent<ZIDI::SceneEndLine>(),
              nullptr);

    // A fresh record plays the first level in theme 3 ("Morning").
    ASSERT_NE(reader.ThemeList(), nullptr);
    EXPECT_EQ(ActiveThemes(reader), (std::vector<std::string>{"Morning"}));
    ExpectColor(reader.CameraFollower()->TargetColor(), Html("#A7E8C8"));
    EXPECT_TRUE(Engine::RenderSettings::Fog());
    ExpectColor(Engine::RenderSettings::FogColor(), Html("#D2F5E3"));
    EXPECT_EQ(Engine::RenderSettings::GetFogMode(), Engine::FogMode::Exponential);
    EXPECT_FLOAT_EQ(Engine::RenderSettings::FogDensity(), 0.006f);
}

TEST_F(LevelGameTest, ShutdownDropsTheRigAndLoadsTheLevelAgain) {
    ASSERT_TRUE(RunUntil([this] { return LevelIsIn(); }, 20.f));
    const ZIDI::GameBase* first = ZIDI::Game::Instance().CurrentGame();
    ZIDI::Game::Instance().ShutdownGame();
    // No frame runs between the shutdown and this check, so the follower must be dropped within
    // the call itself.
    EXPECT_EQ(ZIDI::LevelReader::Instance().CameraFollower(), nullptr);
    ASSERT_TRUE(RunUntil([this] { return LevelIsIn(); }, 20.f));
    // The first game is only compared by address here; nothing is read through that pointer after
    // the shutdown.
    EXPECT_NE(ZIDI::Game::Instance().CurrentGame(), first);
    EXPECT_NE(ZIDI::LevelReader::Instance().CameraFollower(), nullptr);
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, ""));
}

}  // namespace
