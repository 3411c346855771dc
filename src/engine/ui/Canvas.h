#pragma once
// The root of a piece of UI. Canvases are drawn in order of their sorting
// order; a nested canvas shares its parent's order unless it overrides it.
// A screen-space canvas covers the whole screen: its size in canvas units is
// the screen size divided by its scale factor (which a CanvasScaler beside it
// computes from the reference resolution).

#include "engine/core/Math.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIParts.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Engine {

class CanvasScaler;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas final : public UIElement {
public:
    Canvas();
    ~Canvas() override;

    // Every canvas of the run alive, in the order they were made (each made by
    // GameObject::AddComponent, which attaches it at once). The UI's walks
    // start from these instead of searching the scenes for canvases; a
    // canvas leaves the list when it goes, so the list never dangles.
    static std::span<Canvas* const> AllCanvases();

    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);
    bool OverrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value);
    RenderMode GetRenderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode);

    // The nearest canvas above this one, or none.
    Canvas* ParentCanvas() const;
    bool IsRootCanvas() const { return ParentCanvas() == nullptr; }
    Canvas& RootCanvas();
    const Canvas& RootCanvas() const;
    // The order it is drawn in: its own for root and overriding canvases, else
    // its parent canvas's.
    int EffectiveSortingOrder() const;

    // Canvas units per screen pixel, inverted: screen pixels per canvas unit.
    // Nested canvases take their root's. Without a scaler the authored value.
    float ScaleFactor() const;
    void SetScaleFactor(float factor);
    // The area of a root screen-space canvas in canvas units, lower-left at the
    // origin; world-space canvases answer their own rect.
    Rect CanvasRect() const;

    void ReadFields(const DocumentNode& fields) override;

private:
    // ScaleFactor() of a root canvas.
    float ScaleFactorAsRoot() const;

    // Every layout asks a root canvas for its scale, which its scaler works
    // out from the screen size: it is kept with the versions of the canvas,
    // its scaler and the screen it was worked out for.
    struct KeptScale {
        bool made = false;
        UILinkEpoch epoch;
        std::uint64_t canvasVersion = 0;
        std::uint64_t scalerVersion = 0;
        std::uint64_t screenVersion = 0;
        Ref<const CanvasScaler> scaler;
        bool hasScaler = false;
        float factor = 1.f;
    };
    mutable KeptScale keptScale_;

    // Every layout asks each canvas for the one above it: the answer is kept
    // until it may have changed (UILinkEpoch), and reads as none once the
    // canvas it found is gone.
    struct ParentLink {
        UILinkEpoch epoch;
        Ref<Canvas> canvas;
        bool found = false;
    };
    mutable ParentLink parentLink_;

    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    float scaleFactor_ = 1.f;
};

bool TryParseRenderMode(std::string_view text, RenderMode& out);

}  // namespace Engine
