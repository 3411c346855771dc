#pragma once
// The scene-wide look: ambient light and fog. One set for the whole
// application, as level themes switch the fog on and recolour it.

#include "engine/core/Math.h"

namespace Engine {

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings {
public:
    static bool Fog();
    static void SetFog(bool on);
    static Color FogColor();
    static void SetFogColor(Color color);
    static FogMode GetFogMode();
    // Only exponential fog is drawn; other modes are logged and drawn as exponential.
    static void SetFogMode(FogMode mode);
    static float FogDensity();
    // Negative densities are refused and logged.
    static void SetFogDensity(float density);
    static Color AmbientLight();
    static void SetAmbientLight(Color color);

    // Back to the defaults: no fog, a soft grey ambient.
    static void Reset();
};

}  // namespace Engine
