#pragma once
// Scales a root canvas to the screen. With ScaleWithScreenSize the UI is
// authored for the reference resolution (1080x1920 portrait) and scaled so
// that the screen's width, height or a blend of both (match 0 = width,
// 1 = height) fits it; the blend is taken in log space so that doubling one
// side and halving the other cancel out.

#include "engine/core/Math.h"
#include "engine/ui/UIElement.h"

#include <string_view>

namespace Engine {

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

class CanvasScaler final : public UIElement {
public:
    // A canvas keeps the scaler beside it (see UILinkEpoch).
    CanvasScaler();
    ~CanvasScaler() override;

    static constexpr Vec2 kReferenceResolution{1080.f, 1920.f};

    ScaleMode UiScaleMode() const { return scaleMode_; }
    void SetUiScaleMode(ScaleMode mode);
    Vec2 ReferenceResolution() const { return referenceResolution_; }
    // Sides that are not positive are refused and logged.
    void SetReferenceResolution(Vec2 resolution);
    float MatchWidthOrHeight() const { return match_; }
    // Clamped to [0, 1].
    void SetMatchWidthOrHeight(float match);
    // The factor ConstantPixelSize uses.
    float ConstantScaleFactor() const { return constantScaleFactor_; }
    void SetConstantScaleFactor(float factor);

    // Screen pixels per canvas unit for a screen of that size.
    float ScaleFactorFor(Vec2 screenSize) const;

    void ReadFields(const DocumentNode& fields) override;

private:
    ScaleMode scaleMode_ = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution_ = kReferenceResolution;
    float match_ = 0.f;
    float constantScaleFactor_ = 1.f;
};

}  // namespace Engine
