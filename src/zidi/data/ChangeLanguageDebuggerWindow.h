#pragma once
// A debugger page that switches the game's language: it stores the chosen
// language in the settings and restarts the start-up chain, which then loads
// the dictionary of that language. The launch accepts only English and
// Chinese (Simplified), so "Chinese Traditional" comes back as English.

#include "engine/core/Math.h"
#include "framework/debugger/DebuggerComponent.h"
#include "framework/localization/Language.h"

#include <string_view>

// Development builds carry the in-game debugger and the game's pages in it.
// The build's ZIDI_DEVELOPMENT option defines this to 0 or 1 for every file;
// code compiled without it is taken to be for players.
#ifndef ZIDI_DEVELOPMENT
#define ZIDI_DEVELOPMENT 0
#endif

namespace ZIDI {

class ChangeLanguageDebuggerWindow final : public Framework::DebuggerWindow {
public:
    static constexpr std::string_view kPath = "Other/Change Language";
    static constexpr float kButtonHeight = 30.f;

    void OnInitialize(const std::vector<std::string>& args) override;
    void OnShutdown() override;
    void OnEnter() override;
    void OnLeave() override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    void OnDraw(Framework::DebuggerGui& gui) override;

private:
    void ChangeLanguage(Framework::Language language);

    Engine::Vec2 m_ScrollPosition;
    bool m_NeedRestart = false;
};

// In development builds, every debugger that starts carries the page at
// ChangeLanguageDebuggerWindow::kPath; in other builds this does nothing.
// Call once at program start.
void RegisterDebuggerWindows();

}  // namespace ZIDI
