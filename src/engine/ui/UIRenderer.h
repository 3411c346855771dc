#pragma once
// Draws the UI over the 3D scene: every graphic of the screen-space canvases
// in sorting order (then hierarchy order), images as coloured or sprite
// quads (cut by their fill), text labels through the font library, each with
// its colour and its fade groups' alpha. Rendered strings are kept as
// textures while they are in use, keyed by font, pixel size, wrap width,
// alignment and text.
//
// InstallUI wires it into an application: its render system then draws the
// UI after the cameras every frame.

#include "engine/render/Renderer.h"
#include "engine/ui/FontLibrary.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace Engine {

class Application;
class Image;
class TextLabel;
class UISnapshot;
class World;
struct UIGraphicEntry;

class UIRenderer {
public:
    // Frames a rendered string may go unused before its texture is let go.
    static constexpr std::int64_t kTextKeepFrames = 60;

    explicit UIRenderer(Renderer& renderer);
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // Draws the world's UI, unless the renderer draws nothing (headless).
    void Draw(World& world);
    // The draw commands of a laid-out UI, neighbours of one texture merged.
    std::vector<UIDrawCommand> BuildCommands(const UISnapshot& snapshot);

    FontLibrary& Fonts() { return fonts_; }
    std::size_t CachedTextCount() const { return texts_.size(); }

private:
    struct CachedText {
        std::uint32_t textureId = 0;
        int width = 0, height = 0;
        std::int64_t lastUsedFrame = 0;
    };
    using TextKey = std::tuple<std::string, int, int, int, std::string>;

    void AppendImage(const UIGraphicEntry& entry, const Image& image,
                     std::vector<UIDrawCommand>& out);
    void AppendText(const UIGraphicEntry& entry, const TextLabel& label,
                    std::vector<UIDrawCommand>& out);
    const CachedText* TextFor(const TextLabel& label, int pixelSize, int wrapWidth);
    std::optional<Vec2> TextureSize(const std::string& assetName);
    void ReleaseUnusedTexts();

    Renderer& renderer_;
    FontLibrary fonts_;
    std::map<TextKey, CachedText> texts_;
    std::map<std::string, std::optional<Vec2>, std::less<>> textureSizes_;
    std::int64_t frame_ = 0;
};

// Draws the UI of the running world with the application's render system.
// Call once after Application::Open.
void InstallUI(Application& application);

}  // namespace Engine
