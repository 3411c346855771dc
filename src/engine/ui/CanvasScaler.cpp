/*
 * Works out how many screen pixels one canvas unit covers, either as a fixed factor or by
 * comparing the screen's size with a reference resolution. The setters refuse or clamp unusable
 * input, so ScaleFactorFor can divide by the reference sides and take logarithms without checking
 * them again. A setter marks the element dirty just when its value really changes, and ReadFields
 * goes through the same setters, so loaded data obeys the same rules.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/core/Log.h"
#include "engine/scene/Document.h"
#include "engine/ui/UIParts.h"

#include <cmath>
#include <string>

namespace Engine {
namespace {

bool IsUsableLength(float v) {
    return std::isfinite(v) && v > 0.f;
}

}  // namespace

CanvasScaler::CanvasScaler() {
    NoteUILinkElementsChanged();
}

CanvasScaler::~CanvasScaler() {
    NoteUILinkElementsChanged();
}

void CanvasScaler::SetUiScaleMode(ScaleMode mode) {
    if (mode == scaleMode_)
        return;
    scaleMode_ = mode;
    SetDirty();
}

void CanvasScaler::SetReferenceResolution(Vec2 resolution) {
    if (!IsUsableLength(resolution.x) || !IsUsableLength(resolution.y)) {
        Log::Warning("Reference resolution " + std::to_string(resolution.x) + "x" +
                     std::to_string(resolution.y) + " is invalid; keeping " +
                     std::to_string(referenceResolution_.x) + "x" +
                     std::to_string(referenceResolution_.y) + ".");
        return;
    }
    if (resolution == referenceResolution_)
        return;
    referenceResolution_ = resolution;
    SetDirty();
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
    // Anything that is not finite becomes 0, so positive infinity ends up matching the width
    // instead of being clamped to 1.
    const float clamped = std::isfinite(match) ? Clamp01(match) : 0.f;
    if (clamped == match_)
        return;
    match_ = clamped;
    SetDirty();
}

void CanvasScaler::SetConstantScaleFactor(float factor) {
    if (!IsUsableLength(factor)) {
        Log::Warning("Scale factor " + std::to_string(factor) + " is invalid.");
        return;
    }
    if (factor == constantScaleFactor_)
        return;
    constantScaleFactor_ = factor;
    SetDirty();
}

float CanvasScaler::ScaleFactorFor(Vec2 screenSize) const {
    if (scaleMode_ == ScaleMode::ConstantPixelSize)
        return constantScaleFactor_;
    // A side of 0 would send its logarithm to minus infinity, so a screen without area gets the
    // neutral factor.
    if (!IsUsableLength(screenSize.x) || !IsUsableLength(screenSize.y))
        return 1.f;
    // For a 2160x1920 screen and a 1080x1920 reference the logarithms are 1 and 0: match 0 gives a
    // factor of 2, match 1 gives 1, and match 0.5 gives 2^0.5, about 1.41.
    const float logWidth = std::log2(screenSize.x / referenceResolution_.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution_.y);
    return std::exp2(LerpUnclamped(logWidth, logHeight, match_));
}

void CanvasScaler::ReadFields(const DocumentNode& fields) {
    if (fields.Has("uiScaleMode")) {
        const std::string mode = fields.GetString("uiScaleMode");
        if (mode == "ConstantPixelSize") {
            SetUiScaleMode(ScaleMode::ConstantPixelSize);
        } else if (mode == "ScaleWithScreenSize") {
            SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
        } else {
            Log::Warning("Unknown UI scale mode '" + mode + "' on '" + Name() + "'.");
        }
    }
    if (fields.Has("referenceResolution"))
        SetReferenceResolution(fields.GetVec2("referenceResolution", referenceResolution_));
    SetMatchWidthOrHeight(fields.GetFloat("matchWidthOrHeight", match_));
    if (fields.Has("scaleFactor"))
        SetConstantScaleFactor(fields.GetFloat("scaleFactor", constantScaleFactor_));
}

}  // namespace Engine
