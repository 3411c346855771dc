/*
 * Draws the debugger as an ImGui window, with a tree of window paths beside the selected page.
 * Each frame the flat list of paths is turned into a fresh tree, so added and removed windows show
 * up without any notice. A click in the tree changes the component's selection before the page is
 * drawn, so the new page appears in the same frame.
 */
#include "framework/debugger/DebuggerOverlay.h"

#include "framework/debugger/DebuggerComponent.h"
#include "framework/debugger/ImGuiDebuggerGui.h"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {
namespace {

constexpr float kMargin = 8.f;
constexpr float kTreeWidth = 150.f;
// Of the debugger window's width, so that a narrow screen keeps room for the page.
constexpr float kTreeMaxShare = 0.35f;
constexpr float kHeightShare = 0.5f;

// A group of the window paths ("Other" of "Other/Change Language"), or a
// window itself when `path` is set.
struct TreeNode {
    std::string name;
    std::string path;
    std::vector<TreeNode> children;
};

// Adding a child may move its siblings, so the reference holds only until the next child is added
// to the same node. BuildTree only goes downwards from it.
TreeNode& ChildNamed(TreeNode& node, std::string_view name) {
    for (TreeNode& child : node.children) {
        if (child.name == name)
            return child;
    }
    node.children.push_back({std::string(name), {}, {}});
    return node.children.back();
}

// Groups keep the order in which their first window was registered.
TreeNode BuildTree(const std::vector<std::string>& paths) {
    TreeNode root;
    for (const std::string& path : paths) {
        TreeNode* node = &root;
        std::string_view rest = path;
        while (true) {
            // For "Other/Change Language" the first pass finds the slash at 5 and steps into
            // "Other". The second finds none, so substr takes all of "Change Language" and the
            // loop ends on the node that receives the path.
            const std::size_t slash = rest.find('/');
            node = &ChildNamed(*node, rest.substr(0, slash));
            if (slash == std::string_view::npos)
                break;
            rest.remove_prefix(slash + 1);
        }
        node->path = path;
    }
    return root;
}

void DrawWindowEntry(DebuggerComponent& debugger, const TreeNode& node, const char* label) {
    if (ImGui::Selectable(label, debugger.SelectedWindowPath() == node.path))
        debugger.SelectDebuggerWindow(node.path);
}

void DrawTree(DebuggerComponent& debugger, const TreeNode& node) {
    for (const TreeNode& child : node.children) {
        // The id stays pushed through the recursion, so "A/Log" and "B/Log" remain distinct to
        // ImGui though both are labelled "Log".
        ImGui::PushID(child.name.c_str());
        if (child.children.empty()) {
            DrawWindowEntry(debugger, child, child.name.c_str());
        } else if (ImGui::TreeNodeEx(child.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            // A path that is both a window and a group ("A" and "A/B").
            if (!child.path.empty())
                DrawWindowEntry(debugger, child, ("(" + child.name + ")").c_str());
            DrawTree(debugger, child);
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
}

void DrawPage(DebuggerComponent& debugger) {
    ImGuiDebuggerGui gui;
    debugger.DrawSelectedWindow(gui);
    gui.CloseOpenScopes();
}

}  // namespace

void DrawDebuggerOverlay() {
    if (auto* debugger = Services::Find<DebuggerComponent>())
        DrawDebuggerOverlay(*debugger);
}

void DrawDebuggerOverlay(DebuggerComponent& debugger) {
    if (!debugger.IsActive() || !debugger.ActiveWindow())
        return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Position and size apply only on first use, so a window the user has moved or resized stays
    // that way. A 1280 by 720 display starts it at 1264 by 360.
    ImGui::SetNextWindowPos({kMargin, kMargin}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({display.x - 2 * kMargin, display.y * kHeightShare},
                             ImGuiCond_FirstUseEver);
    bool open = true;
    if (ImGui::Begin("Debugger (F1)", &open)) {
        // With 600 available the share is 210, so the tree takes its full 150; with 300 it shrinks
        // to 105.
        const float treeWidth =
            std::min(kTreeWidth, ImGui::GetContentRegionAvail().x * kTreeMaxShare);
        ImGui::BeginChild("Windows", {treeWidth, 0.f}, true);
        DrawTree(debugger, BuildTree(debugger.GetAllDebuggerWindowPaths()));
        ImGui::EndChild();
        ImGui::SameLine();
        ImGui::BeginChild("Page", {0.f, 0.f}, false);
        DrawPage(debugger);
        ImGui::EndChild();
    }
    // ImGui needs End() even when Begin() returns false for a collapsed window, so it stands
    // outside the `if`.
    ImGui::End();
    if (!open)
        debugger.SetActiveWindow(false);
}

}  // namespace Framework
