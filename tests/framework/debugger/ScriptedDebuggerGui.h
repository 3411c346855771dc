#pragma once
// A debugger GUI for tests: writes every widget and scope to a journal and
// presses the buttons and sets the toggles that the test names.

#include "framework/debugger/DebuggerGui.h"

#include <fmt/core.h>

#include <map>
#include <string>
#include <vector>

namespace Test {

class ScriptedDebuggerGui final : public Framework::DebuggerGui {
public:
    void Label(std::string_view text) override { Write("label " + std::string(text)); }
    void ColoredLabel(std::string_view text, Engine::Color) override {
        Write("label " + std::string(text));
    }
    bool Button(std::string_view text, float height = 0) override {
        Write(fmt::format("button {} {}", text, height));
        return pressButton == text;
    }
    bool Toggle(std::string_view text, bool value) override {
        const auto forced = setToggles.find(std::string(text));
        const bool result = forced == setToggles.end() ? value : forced->second;
        Write(fmt::format("toggle {} {}", text, result));
        return result;
    }
    void Graph(std::string_view label, std::span<const float> values, float) override {
        Write(fmt::format("graph {} {}", label, values.size()));
    }
    void BeginScrollView(Engine::Vec2& scrollPosition) override {
        Write("begin scroll");
        scrollPosition = scrollPosition + scrollBy;
    }
    void EndScrollView() override { Write("end scroll"); }
    void BeginHorizontal(bool boxed) override { Write(boxed ? "begin box row" : "begin row"); }
    void EndHorizontal() override { Write("end row"); }

    bool Has(std::string_view entry) const {
        for (const std::string& e : journal) {
            if (e == entry)
                return true;
        }
        return false;
    }

    std::vector<std::string> journal;
    // The button that reports a press (compared by text).
    std::string pressButton;
    std::map<std::string, bool> setToggles;
    // Added to a scroll view's offset as it opens, as a drag would.
    Engine::Vec2 scrollBy;

private:
    void Write(std::string entry) { journal.push_back(std::move(entry)); }
};

}  // namespace Test
