#include "engine/platform/ImGuiLayer.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/DriverAllocations.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

namespace Engine {
namespace {

// The shader dialect of the context the application made: OpenGL 3.3 core,
// or OpenGL ES 3.0 where core is not to be had.
const char* GlslVersionOfCurrentContext() {
    int profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    return profile == SDL_GL_CONTEXT_PROFILE_ES ? "#version 300 es" : "#version 330 core";
}

bool IsPointerPress(const SDL_Event& event) {
    return event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEWHEEL ||
           event.type == SDL_FINGERDOWN;
}

bool IsKeyboardInput(const SDL_Event& event) {
    if (event.type == SDL_TEXTINPUT)
        return true;
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
        return false;
    return event.key.keysym.scancode != SDL_SCANCODE_F1;
}

}  // namespace

std::unique_ptr<ImGuiLayer> ImGuiLayer::Create(const Application& application) {
    void* const window = application.NativeWindow();
    void* const context = application.NativeGlContext();
    if (window == nullptr || context == nullptr)
        return nullptr;
    if (ImGui::GetCurrentContext() != nullptr) {
        Log::Warning("The debugger UI is already running; no second one is made.");
        return nullptr;
    }
    auto layer = std::make_unique<ImGuiLayer>(Token{});
    if (!layer->Init(window, context)) {
        Log::Error("Can not start the debugger UI on the game window.");
        return nullptr;
    }
    return layer;
}

bool ImGuiLayer::Init(void* window, void* glContext) {
    const DriverAllocations driver;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The debugger keeps no layout file in whatever folder the game runs from.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    platformReady_ = ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window), glContext);
    rendererReady_ = platformReady_ && ImGui_ImplOpenGL3_Init(GlslVersionOfCurrentContext());
    return platformReady_ && rendererReady_;
}

ImGuiLayer::~ImGuiLayer() {
    const DriverAllocations driver;
    if (rendererReady_)
        ImGui_ImplOpenGL3_Shutdown();
    if (platformReady_)
        ImGui_ImplSDL2_Shutdown();
    if (ImGui::GetCurrentContext() != nullptr)
        ImGui::DestroyContext();
}

bool ImGuiLayer::ProcessEvent(const void* sdlEvent) {
    const auto& event = *static_cast<const SDL_Event*>(sdlEvent);
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    return (io.WantCaptureMouse && IsPointerPress(event)) ||
           (io.WantCaptureKeyboard && IsKeyboardInput(event));
}

void ImGuiLayer::Frame(const std::function<void()>& draw) {
    const DriverAllocations driver;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (draw)
        draw();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace Engine
