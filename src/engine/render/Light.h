#pragma once
// A directional light shining along its object's forward axis. The renderer
// uses the first active one it finds; without one the scene is lit by ambient
// light alone.
//
// Document fields: "type" is always directional here, "color", "intensity",
// and "ambientColor", which sets the scene's ambient light while the light is
// enabled.

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

#include <optional>

namespace Engine {

class Light final : public Behaviour {
public:
    // The first active, enabled light of the loaded scenes; none without one.
    static Light* Main();

    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    float Intensity() const { return intensity_; }
    void SetIntensity(float intensity) { intensity_ = intensity < 0 ? 0 : intensity; }
    // The direction the light travels, in world space.
    Vec3 Direction() const;

    void ReadFields(const DocumentNode& fields) override;
    void OnEnable() override;

private:
    Color color_{1.f, 0.96f, 0.88f, 1.f};
    float intensity_ = 1.f;
    std::optional<Color> ambientColor_;
};

}  // namespace Engine
