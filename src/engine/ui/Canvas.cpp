/*
 * Keeps the run's list of canvases and works out, for nested ones, which canvas decides the
 * sorting order, scale and size. Lookups climb from a canvas through ParentCanvas; scale and size
 * come from the root at the top, while sorting stops at the first canvas that overrides it. The
 * parent link and the root's scale are kept between calls and reused only while the epoch and
 * versions they were made under still match. Setters mark the canvas dirty only on a real change,
 * and ReadFields goes through them so that loaded values meet the same checks.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Log.h"
#include "engine/core/RunContext.h"
#include "engine/core/UIScreen.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIParts.h"

#include <cmath>
#include <vector>

namespace Engine {

namespace {

// A run's canvases go with its world, which goes before the run's context.
struct MadeCanvasList {
    std::vector<Canvas*> canvases;
};

// The list is made at first use in a run. It holds plain pointers and owns nothing; the
// constructor and destructor keep it in step.
std::vector<Canvas*>& MadeCanvases() {
    return RunContext::Get().GetOrCreate<MadeCanvasList>().canvases;
}

}  // namespace

Canvas::Canvas() {
    MadeCanvases().push_back(this);
    NoteUILinkElementsChanged();
}

Canvas::~Canvas() {
    std::erase(MadeCanvases(), this);
    NoteUILinkElementsChanged();
}

// A view straight into the list: making or destroying a canvas while walking it can invalidate the
// span.
std::span<Canvas* const> Canvas::AllCanvases() {
    return MadeCanvases();
}

// Names must match exactly, case included. On failure `out` is left as it was.
bool TryParseRenderMode(std::string_view text, RenderMode& out) {
    if (text == "ScreenSpaceOverlay") {
        out = RenderMode::ScreenSpaceOverlay;
    } else if (text == "ScreenSpaceCamera") {
        out = RenderMode::ScreenSpaceCamera;
    } else if (text == "WorldSpace") {
        out = RenderMode::WorldSpace;
    } else {
        return false;
    }
    return true;
}

void Canvas::SetSortingOrder(int order) {
    if (order == sortingOrder_)
        return;
    sortingOrder_ = order;
    SetDirty();
}

void Canvas::SetOverrideSorting(bool value) {
    if (value == overrideSorting_)
        return;
    overrideSorting_ = value;
    SetDirty();
}

void Canvas::SetRenderMode(RenderMode mode) {
    if (mode == renderMode_)
        return;
    renderMode_ = mode;
    SetDirty();
}

Canvas* Canvas::ParentCanvas() const {
    const UILinkEpoch epoch = CurrentUILinkEpoch();
    ParentLink& kept = parentLink_;
    if (kept.epoch == epoch) {
        // A kept "no parent" is an answer in its own right. If a parent was found but has since
        // gone or is being destroyed, the code falls through and searches again.
        if (!kept.found)
            return nullptr;
        Canvas* canvas = kept.canvas.Get();
        if (canvas != nullptr && !canvas->IsDestroying())
            return canvas;
    }
    // The search starts one level up, so a canvas can't find itself. If it did, the climb in
    // RootCanvas would never end.
    const Transform* parent = GetTransform().Parent();
    Canvas* found =
        parent != nullptr ? parent->GetGameObject().GetComponentInParent<Canvas>() : nullptr;
    kept = {epoch, found, found != nullptr};
    return found;
}

Canvas& Canvas::RootCanvas() {
    Canvas* canvas = this;
    while (Canvas* parent = canvas->ParentCanvas())
        canvas = parent;
    return *canvas;
}

const Canvas& Canvas::RootCanvas() const {
    // The cast only lets both overloads share one climb, which writes nothing but the kept parent
    // links; the result is const again.
    return const_cast<Canvas*>(this)->RootCanvas();
}

// With order 3 and no override, under a parent with order 5 that overrides, the answer is 5. If no
// canvas on the way up overrides, the topmost one's order counts.
int Canvas::EffectiveSortingOrder() const {
    const Canvas* canvas = this;
    while (!canvas->overrideSorting_) {
        const Canvas* parent = canvas->ParentCanvas();
        if (parent == nullptr)
            break;
        canvas = parent;
    }
    return canvas->sortingOrder_;
}

float Canvas::ScaleFactor() const {
    return RootCanvas().ScaleFactorAsRoot();
}

float Canvas::ScaleFactorAsRoot() const {
    // A world-space root ignores the screen and any scaler, so it needs no kept value.
    if (renderMode_ == RenderMode::WorldSpace)
        return scaleFactor_;
    const UILinkEpoch epoch = CurrentUILinkEpoch();
    const std::uint64_t screenVersion = UIScreen::Version();
    KeptScale& kept = keptScale_;
    // Each of these can change the factor by itself, so all must match. The scaler has its own
    // version, compared below once it is known to be still there.
    if (kept.made && kept.epoch == epoch && kept.canvasVersion == Version() &&
        kept.screenVersion == screenVersion) {
        bool stale = false;
        const CanvasScaler* scaler = LiveOrNone(kept.scaler, kept.hasScaler, stale);
        if (!stale && (scaler == nullptr || scaler->Version() == kept.scalerVersion))
            return kept.factor;
    }
    // A scaler takes precedence: while one is present, the factor given to SetScaleFactor has no
    // effect in the screen-space modes.
    const auto* scaler = GetComponent<CanvasScaler>();
    const float factor =
        scaler != nullptr ? scaler->ScaleFactorFor(UIScreen::Size()) : scaleFactor_;
    kept = {true,          epoch,  Version(),         scaler != nullptr ? scaler->Version() : 0,
            screenVersion, scaler, scaler != nullptr, factor};
    return factor;
}

void Canvas::SetScaleFactor(float factor) {
    // CanvasRect divides by the factor, so zero must never be stored. The finite test also catches
    // NaN, which the comparison alone would let through.
    if (!std::isfinite(factor) || factor <= 0.f) {
        Log::Warning("Canvas scale factor " + std::to_string(factor) + " on '" + Name() +
                     "' is invalid.");
        return;
    }
    if (factor == scaleFactor_)
        return;
    scaleFactor_ = factor;
    SetDirty();
}

// The size in canvas units: a 1920 by 1080 screen at scale 2 gives 960 by 540. A world-space root
// uses its own rect instead, or an empty one if it has none.
Rect Canvas::CanvasRect() const {
    const Canvas& root = RootCanvas();
    if (root.renderMode_ == RenderMode::WorldSpace) {
        const auto* rect = root.GetComponent<RectTransform>();
        return rect != nullptr ? rect->LocalRect() : Rect{};
    }
    const Vec2 screen = UIScreen::Size();
    const float scale = root.ScaleFactorAsRoot();
    return {0, 0, screen.x / scale, screen.y / scale};
}

void Canvas::ReadFields(const DocumentNode& fields) {
    // An absent field falls back to the current value, which the setter then sees as no change.
    SetSortingOrder(fields.GetInt("sortingOrder", sortingOrder_));
    SetOverrideSorting(fields.GetBool("overrideSorting", overrideSorting_));
    if (fields.Has("renderMode")) {
        RenderMode mode = renderMode_;
        const std::string text = fields.GetString("renderMode");
        // Parsing goes into a local, so an unknown name leaves the present mode alone and only
        // logs.
        if (TryParseRenderMode(text, mode)) {
            SetRenderMode(mode);
        } else {
            Log::Warning("Unknown canvas render mode '" + text + "' on '" + Name() + "'.");
        }
    }
    if (fields.Has("scaleFactor"))
        SetScaleFactor(fields.GetFloat("scaleFactor", scaleFactor_));
}

}  // namespace Engine
