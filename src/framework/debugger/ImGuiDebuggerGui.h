#pragma once
// The debugger widgets drawn with Dear ImGui, inside the ImGui window that is
// current when they are called (the debugger overlay's page area).

#include "framework/debugger/DebuggerGui.h"

#include <vector>

namespace Framework {

class ImGuiDebuggerGui final : public DebuggerGui {
public:
    void Label(std::string_view text) override;
    void ColoredLabel(std::string_view text, Engine::Color color) override;
    bool Button(std::string_view text, float height = 0) override;
    bool Toggle(std::string_view text, bool value) override;
    void Graph(std::string_view label, std::span<const float> values, float maxValue) override;

    void BeginScrollView(Engine::Vec2& scrollPosition) override;
    void EndScrollView() override;
    void BeginHorizontal(bool boxed) override;
    void EndHorizontal() override;

    // Closes whatever a page left open, so that one faulty page cannot break
    // the ImGui frame.
    void CloseOpenScopes();

private:
    // An open scroll view or row, innermost last.
    struct Scope {
        Engine::Vec2* scrollPosition = nullptr;  // set for a scroll view
        bool boxed = false;
        bool empty = true;
    };
    // Places the next widget, about `width` wide, beside the previous one
    // inside a row.
    void BeforeWidget(float width);
    bool InRow() const { return !scopes_.empty() && scopes_.back().scrollPosition == nullptr; }

    std::vector<Scope> scopes_;
};

}  // namespace Framework
