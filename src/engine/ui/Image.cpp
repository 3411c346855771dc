/*
 * Holds what an image shows and how it is laid out or filled, and reads it from a document. It
 * draws nothing itself: setters store a value and mark the element dirty if it differs from the
 * old one. ReadFields works on top of the current state through those setters, so a loaded value
 * is checked like one set from code. Names of types and fill methods are turned into enum values
 * by two small tables.
 */
#include "engine/ui/Image.h"

#include "engine/core/Log.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <array>
#include <cmath>
#include <utility>

namespace Engine {
namespace {

constexpr std::array<std::pair<std::string_view, ImageType>, 4> kImageTypes{{
    {"Simple", ImageType::Simple},
    {"Sliced", ImageType::Sliced},
    {"Tiled", ImageType::Tiled},
    {"Filled", ImageType::Filled},
}};

constexpr std::array<std::pair<std::string_view, FillMethod>, 5> kFillMethods{{
    {"Horizontal", FillMethod::Horizontal},
    {"Vertical", FillMethod::Vertical},
    {"Radial90", FillMethod::Radial90},
    {"Radial180", FillMethod::Radial180},
    {"Radial360", FillMethod::Radial360},
}};

// Names must match exactly, case included. On failure `out` is left untouched, so a caller's
// earlier value survives.
template <class Enum, std::size_t N>
bool Lookup(const std::array<std::pair<std::string_view, Enum>, N>& table, std::string_view text,
            Enum& out) {
    for (const auto& [name, value] : table) {
        if (name == text) {
            out = value;
            return true;
        }
    }
    return false;
}

}  // namespace

bool TryParseImageType(std::string_view text, ImageType& out) {
    return Lookup(kImageTypes, text, out);
}
bool TryParseFillMethod(std::string_view text, FillMethod& out) {
    return Lookup(kFillMethods, text, out);
}

void Image::SetSprite(Sprite sprite) {
    if (sprite == sprite_)
        return;
    sprite_ = std::move(sprite);
    SetDirty();
}

void Image::SetType(ImageType type) {
    if (type == type_)
        return;
    type_ = type;
    SetDirty();
}

void Image::SetFillMethod(FillMethod method) {
    if (method == fillMethod_)
        return;
    fillMethod_ = method;
    SetDirty();
}

void Image::SetFillOrigin(int origin) {
    if (origin == fillOrigin_)
        return;
    fillOrigin_ = origin;
    SetDirty();
}

void Image::SetFillClockwise(bool value) {
    if (value == fillClockwise_)
        return;
    fillClockwise_ = value;
    SetDirty();
}

void Image::SetFillAmount(float amount) {
    // Not-a-number equals nothing, so once stored it would defeat the comparison below and mark
    // the image dirty on each call; the old amount is kept instead.
    if (std::isnan(amount))
        return;
    const float clamped = Clamp01(amount);
    if (clamped == fillAmount_)
        return;
    fillAmount_ = clamped;
    SetDirty();
}

void Image::SetPreserveAspect(bool value) {
    if (value == preserveAspect_)
        return;
    preserveAspect_ = value;
    SetDirty();
}

void Image::SetNativeSize() {
    if (sprite_.IsNone())
        return;
    // An object without a RectTransform gets one here, but just when there is a sprite to take the
    // size from.
    RectTransform& rect = GetGameObject().GetOrAddComponent<RectTransform>();
    // Bringing the anchors together ends any stretching with the parent, so that the size delta
    // can stand for the full native size.
    rect.SetAnchorMax(rect.AnchorMin());
    rect.SetSizeDelta(sprite_.NativeSize());
}

void Image::ReadFields(const DocumentNode& fields) {
    ReadGraphicFields(fields);
    if (fields.Has("sprite")) {
        // The sprite is replaced as a whole: leaving out "spriteSize" or "spritePivot" resets it
        // to zero instead of keeping the old one, and both are ignored when "sprite" itself is
        // missing.
        Sprite sprite;
        sprite.name = fields.GetString("sprite");
        const Vec2 size = fields.GetVec2("spriteSize", {});
        // Negative sides become 0, so a size of (-5, 40) gives a rectangle 0 wide and 40 high.
        sprite.rect = {0, 0, size.x < 0 ? 0 : size.x, size.y < 0 ? 0 : size.y};
        sprite.pivot = fields.GetVec2("spritePivot", {});
        SetSprite(std::move(sprite));
    }
    if (fields.Has("imageType")) {
        ImageType type = type_;
        // An unknown name is logged and the current type stays, so one bad field does not stop the
        // rest from being read.
        if (TryParseImageType(fields.GetString("imageType"), type)) {
            SetType(type);
        } else {
            Log::Warning("Unknown image type '" + fields["imageType"].Dump() + "' on '" + Name() +
                         "'.");
        }
    }
    if (fields.Has("fillMethod")) {
        FillMethod method = fillMethod_;
        if (TryParseFillMethod(fields.GetString("fillMethod"), method)) {
            SetFillMethod(method);
        } else {
            Log::Warning("Unknown fill method '" + fields["fillMethod"].Dump() + "' on '" + Name() +
                         "'.");
        }
    }
    // The current values serve as defaults, so a field the document leaves out changes nothing and
    // does not mark the image dirty.
    SetFillOrigin(fields.GetInt("fillOrigin", fillOrigin_));
    SetFillClockwise(fields.GetBool("fillClockwise", fillClockwise_));
    SetFillAmount(fields.GetFloat("fillAmount", fillAmount_));
    SetPreserveAspect(fields.GetBool("preserveAspect", preserveAspect_));
}

}  // namespace Engine
