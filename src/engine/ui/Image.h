#pragma once
// A UI image: a sprite (by asset name, with the pixel rect it takes of its
// texture) tinted by the graphic's colour. A filled image shows only the
// fraction `fillAmount` of itself, cut along its fill method.

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

#include <string>
#include <string_view>

namespace Engine {

// The part of a texture an image shows. Its native size is its rect's size.
struct Sprite {
    std::string name;  // the texture's asset name; empty for none
    Rect rect{};       // in texture pixels
    Vec2 pivot{};      // fraction of the rect
    bool IsNone() const { return name.empty(); }
    Vec2 NativeSize() const { return {rect.width, rect.height}; }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class Image final : public Graphic {
public:
    const Sprite& GetSprite() const { return sprite_; }
    void SetSprite(Sprite sprite);
    ImageType Type() const { return type_; }
    void SetType(ImageType type);
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method);
    // Where the fill starts (0 = left/bottom/first quadrant ...).
    int FillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);
    bool FillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool value);
    float FillAmount() const { return fillAmount_; }
    // Clamped to [0, 1]; not-a-number is refused.
    void SetFillAmount(float amount);
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool value);

    // Sizes the image's rect to the sprite's native size (anchors collapse to
    // a point, so the size is exact). Nothing happens without a sprite.
    void SetNativeSize();

    void ReadFields(const DocumentNode& fields) override;

private:
    Sprite sprite_;
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    float fillAmount_ = 1.f;
    bool preserveAspect_ = false;
};

bool TryParseImageType(std::string_view text, ImageType& out);
bool TryParseFillMethod(std::string_view text, FillMethod& out);

}  // namespace Engine
