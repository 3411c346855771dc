#pragma once
// The settings panel: music on or off (the music group), sounds on or off
// (the sound and UI-sound groups together), vibration on or off, and the
// language. Every choice is written to the settings store and saved at once,
// so it survives a restart; a new language restarts the framework, as the
// dictionary and every localized label are set up at start.

#include "engine/core/Object.h"
#include "engine/scene/Behaviour.h"
#include "framework/localization/Language.h"
#include "zidi/ui/UGuiForm.h"

#include <string_view>

namespace Engine {
class GameObject;
class Graphic;
class TextLabel;
}  // namespace Engine

namespace ZIDI {

class CommonButton;

class SettingsForm final : public UGuiForm {
public:
    // The groups the sound toggle mutes together.
    static constexpr std::string_view kMusicGroup = "Music";
    static constexpr std::string_view kSoundGroup = "Sound";
    static constexpr std::string_view kUISoundGroup = "UISound";

    static bool MusicOn();
    static bool SoundsOn();
    static bool VibrationOn();
    static void SetMusicOn(bool on);
    static void SetSoundsOn(bool on);
    static void SetVibrationOn(bool on);
    // Stores and saves the language, then asks the framework to restart in
    // it; nothing happens for the language already in use, and without a
    // saved choice there is no restart (it would come back in the old one).
    static bool ChangeLanguage(Framework::Language language);

    void OnInit(const Framework::UserData& userData) override;
    void OnOpen(const Framework::UserData& userData) override;

    // Shows the present choices on the panel.
    void Refresh();

private:
    struct Toggle {
        Engine::Ref<CommonButton> button;
        Engine::Ref<Engine::TextLabel> value;
    };
    Toggle FindToggle(std::string_view buttonName, std::string_view valueName, void (*onClick)());
    static void ShowToggle(const Toggle& toggle, bool on);
    void ShowLanguage(std::string_view buttonName, Framework::Language language) const;

    Toggle m_Music;
    Toggle m_Sounds;
    Toggle m_Vibration;
};

// The home form's settings button: on the holder object "settingsBtnRoot", it
// shows its child "settingsBtn" while the level waits to be started (the home
// screen) and opens the settings panel when it is clicked. During a run the
// panel is reached through the pause overlay.
class SettingsButton final : public Engine::Behaviour {
public:
    void OnStart() override;
    void OnFrameUpdate() override;

    static bool Offered();

private:
    Engine::Ref<Engine::GameObject> m_Button;
};

}  // namespace ZIDI
