#pragma once
// Haptic feedback and toasts through the maker's Android plugin (its Java
// class "Utils"), reached over the Java bridge. The patterns are handed to
// the plugin unchanged; the plugin gives them their meaning.

#include "framework/core/FrameworkComponent.h"
#include "zidi/services/JavaBridge.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZIDI {

class NativeComponent final : public Framework::FrameworkComponent {
public:
    // The plugin's class, fully qualified.
    static constexpr std::string_view kPluginClassName = "com.zidi.zdnativeplugins_v1_0.Utils";

    // Starts on the platform's bridge without controller rumble (JNI on
    // Android, the recorder elsewhere); the start-up installs the one the run
    // wants with SetJavaBridge.
    NativeComponent();

    void OnStart() override;

    const std::vector<std::int64_t> NormalVibratePat{40, 1};
    const std::vector<std::int64_t> ClothVibratePat{30, 1};
    const std::vector<std::int64_t> GetableVibratePat{30, 1};
    const std::vector<std::int64_t> ObstacleVibratePat{30, 1};
    const std::vector<std::int64_t> PhotoVibratePat{5, 1, 5, 1};

    // Nothing reaches the plugin while the player has turned vibration off
    // ("Setting.Vibration" false in the settings store).
    void Vibrate(const std::vector<std::int64_t>& patter, int repeat = -1);
    void VibrateNormal() { Vibrate(NormalVibratePat); }
    void VibrateForBag() { Vibrate(ClothVibratePat); }
    void VibrateForGetable() { Vibrate(GetableVibratePat); }
    void VibrateForObstacle() { Vibrate(ObstacleVibratePat); }
    void VibrateForPhoto() { Vibrate(PhotoVibratePat); }
    void ShowToast(const std::string& msg, int length);

    // A bridge installed after the first frame gets the class handle at once.
    void SetJavaBridge(std::unique_ptr<IJavaBridge> bridge);
    IJavaBridge& JavaBridge() const { return *bridge_; }

    // The player's vibration choice as the settings store holds it; on when
    // there is no store or no stored choice.
    static bool VibrationEnabled();

private:
    void CallPlugin(std::string_view method, std::vector<JavaArgument> arguments);

    std::unique_ptr<IJavaBridge> bridge_;
    // The plugin class handle, made on the first frame; empty before.
    std::string zdJavaClass;
};

}  // namespace ZIDI
