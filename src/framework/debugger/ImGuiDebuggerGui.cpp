#include "framework/debugger/ImGuiDebuggerGui.h"

#include <imgui.h>

#include <string>

namespace Framework {
namespace {

constexpr std::string_view kBoldOpen = "<b>";
constexpr std::string_view kBoldClose = "</b>";
constexpr float kBoxPadding = 4.f;
constexpr float kGraphHeight = 60.f;

bool IsBold(std::string_view text) {
    return text.size() >= kBoldOpen.size() + kBoldClose.size() && text.starts_with(kBoldOpen) &&
           text.ends_with(kBoldClose);
}

std::string_view WithoutBold(std::string_view text) {
    text.remove_prefix(kBoldOpen.size());
    text.remove_suffix(kBoldClose.size());
    return text;
}

float TextWidth(std::string_view text) {
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

ImVec4 ToImGui(Engine::Color c) {
    return {c.r, c.g, c.b, c.a};
}

// The default font has no bold face: drawing the text again one pixel to the
// right thickens every stroke.
void BoldText(std::string_view text) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::GetWindowDrawList()->AddText({at.x + 1.f, at.y}, ImGui::GetColorU32(ImGuiCol_Text),
                                        text.data(), text.data() + text.size());
}

}  // namespace

void ImGuiDebuggerGui::BeforeWidget(float width) {
    if (!InRow())
        return;
    Scope& row = scopes_.back();
    // A row wraps like a line of words when the next widget would leave the
    // page, so that portrait screens keep every widget in sight.
    if (!row.empty) {
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
        if (ImGui::GetItemRectMax().x + spacing + width <= right)
            ImGui::SameLine();
    }
    row.empty = false;
}

void ImGuiDebuggerGui::Label(std::string_view text) {
    const std::string_view shown = IsBold(text) ? WithoutBold(text) : text;
    BeforeWidget(TextWidth(shown));
    if (IsBold(text)) {
        BoldText(WithoutBold(text));
        return;
    }
    if (!InRow())
        ImGui::PushTextWrapPos(0.f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    if (!InRow())
        ImGui::PopTextWrapPos();
}

void ImGuiDebuggerGui::ColoredLabel(std::string_view text, Engine::Color color) {
    ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(color));
    Label(text);
    ImGui::PopStyleColor();
}

bool ImGuiDebuggerGui::Button(std::string_view text, float height) {
    BeforeWidget(TextWidth(text) + 2 * ImGui::GetStyle().FramePadding.x);
    return ImGui::Button(std::string(text).c_str(), {0.f, height});
}

bool ImGuiDebuggerGui::Toggle(std::string_view text, bool value) {
    const ImGuiStyle& style = ImGui::GetStyle();
    BeforeWidget(ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + TextWidth(text));
    ImGui::Checkbox(std::string(text).c_str(), &value);
    return value;
}

void ImGuiDebuggerGui::Graph(std::string_view label, std::span<const float> values,
                             float maxValue) {
    // The label goes above the graph, which takes the page's width.
    Label(label);
    BeforeWidget(ImGui::GetContentRegionAvail().x);
    ImGui::PushID(std::string(label).c_str());
    ImGui::PlotLines("##Graph", values.data(), static_cast<int>(values.size()), 0, nullptr, 0.f,
                     maxValue, {ImGui::GetContentRegionAvail().x, kGraphHeight});
    ImGui::PopID();
}

void ImGuiDebuggerGui::BeginScrollView(Engine::Vec2& scrollPosition) {
    BeforeWidget(ImGui::GetContentRegionAvail().x);
    // Nested views need their own names within the page.
    const std::string name = "ScrollView" + std::to_string(scopes_.size());
    ImGui::BeginChild(name.c_str(), {0.f, 0.f}, false);
    // The kept offset is restored when the page comes back; while it is shown
    // the wheel and the scroll bar move it.
    if (ImGui::IsWindowAppearing()) {
        ImGui::SetScrollX(scrollPosition.x);
        ImGui::SetScrollY(scrollPosition.y);
    }
    scopes_.push_back({&scrollPosition});
}

void ImGuiDebuggerGui::EndScrollView() {
    if (scopes_.empty() || scopes_.back().scrollPosition == nullptr)
        return;
    Engine::Vec2& scrollPosition = *scopes_.back().scrollPosition;
    scopes_.pop_back();
    const float maxY = ImGui::GetScrollMaxY();
    // Until the view has measured more than it shows, the asked offset stays
    // as it is (an offset past the end asks for the end once there is one).
    if (maxY > 0) {
        // A view at its end follows what is added there, as a console does.
        if (scrollPosition.y >= maxY - 1.f)
            ImGui::SetScrollHereY(1.f);
        scrollPosition = {ImGui::GetScrollX(), ImGui::GetScrollY()};
    }
    ImGui::EndChild();
}

void ImGuiDebuggerGui::BeginHorizontal(bool boxed) {
    BeforeWidget(ImGui::GetContentRegionAvail().x);
    if (boxed) {
        ImGui::Dummy({0.f, kBoxPadding});
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + kBoxPadding);
    }
    ImGui::BeginGroup();
    scopes_.push_back({nullptr, boxed});
}

void ImGuiDebuggerGui::EndHorizontal() {
    if (!InRow())
        return;
    const Scope row = scopes_.back();
    scopes_.pop_back();
    ImGui::EndGroup();
    if (!row.boxed)
        return;
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddRect({min.x - kBoxPadding, min.y - kBoxPadding},
                                        {max.x + kBoxPadding, max.y + kBoxPadding},
                                        ImGui::GetColorU32(ImGuiCol_Border));
    ImGui::Dummy({0.f, kBoxPadding});
}

void ImGuiDebuggerGui::CloseOpenScopes() {
    while (!scopes_.empty()) {
        if (InRow())
            EndHorizontal();
        else
            EndScrollView();
    }
}

}  // namespace Framework
