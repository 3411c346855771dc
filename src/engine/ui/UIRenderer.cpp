/*
 * Turns a laid-out UI into textured triangles and hands them to the renderer. Draw takes a
 * snapshot, and BuildCommands goes through its entries in order, making each visible image or
 * label a fan of triangles that is placed in its rect and then mapped to the screen. Rendered
 * labels are cached as textures and stamped with the frame counter, so that Draw can release the
 * ones out of use once the frame's commands are handed over. InstallUI hooks all this into the
 * render system.
 */
#include "engine/ui/UIRenderer.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Paths.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageSize.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UISnapshot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {
namespace {

// Texture coordinates at the bottom-left (u0, v0) and top-right (u1, v1) of
// a rect. Textures hold their top row first, so v falls going up.
struct UvRect {
    float u0 = 0, v0 = 1, u1 = 1, v1 = 0;
    Vec2 At(Vec2 unit) const { return {u0 + (u1 - u0) * unit.x, v0 + (v1 - v0) * unit.y}; }
};

Vec2 PointIn(const Rect& r, Vec2 unit) {
    return {r.x + r.width * unit.x, r.y + r.height * unit.y};
}

UIDrawCommand& CommandFor(std::vector<UIDrawCommand>& out, std::uint32_t textureId,
                          const std::string& texture) {
    // Only the last command may be extended: joining an earlier one would draw this shape beneath
    // whatever came in between. The returned reference holds until the next command is added.
    if (!out.empty() && out.back().textureId == textureId && out.back().texture == texture)
        return out.back();
    UIDrawCommand& command = out.emplace_back();
    command.textureId = textureId;
    command.texture = texture;
    return command;
}

// A fan of triangles from points[0] over a polygon in unit coordinates of
// `rect`.
void AppendFan(UIDrawCommand& command, const Affine2& toScreen, const Rect& rect, const UvRect& uv,
               const std::vector<Vec2>& points, Color color) {
    // One unit point gives both the position and the texture coordinate, so a partial fill cuts
    // the picture instead of squeezing it.
    const auto vertex = [&](Vec2 unit) {
        return UIVertex{toScreen.Apply(PointIn(rect, unit)), uv.At(unit), color};
    };
    // Four points give the triangles 0-1-2 and 0-2-3; fewer than three points give none.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        command.vertices.push_back(vertex(points[0]));
        command.vertices.push_back(vertex(points[i]));
        command.vertices.push_back(vertex(points[i + 1]));
    }
}

// Counter-clockwise from the bottom left. RadialFill also reads it as the list of corners.
const std::vector<Vec2> kWholeRect{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

float Radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.f;
}

// Where a ray from `from` (inside the unit square) leaves the square.
Vec2 ExitPoint(Vec2 from, float degrees) {
    const float dx = std::cos(Radians(degrees)), dy = std::sin(Radians(degrees));
    constexpr float kNever = 1e9f;
    // The distance along the ray to the side it heads for on each axis; a ray parallel to an axis
    // never meets that side. The nearer one is the exit: from (.5, .5) at 0 degrees, tx is .5 and
    // ty is kNever, so it leaves at (1, .5).
    const float tx = dx > 1e-6f ? (1 - from.x) / dx : dx < -1e-6f ? -from.x / dx : kNever;
    const float ty = dy > 1e-6f ? (1 - from.y) / dy : dy < -1e-6f ? -from.y / dy : kNever;
    const float t = std::min(tx, ty);
    return {Clamp01(from.x + dx * t), Clamp01(from.y + dy * t)};
}

float Wrap360(float degrees) {
    // fmod keeps the sign of its argument, so -90 stays -90 here and becomes 270 below.
    const float wrapped = std::fmod(degrees, 360.f);
    return wrapped < 0 ? wrapped + 360.f : wrapped;
}

struct RadialSetup {
    Vec2 center;
    float startDegrees = 0;
    float sweepDegrees = 360;
};

// The centre and starting edge of each radial fill, by origin: 90 degrees
// from a corner, 180 from the middle of an edge, 360 from the centre.
RadialSetup RadialSetupOf(FillMethod method, int origin, bool clockwise) {
    // The remainder of a negative number is negative in C++; the second step brings -1 to 3, a
    // valid index.
    const int o = ((origin % 4) + 4) % 4;
    const float turn = clockwise ? 1.f : -1.f;
    if (method == FillMethod::Radial90) {
        static constexpr Vec2 kCorners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static constexpr float kInward[] = {45, -45, -135, 135};
        // kInward looks from the corner along the diagonal, and half the sweep back from there is
        // the starting edge. At the bottom left, clockwise starts at 45 + 45 = 90, up the left
        // side, and ends at 0 along the bottom.
        return {kCorners[o], kInward[o] + 45 * turn, 90};
    }
    if (method == FillMethod::Radial180) {
        static constexpr Vec2 kEdges[] = {{.5f, 0}, {0, .5f}, {.5f, 1}, {1, .5f}};
        static constexpr float kInward[] = {90, 0, -90, 180};
        return {kEdges[o], kInward[o] + 90 * turn, 180};
    }
    static constexpr float kStarts[] = {-90, 0, 90, 180};
    return {{.5f, .5f}, kStarts[o], 360};
}

// The filled part of a radially filled image, as a fan from its centre.
std::vector<Vec2> RadialFill(FillMethod method, int origin, bool clockwise, float amount) {
    const RadialSetup setup = RadialSetupOf(method, origin, clockwise);
    const float sweep = setup.sweepDegrees * amount;
    const float direction = clockwise ? -1.f : 1.f;  // clockwise turns towards smaller angles
    std::vector<std::pair<float, Vec2>> corners;
    for (const Vec2 corner : kWholeRect) {
        const Vec2 d = corner - setup.center;
        // A fill from a corner has that corner as its centre, and a zero vector has no angle.
        if (std::abs(d.x) < 1e-6f && std::abs(d.y) < 1e-6f)
            continue;
        const float angle = std::atan2(d.y, d.x) * 180.f / std::numbers::pi_v<float>;
        const float along = Wrap360((angle - setup.startDegrees) * direction);
        // The bounds are strict because the two ExitPoint calls below add the points on the edges
        // of the sweep.
        if (along > 0 && along < sweep)
            corners.emplace_back(along, corner);
    }
    // The fan needs its corners in sweep order, or its triangles would overlap.
    std::sort(corners.begin(), corners.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Vec2> points{setup.center, ExitPoint(setup.center, setup.startDegrees)};
    for (const auto& [along, corner] : corners)
        points.push_back(corner);
    points.push_back(ExitPoint(setup.center, setup.startDegrees + sweep * direction));
    return points;
}

// The part of the image its fill shows, in unit coordinates.
std::vector<Vec2> FilledShape(const Image& image) {
    const float amount = image.FillAmount();
    if (image.Type() != ImageType::Filled || amount >= 1.f)
        return kWholeRect;
    // The empty shape makes AppendImage skip the image.
    if (amount <= 0.f)
        return {};
    const bool far = image.FillOrigin() % 2 == 1;  // right or top
    switch (image.GetFillMethod()) {
        case FillMethod::Horizontal: {
            // An amount of .25 from the far side covers x from .75 to 1.
            const float x0 = far ? 1 - amount : 0, x1 = far ? 1 : amount;
            return {{x0, 0}, {x1, 0}, {x1, 1}, {x0, 1}};
        }
        case FillMethod::Vertical: {
            const float y0 = far ? 1 - amount : 0, y1 = far ? 1 : amount;
            return {{0, y0}, {1, y0}, {1, y1}, {0, y1}};
        }
        default:
            return RadialFill(image.GetFillMethod(), image.FillOrigin(), image.FillClockwise(),
                              amount);
    }
}

// The rect shrunk to the sprite's shape about the pivot, for preserve aspect.
Rect FitAspect(const Rect& rect, Vec2 spriteSize, Vec2 pivot) {
    // An empty size has no aspect, and the divisions below would be by zero.
    if (spriteSize.x <= 0 || spriteSize.y <= 0 || rect.width <= 0 || rect.height <= 0)
        return rect;
    const float spriteAspect = spriteSize.x / spriteSize.y;
    Rect fitted = rect;
    // A square sprite in a 200 by 100 rect becomes 100 by 100. The 100 left over is shared out by
    // the pivot: at .5 the image moves right by 50.
    if (rect.width / rect.height > spriteAspect)
        fitted.width = rect.height * spriteAspect;
    else
        fitted.height = rect.width / spriteAspect;
    fitted.x = rect.x + (rect.width - fitted.width) * pivot.x;
    fitted.y = rect.y + (rect.height - fitted.height) * pivot.y;
    return fitted;
}

Color Faded(Color color, float alpha) {
    color.a *= alpha;
    return color;
}

// Where a block of text of `size` sits in `rect` under the alignment.
Vec2 AlignedOrigin(const Rect& rect, Vec2 size, TextAlignment alignment) {
    // Relies on the enum's order: rows from the top, each left to right. Index 5 gives column 1
    // and row .5, the middle right.
    const int index = static_cast<int>(alignment);
    const float column = static_cast<float>(index % 3) * 0.5f;  // left, centre, right
    const int rowIndex = index / 3;
    const float row = 1.f - static_cast<float>(rowIndex) * 0.5f;  // upper, middle, lower
    return {rect.x + (rect.width - size.x) * column, rect.y + (rect.height - size.y) * row};
}

}  // namespace

UIRenderer::UIRenderer(Renderer& renderer) : renderer_(renderer) {}

// The renderer must outlive this object, since the cached textures are given back to it here.
UIRenderer::~UIRenderer() {
    for (const auto& [key, text] : texts_)
        renderer_.DestroyTexture(text.textureId);
}

void UIRenderer::Draw(World& world) {
    if (!renderer_.WantsViews())
        return;
    // Counted before the commands are built, so that texts used now carry this frame's number.
    // Frames without views do not age the cache.
    ++frame_;
    const UISnapshot snapshot = UISnapshot::Take(world);
    const std::vector<UIDrawCommand> commands = BuildCommands(snapshot);
    renderer_.DrawUI(commands);
    // Comes after DrawUI, as the commands refer to cached textures by id.
    ReleaseUnusedTexts();
}

std::vector<UIDrawCommand> UIRenderer::BuildCommands(const UISnapshot& snapshot) {
    std::vector<UIDrawCommand> commands;
    for (const UIGraphicEntry& entry : snapshot.Entries()) {
        // Text that is skipped here is not stamped as used either, so a label hidden for long
        // enough loses its texture and is rendered again when it reappears.
        if (entry.alpha <= 0.f || entry.graphic->GetColor().a <= 0.f)
            continue;
        if (const auto* image = ComponentCast<Image>(entry.graphic))
            AppendImage(entry, *image, commands);
        else if (const auto* label = ComponentCast<TextLabel>(entry.graphic))
            AppendText(entry, *label, commands);
    }
    return commands;
}

void UIRenderer::AppendImage(const UIGraphicEntry& entry, const Image& image,
                             std::vector<UIDrawCommand>& out) {
    const std::vector<Vec2> shape = FilledShape(image);
    // Leaves before CommandFor can add a command without vertices.
    if (shape.size() < 3)
        return;
    const Sprite& sprite = image.GetSprite();
    UvRect uv;
    Rect rect = entry.rect;
    std::string texture;
    if (!sprite.IsNone()) {
        texture = sprite.name;
        const std::optional<Vec2> size = TextureSize(sprite.name);
        if (size && sprite.rect.width > 0 && sprite.rect.height > 0) {
            // The sprite's rect is measured from the bottom, but v falls going up: in a texture
            // 100 high, a sprite at y 20 with height 30 gets v0 = .8 and v1 = .5. Without a known
            // size or a sprite rect, the whole texture is shown.
            uv = {sprite.rect.x / size->x, 1 - sprite.rect.y / size->y,
                  (sprite.rect.x + sprite.rect.width) / size->x,
                  1 - (sprite.rect.y + sprite.rect.height) / size->y};
        }
        if (image.PreserveAspect()) {
            // When neither size is known this is zero, and FitAspect then leaves the rect as it
            // is.
            const Vec2 native = sprite.rect.width > 0 ? sprite.NativeSize() : size.value_or(Vec2{});
            const auto* rt = image.GetComponent<RectTransform>();
            rect = FitAspect(rect, native, rt != nullptr ? rt->Pivot() : Vec2{.5f, .5f});
        }
    }
    // Images name their texture by asset and pass id 0, while texts pass an id and no name.
    AppendFan(CommandFor(out, 0, texture), entry.toScreen, rect, uv, shape,
              Faded(image.GetColor(), entry.alpha));
}

void UIRenderer::AppendText(const UIGraphicEntry& entry, const TextLabel& label,
                            std::vector<UIDrawCommand>& out) {
    if (label.Text().empty())
        return;
    const float scale = entry.scaleFactor;
    // Text is rendered at its size on the screen, not stretched to it: font size 20 at scale 1.5
    // is rendered at 30 pixels.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(label.FontSize() * scale)));
    const int wrapWidth = std::max(0, static_cast<int>(std::floor(entry.rect.width * scale)));
    const CachedText* text = TextFor(label, pixelSize, wrapWidth);
    if (text == nullptr)
        return;
    // Back from pixels to canvas units, because toScreen applies the scale again.
    const Vec2 size{static_cast<float>(text->width) / scale,
                    static_cast<float>(text->height) / scale};
    Vec2 origin = AlignedOrigin(entry.rect, size, label.Alignment());
    const Affine2& m = entry.toScreen;
    // Holds only when nothing but the canvas scale and a shift is applied; turned or further
    // scaled text has no pixel grid to keep to.
    if (m.b == 0 && m.c == 0 && m.a == scale && m.d == scale) {
        // Unscaled text lands on whole pixels, so that it stays crisp.
        const Vec2 onScreen = m.Apply(origin);
        // The correction is in pixels and the origin in canvas units: at scale 2, an origin
        // landing on 10.6 moves by .4 / 2 = .2 to reach pixel 11.
        origin = {origin.x + (std::round(onScreen.x) - onScreen.x) / scale,
                  origin.y + (std::round(onScreen.y) - onScreen.y) / scale};
    }
    AppendFan(CommandFor(out, text->textureId, {}), m, {origin.x, origin.y, size.x, size.y},
              UvRect{}, kWholeRect, Faded(label.GetColor(), entry.alpha));
}

// Finds the label's texture or renders it, and answers null when the text can not be drawn. Map
// entries stay where they are as others are added, so the pointer holds until ReleaseUnusedTexts
// drops the entry.
const UIRenderer::CachedText* UIRenderer::TextFor(const TextLabel& label, int pixelSize,
                                                  int wrapWidth) {
    // Everything Render is given must be part of the key, or a label would get a texture made for
    // other settings.
    TextKey key{FontLibrary::FontAssetName(label.Font()), pixelSize, wrapWidth,
                static_cast<int>(label.Alignment()), label.Text()};
    if (const auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsedFrame = frame_;
        return it->second.textureId != 0 ? &it->second : nullptr;
    }
    CachedText cached;
    cached.lastUsedFrame = frame_;
    const auto pixels =
        fonts_.Render(label.Font(), pixelSize, label.Text(), wrapWidth, label.Alignment());
    if (pixels) {
        cached.textureId =
            renderer_.CreateTexture(pixels->width, pixels->height, pixels->rgba.data());
        cached.width = pixels->width;
        cached.height = pixels->height;
    }
    // Text that can not be drawn is remembered too, so it is not tried every frame.
    const CachedText& stored = texts_.emplace(std::move(key), cached).first->second;
    return stored.textureId != 0 ? &stored : nullptr;
}

std::optional<Vec2> UIRenderer::TextureSize(const std::string& assetName) {
    // A failed read is kept as an empty size, so the file is tried, and the warning logged, once
    // per name.
    if (const auto it = textureSizes_.find(assetName); it != textureSizes_.end())
        return it->second;
    const auto bytes = Paths::ReadBuiltinAsset(assetName);
    std::optional<Vec2> size = bytes ? ReadImageSize(*bytes) : std::nullopt;
    if (!size)
        Log::Warning("Can not read the size of the sprite texture '" + assetName +
                     "'; the image shows all of it.");
    return textureSizes_.emplace(assetName, size).first->second;
}

void UIRenderer::ReleaseUnusedTexts() {
    std::erase_if(texts_, [&](const auto& item) {
        const CachedText& text = item.second;
        // A text last used in frame 10 survives frame 70 and goes in frame 71.
        if (frame_ - text.lastUsedFrame <= kTextKeepFrames)
            return false;
        renderer_.DestroyTexture(text.textureId);
        return true;
    });
}

void InstallUI(Application& application) {
    RenderSystem* system = application.GetRenderSystem();
    Renderer* renderer = application.GetRenderer();
    if (system == nullptr || renderer == nullptr) {
        Log::Error("The UI can not be drawn: the application is not open.");
        return;
    }
    // The hook's lambda shares ownership, which keeps the UIRenderer and its caches alive between
    // frames.
    auto ui = std::make_shared<UIRenderer>(*renderer);
    system->SetUIDrawHook([ui](Renderer&) {
        // Looked up on every call, so the hook follows a change of world and draws nothing while
        // there is none.
        if (World* world = World::Find())
            ui->Draw(*world);
    });
}

}  // namespace Engine
