#pragma once
// The debugger drawn over the game with Dear ImGui: one window with the tree
// of registered windows on the left and the selected one on the right; its
// close button hides it as F1 does. Call inside an ImGui frame (the platform's
// ImGui layer runs one each rendered frame); nothing is drawn while the
// debugger's window is hidden.

namespace Framework {

class DebuggerComponent;

// The running framework's debugger, when there is one.
void DrawDebuggerOverlay();
void DrawDebuggerOverlay(DebuggerComponent& debugger);

}  // namespace Framework
