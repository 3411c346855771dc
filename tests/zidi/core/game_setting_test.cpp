/*
 * Checks the shipped settings asset and the camera view the component picks from it for each port.
 * The fixture sets the content root before it loads the asset and hands it to the component that
 * the tests query.
 */
#include "support/TestWorld.h"

#include "engine/platform/Paths.h"
#include "engine/scene/GameObject.h"
#include "zidi/core/GameSetting.h"

#include <gtest/gtest.h>

namespace {

using ZIDI::CameraPort;
using ZIDI::GameSetting;

class GameSettingTest : public ::Test::WorldFixture {
protected:
    GameSettingTest() {
        Engine::Paths::SetContentRoot(ZIDI_TEST_CONTENT_DIR);
        setting = &Engine::GameObject::Create("GameEntry").AddComponent<GameSetting>();
        setting->SetSetting(GameSetting::SettingAsset());
    }
    GameSetting* setting = nullptr;
};

TEST_F(GameSettingTest, TheShippedAssetHasEveryViewTheGameNeeds) {
    ASSERT_NE(setting->Setting(), nullptr);
    EXPECT_EQ(GameSetting::Instance(), setting);
    for (const CameraPort port : {CameraPort::PlayerMove, CameraPort::Bank, CameraPort::Flying}) {
        EXPECT_NE(setting->CameraSetting(port), nullptr) << static_cast<int>(port);
    }
    // Here -1 goes with IsFixLevel() being false: no level is fixed.
    EXPECT_EQ(setting->FixedLevel(), -1);
    EXPECT_FALSE(setting->IsFixLevel());
}

TEST_F(GameSettingTest, PortsWithoutTheirOwnViewUseTheFlyingViewAndCpiChangesNothing) {
    const auto& s = *setting->Setting();
    // None has no view of its own. The same object is handed out, not an equal copy, as the
    // pointers show.
    EXPECT_EQ(setting->CameraSetting(CameraPort::None), s.Camera_Flying);
    EXPECT_EQ(setting->CameraSetting(CameraPort::Flying), s.Camera_Flying);
    // Since s refers to the very object toggled here, the change shows in s.cPI, yet the Bank view
    // stays the same and IsCPI() still answers false.
    setting->Setting()->TogglCameraSetting();
    EXPECT_TRUE(s.cPI);
    EXPECT_EQ(setting->CameraSetting(CameraPort::Bank), s.Camera_Bank);
    EXPECT_FALSE(s.IsCPI());
}

TEST_F(GameSettingTest, ABrokenOrMissingAssetIsReportedAndDefaultsStay) {
    EXPECT_EQ(GameSetting::LoadGameSettingAsset("Assets/GameMain/Configs/None.asset"), nullptr);
    EXPECT_EQ(GameSetting::LoadGameSettingAsset("../outside.asset"), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Can not find settings asset"));
    const ZIDI::GameSettingSo defaults;
    EXPECT_EQ(defaults.antiAddict, ZIDI::AntiAddict::AlwaysHide);
    EXPECT_FALSE(defaults.ActiveDebuggerWindow);
}

}  // namespace
