// The player's vibration choice gates every vibration before the Java bridge:
// turned off, no pattern reaches the plugin, whichever caller asks and however
// the choice was stored; toasts are not vibrations and still go through.

#include "ServicesFixture.h"

#include "engine/platform/JavaBridge.h"
#include "zidi/core/Constant.h"
#include "zidi/services/NativeComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using ZIDI::NativeComponent;

class VibrationSettingTest : public ServicesTest::ServicesFixture {
protected:
    VibrationSettingTest() {
        InitGameEntry();
        RunFrames(1);  // the plugin class handle is made on the first frame
    }

    std::size_t Calls(std::string_view method) const {
        std::size_t n = 0;
        for (const Engine::JavaStaticCall& call : Bridge().Calls())
            n += call.method == method ? 1 : 0;
        return n;
    }
    // Every way the game vibrates.
    void VibrateEveryWay() {
        native.VibrateNormal();
        native.VibrateForBag();
        native.VibrateForGetable();
        native.VibrateForObstacle();
        native.VibrateForPhoto();
        native.Vibrate(native.ObstacleVibratePat, -1);
    }

    NativeComponent& native = host.AddComponent<NativeComponent>();

private:
    const Engine::RecordingJavaBridge& Bridge() const {
        return static_cast<const Engine::RecordingJavaBridge&>(native.JavaBridge());
    }
};

TEST_F(VibrationSettingTest, OnlyAStoredFalseKeepsVibrationsFromTheBridge) {
    struct Case {
        std::string name;
        std::function<void(Framework::SettingComponent&)> store;
        std::size_t vibrations;
    };
    const std::string key(ZIDI::Constant::Setting::Vibration);
    const std::vector<Case> cases = {
        {"nothing stored", [&](auto& s) { s.RemoveSetting(key); }, 6},
        {"stored on", [&](auto& s) { s.SetBool(key, true); }, 6},
        {"stored off", [&](auto& s) { s.SetBool(key, false); }, 0},
        // A value that is no bool is no choice to turn vibration off.
        {"stored as text", [&](auto& s) { s.SetString(key, "no"); }, 6},
    };
    for (const Case& c : cases) {
        const std::size_t before = Calls("Vibrator");
        c.store(settings);
        VibrateEveryWay();
        EXPECT_EQ(Calls("Vibrator") - before, c.vibrations) << c.name;
    }
}

TEST_F(VibrationSettingTest, TheChoiceTakesEffectAtTheNextCallAndLeavesToastsAlone) {
    const std::string key(ZIDI::Constant::Setting::Vibration);
    native.VibrateForObstacle();
    settings.SetBool(key, false);
    native.VibrateForObstacle();
    native.ShowToast("saved", 0);
    EXPECT_EQ(Calls("Vibrator"), 1u);
    EXPECT_EQ(Calls("ShowToast"), 1u);

    settings.SetBool(key, true);
    native.VibrateNormal();
    EXPECT_EQ(Calls("Vibrator"), 2u);
}

TEST_F(VibrationSettingTest, WithoutASettingsStoreVibrationIsOn) {
    world().Destroy(settings);
    RunFrames(1);
    EXPECT_TRUE(NativeComponent::VibrationEnabled());
    native.VibrateForPhoto();
    EXPECT_EQ(Calls("Vibrator"), 1u);
}

}  // namespace
