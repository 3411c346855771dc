#pragma once
// What a debugger window draws with: a few immediate-mode widgets, laid out
// top to bottom (or left to right inside a horizontal row). The windowed game
// draws them with Dear ImGui (ImGuiDebuggerGui); tests script them.

#include "engine/core/Math.h"

#include <span>
#include <string_view>

namespace Framework {

class DebuggerGui {
public:
    virtual ~DebuggerGui() = default;

    // A line of text; a label wrapped whole in "<b>" and "</b>" is drawn bold.
    virtual void Label(std::string_view text) = 0;
    virtual void ColoredLabel(std::string_view text, Engine::Color color) = 0;
    // True in the frame the button is pressed. A height of 0 fits the text.
    virtual bool Button(std::string_view text, float height = 0) = 0;
    // A check box; answers its value after this frame's clicks.
    virtual bool Toggle(std::string_view text, bool value) = 0;
    // A line graph of `values` from 0 up to `maxValue`.
    virtual void Graph(std::string_view label, std::span<const float> values, float maxValue) = 0;

    // A vertical scroll view over the rest of the page; the offset is read
    // from and written back to `scrollPosition`. A view scrolled to its end
    // stays at the end as lines are added.
    virtual void BeginScrollView(Engine::Vec2& scrollPosition) = 0;
    virtual void EndScrollView() = 0;
    // A row of widgets side by side, in a box when `boxed`.
    virtual void BeginHorizontal(bool boxed) = 0;
    virtual void EndHorizontal() = 0;
};

// Scopes that close what they open, so that no early return leaves the
// layout unbalanced.
class ScrollViewScope {
public:
    ScrollViewScope(DebuggerGui& gui, Engine::Vec2& scrollPosition) : gui_(gui) {
        gui_.BeginScrollView(scrollPosition);
    }
    ~ScrollViewScope() { gui_.EndScrollView(); }
    ScrollViewScope(const ScrollViewScope&) = delete;
    ScrollViewScope& operator=(const ScrollViewScope&) = delete;

private:
    DebuggerGui& gui_;
};

class HorizontalScope {
public:
    HorizontalScope(DebuggerGui& gui, bool boxed) : gui_(gui) { gui_.BeginHorizontal(boxed); }
    ~HorizontalScope() { gui_.EndHorizontal(); }
    HorizontalScope(const HorizontalScope&) = delete;
    HorizontalScope& operator=(const HorizontalScope&) = delete;

private:
    DebuggerGui& gui_;
};

}  // namespace Framework
