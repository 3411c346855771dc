/*
 * Keeps the fog and ambient values in one State held by the current RunContext, which the getters
 * and setters reach through Settings(), so a new value shows in the next lighting RenderSystem
 * builds.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Log.h"
#include "engine/core/RunContext.h"

#include <string>

namespace Engine {
namespace {

struct State {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
    FogMode fogMode = FogMode::Exponential;
    float fogDensity = 0.01f;
    Color ambient{0.45f, 0.45f, 0.5f, 1.f};
};

State& Settings() {
    return RunContext::Get().GetOrCreate<State>();
}

}  // namespace

bool RenderSettings::Fog() {
    return Settings().fog;
}
void RenderSettings::SetFog(bool on) {
    Settings().fog = on;
}
Color RenderSettings::FogColor() {
    return Settings().fogColor;
}
void RenderSettings::SetFogColor(Color color) {
    Settings().fogColor = color;
}
FogMode RenderSettings::GetFogMode() {
    return Settings().fogMode;
}

void RenderSettings::SetFogMode(FogMode mode) {
    // The mode is stored even after the warning, so GetFogMode returns what was set, Linear
    // included.
    if (mode != FogMode::Exponential)
        Log::Warning("Only exponential fog is drawn; fog mode " +
                     std::to_string(static_cast<int>(mode)) + " draws as exponential.");
    Settings().fogMode = mode;
}

float RenderSettings::FogDensity() {
    return Settings().fogDensity;
}

void RenderSettings::SetFogDensity(float density) {
    // Negated so that NaN, for which >= is false, is refused too; the earlier density then stays.
    if (!(density >= 0.f)) {
        Log::Warning("Fog density " + std::to_string(density) + " is refused.");
        return;
    }
    Settings().fogDensity = density;
}

Color RenderSettings::AmbientLight() {
    return Settings().ambient;
}
void RenderSettings::SetAmbientLight(Color color) {
    Settings().ambient = color;
}
void RenderSettings::Reset() {
    // The defaults come from State's own initialisers.
    Settings() = State{};
}

}  // namespace Engine
