/*
 * Draws a row of language buttons and turns a click into a stored setting and a restart. The click
 * is handled while the page is drawn, where the language is set and saved; only a successful save
 * raises m_NeedRestart. The next update sees that flag and asks the framework to restart. The page
 * is handed to the debugger as a factory, in development builds only.
 */
#include "zidi/data/ChangeLanguageDebuggerWindow.h"

#include "framework/core/FrameworkComponent.h"
#include "framework/core/Log.h"
#include "framework/debugger/DebuggerGui.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/setting/SettingComponent.h"
#include "zidi/core/Constant.h"
#include "zidi/core/GameEntry.h"

namespace ZIDI {
namespace {

using Framework::Language;

struct LanguageChoice {
    std::string_view text;
    Language language;
};

constexpr LanguageChoice kChoices[] = {
    {"Chinese Simplified", Language::ChineseSimplified},
    {"Chinese Traditional", Language::ChineseTraditional},
    {"English", Language::English},
};

}  // namespace

void ChangeLanguageDebuggerWindow::OnInitialize(const std::vector<std::string>& /*args*/) {}

void ChangeLanguageDebuggerWindow::OnShutdown() {}

void ChangeLanguageDebuggerWindow::OnEnter() {}

void ChangeLanguageDebuggerWindow::OnLeave() {}

// Clearing the flag before the request makes one successful change ask for one restart, however
// many updates still run before the shutdown takes effect.
void ChangeLanguageDebuggerWindow::OnUpdate(float /*elapseSeconds*/, float /*realElapseSeconds*/) {
    if (!m_NeedRestart)
        return;
    m_NeedRestart = false;
    Framework::RequestShutdown(Framework::ShutdownType::Restart);
}

void ChangeLanguageDebuggerWindow::OnDraw(Framework::DebuggerGui& gui) {
    // Both scopes need names: they close in their destructors, the row before the scroll view, and
    // an unnamed temporary would close before any button was drawn.
    const Framework::ScrollViewScope scroll(gui, m_ScrollPosition);
    gui.Label("<b>Change Language</b>");
    const Framework::HorizontalScope row(gui, true);
    for (const LanguageChoice& choice : kChoices) {
        if (gui.Button(choice.text, kButtonHeight))
            ChangeLanguage(choice.language);
    }
}

void ChangeLanguageDebuggerWindow::ChangeLanguage(Language language) {
    Framework::LocalizationComponent* const localization = GameEntry::Localization();
    Framework::SettingComponent* const settings = GameEntry::Setting();
    // Both stores are checked before either is touched, so a missing one leaves the language and
    // the settings as they were.
    if (localization == nullptr || settings == nullptr) {
        Framework::Log::Warning(
            "Can not change language to '{0}' without the localization and "
            "setting components.",
            Framework::LanguageName(language));
        return;
    }
    localization->SetLanguage(language);
    settings->SetString(Constant::Setting::Language, Framework::LanguageName(language));
    // A restart reads the language back from the settings file: without the
    // file it would come back in the old language and only lose the run.
    if (!settings->Save()) {
        Framework::Log::Warning("Can not save language '{0}'; the game is not restarted.",
                                Framework::LanguageName(language));
        return;
    }
    m_NeedRestart = true;
}

void RegisterDebuggerWindows() {
#if ZIDI_DEVELOPMENT
    Framework::DebuggerComponent::AddStartupWindow(
        std::string(ChangeLanguageDebuggerWindow::kPath),
        [] { return std::make_unique<ChangeLanguageDebuggerWindow>(); });
#endif
}

}  // namespace ZIDI
