/*
 * Runs the settings panel and the button that opens it. A click on a toggle flips the choice
 * through the static getters and setters, then redraws the whole panel from those getters, so the
 * panel keeps no copy of the choices that could go stale. Sound choices go through SoundExtension,
 * the vibration choice goes straight to the settings store, and a language choice is stored, saved
 * and followed by a framework restart. OnInit must run before Refresh, because it finds the toggle
 * widgets that Refresh draws on.
 */
#include "zidi/ui/SettingsForm.h"

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "framework/core/FrameworkComponent.h"
#include "framework/core/Log.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "zidi/core/Constant.h"
#include "zidi/core/GameEntry.h"
#include "zidi/game/Game.h"
#include "zidi/services/NativeComponent.h"
#include "zidi/ui/CommonButton.h"
#include "zidi/ui/FormWidgets.h"
#include "zidi/ui/PauseForm.h"
#include "zidi/ui/SoundExtension.h"
#include "zidi/ui/UIExtension.h"
#include "zidi/ui/UIFormId.h"

namespace ZIDI {
namespace {

constexpr Engine::Color kOnColor{0.31f, 0.82f, 0.45f, 1.f};
constexpr Engine::Color kOffColor{0.42f, 0.46f, 0.55f, 1.f};
constexpr Engine::Color kChosenColor{1.f, 0.82f, 0.25f, 1.f};

// False without a sound component, and also for an unknown group, because IsMuted answers true for
// that.
bool GroupOn(std::string_view group) {
    Framework::SoundComponent* sound = GameEntry::Sound();
    return sound && !SoundExtension::IsMuted(*sound, group);
}

void SetGroupOn(std::string_view group, bool on) {
    if (Framework::SoundComponent* sound = GameEntry::Sound())
        SoundExtension::Mute(*sound, group, !on);
}

// Only a scale of exactly 0 counts: slowed time still lets a fade finish. Without a world the
// answer is false, and OnOpen leaves the fade-in alone.
bool GameTimeStopped() {
    const Engine::World* world = Engine::World::Find();
    return world && world->GetTime().timeScale == 0;
}

void SetImageColor(Engine::GameObject& object, Engine::Color color) {
    if (auto* image = object.GetComponent<Engine::Image>())
        image->SetColor(color);
}

}  // namespace

bool SettingsForm::MusicOn() {
    return GroupOn(kMusicGroup);
}

// The two groups are set together; either one heard counts as on.
bool SettingsForm::SoundsOn() {
    return GroupOn(kSoundGroup) || GroupOn(kUISoundGroup);
}

bool SettingsForm::VibrationOn() {
    return NativeComponent::VibrationEnabled();
}

void SettingsForm::SetMusicOn(bool on) {
    SetGroupOn(kMusicGroup, on);
}

// Writes both groups even when only one differs, which brings them back in step: with Sound muted
// and UISound heard, SoundsOn() is true, so the next click passes false here and mutes both.
void SettingsForm::SetSoundsOn(bool on) {
    SetGroupOn(kSoundGroup, on);
    SetGroupOn(kUISoundGroup, on);
}

void SettingsForm::SetVibrationOn(bool on) {
    Framework::SettingComponent* settings = GameEntry::Setting();
    if (!settings) {
        Framework::Log::Warning(
            "Can not store the vibration setting without the setting component.");
        return;
    }
    // Saved at once with Save(), where the sound toggles only ask for a save through
    // RequestSave().
    settings->SetBool(Constant::Setting::Vibration, on);
    settings->Save();
}

// True only once the restart has been requested; false covers missing components, the language
// already in use and a failed save.
bool SettingsForm::ChangeLanguage(Framework::Language language) {
    Framework::LocalizationComponent* const localization = GameEntry::Localization();
    Framework::SettingComponent* const settings = GameEntry::Setting();
    if (!localization || !settings) {
        Framework::Log::Warning(
            "Can not change language to '{0}' without the localization and setting components.",
            Framework::LanguageName(language));
        return false;
    }
    if (localization->GetLanguage() == language)
        return false;
    settings->SetString(Constant::Setting::Language, Framework::LanguageName(language));
    // The restart reads the language back from the file: unsaved, it would
    // come back in the old one and only lose the level being played.
    if (!settings->Save()) {
        Framework::Log::Warning("Can not save language '{0}'; the game is not restarted.",
                                Framework::LanguageName(language));
        return false;
    }
    // Reached only after a successful save, so a failed one leaves the running language, and with
    // it the highlighted button, as they were.
    localization->SetLanguage(language);
    Framework::Log::Info("Language changed to '{0}'; the game restarts.",
                         Framework::LanguageName(language));
    Framework::RequestShutdown(Framework::ShutdownType::Restart);
    return true;
}

void SettingsForm::OnInit(const Framework::UserData& userData) {
    UGuiForm::OnInit(userData);
    // These lambdas capture nothing, so they convert to the plain function pointer FindToggle
    // takes. The present state is read at click time, not here.
    m_Music = FindToggle("musicBtn", "musicValue", [] { SetMusicOn(!MusicOn()); });
    m_Sounds = FindToggle("soundBtn", "soundValue", [] { SetSoundsOn(!SoundsOn()); });
    m_Vibration =
        FindToggle("vibrationBtn", "vibrationValue", [] { SetVibrationOn(!VibrationOn()); });
    const struct {
        std::string_view button;
        Framework::Language language;
    } languages[] = {{"englishBtn", Framework::Language::English},
                     {"chineseBtn", Framework::Language::ChineseSimplified}};
    for (const auto& choice : languages) {
        if (CommonButton* button = FormWidgets::GetOrAddButton(*this, choice.button)) {
            // Copied so that the listener holds its own value: the array is gone once OnInit
            // returns.
            const Framework::Language language = choice.language;
            button->OnClick().AddListener([language] { ChangeLanguage(language); });
        }
    }
    // Closes without the fade, since CloseCo closes the form only after its fade has ended, and
    // over the pause overlay that fade would stand still.
    if (CommonButton* close = FormWidgets::GetOrAddButton(*this, "closeBtn"))
        close->OnClick().AddListener([this] { Close(true); });
}

// Either widget may be missing: its reference then stays empty, ShowToggle skips it, and without a
// button no listener is added.
SettingsForm::Toggle SettingsForm::FindToggle(std::string_view buttonName,
                                              std::string_view valueName, void (*onClick)()) {
    Toggle toggle{FormWidgets::GetOrAddButton(*this, buttonName),
                  FormWidgets::DescendantComponent<Engine::TextLabel>(*this, valueName)};
    if (CommonButton* button = toggle.button.Get()) {
        button->OnClick().AddListener([this, onClick] {
            onClick();
            // Must follow the setter so that the getters see the new state. If the setter could
            // not apply the choice, the panel shows what still holds.
            Refresh();
        });
    }
    return toggle;
}

void SettingsForm::OnOpen(const Framework::UserData& userData) {
    UGuiForm::OnOpen(userData);
    // Over the pause overlay game time stands still, and the fade-in with it.
    if (GameTimeStopped()) {
        // The base call has to come first: it sets alpha to 0 and starts the fade that is dropped
        // here. Without the jump to 1 the panel would stay invisible.
        StopAllSequences();
        if (Engine::FadeGroup* group = CanvasGroup())
            group->SetAlpha(1);
    }
    Refresh();
}

void SettingsForm::Refresh() {
    ShowToggle(m_Music, MusicOn());
    ShowToggle(m_Sounds, SoundsOn());
    ShowToggle(m_Vibration, VibrationOn());
    ShowLanguage("englishBtn", Framework::Language::English);
    ShowLanguage("chineseBtn", Framework::Language::ChineseSimplified);
}

void SettingsForm::ShowToggle(const Toggle& toggle, bool on) {
    if (Engine::TextLabel* value = toggle.value.Get())
        UIExtension::SetLocalText(*value, on ? "settings_on" : "settings_off");
    if (CommonButton* button = toggle.button.Get())
        SetImageColor(button->GetGameObject(), on ? kOnColor : kOffColor);
}

// With a language other than these two, or without localization, both buttons get the off colour.
void SettingsForm::ShowLanguage(std::string_view buttonName, Framework::Language language) const {
    const Framework::LocalizationComponent* localization = GameEntry::Localization();
    const bool chosen = localization && localization->GetLanguage() == language;
    if (Engine::GameObject* button = FormWidgets::Descendant(*this, buttonName))
        SetImageColor(*button, chosen ? kChosenColor : kOffColor);
}

// --- The settings button ----------------------------------------------------

bool SettingsButton::Offered() {
    const Game* game = Game::Find();
    return game && game->State == GameState::Loaded && !PauseForm::IsGamePaused();
}

void SettingsButton::OnStart() {
    m_Button = FormWidgets::Descendant(*this, "settingsBtn");
    if (CommonButton* button = FormWidgets::GetOrAddButton(*this, "settingsBtn")) {
        button->OnClick().AddListener([] {
            if (Framework::UIComponent* ui = GameEntry::UI())
                UIExtension::OpenUIForm(*ui, UIFormId::SettingsForm);
        });
    }
    // Settles the button's visibility now instead of leaving the authored state until the first
    // frame update.
    OnFrameUpdate();
}

void SettingsButton::OnFrameUpdate() {
    // Polled each frame, but SetActive is called only on a change. The button object is switched
    // rather than this one, whose updates are needed to show it again.
    if (Engine::GameObject* button = m_Button.Get(); button && button->ActiveSelf() != Offered())
        button->SetActive(Offered());
}

}  // namespace ZIDI
