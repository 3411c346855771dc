#include "zidi/services/NativeComponent.h"

#include "framework/core/Log.h"
#include "framework/setting/SettingComponent.h"
#include "zidi/core/Constant.h"
#include "zidi/core/GameEntry.h"

#include <utility>

namespace ZIDI {

NativeComponent::NativeComponent() : bridge_(Engine::CreatePlatformJavaBridge(false)) {}

void NativeComponent::OnStart() {
    zdJavaClass = std::string(kPluginClassName);
    bridge_->LoadClass(zdJavaClass);
}

void NativeComponent::Vibrate(const std::vector<std::int64_t>& patter, int repeat) {
    // Read at every call: the settings panel may change it mid-level.
    if (!VibrationEnabled())
        return;
    CallPlugin("Vibrator", {patter, repeat});
}

bool NativeComponent::VibrationEnabled() {
    const Framework::SettingComponent* settings = GameEntry::Setting();
    return settings ? settings->GetBool(Constant::Setting::Vibration,
                                        Constant::Setting::VibrationDefault)
                    : Constant::Setting::VibrationDefault;
}

void NativeComponent::ShowToast(const std::string& msg, int length) {
    CallPlugin("ShowToast", {msg, length});
}

void NativeComponent::SetJavaBridge(std::unique_ptr<IJavaBridge> bridge) {
    if (!bridge)
        return;
    bridge_ = std::move(bridge);
    if (!zdJavaClass.empty())
        bridge_->LoadClass(zdJavaClass);
}

void NativeComponent::CallPlugin(std::string_view method, std::vector<JavaArgument> arguments) {
    // Without a handle there is nothing to call on; the call is dropped rather
    // than sent to a class that was never looked up.
    if (zdJavaClass.empty()) {
        Framework::Log::Warning(
            "Native call '{0}' before the plugin class is ready; it is dropped.", method);
        return;
    }
    bridge_->CallStatic(zdJavaClass, method, std::move(arguments));
}

}  // namespace ZIDI
