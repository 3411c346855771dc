#pragma once
// Fonts for UI text through SDL_ttf. A label names a font asset: "Main SDF"
// is the asset "Assets/GameMain/Fonts/Main SDF.font", a JSON document whose
// "files" list the font files to try in order (absolute system paths, or
// asset names below the content root); a name ending in ".ttf", ".ttc" or
// ".otf" is a font file asset itself. Fonts are opened once per pixel size
// and kept.

#include "engine/ui/TextLabel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Text drawn white on clear, RGBA rows from the top; tinted when drawn.
struct RasterizedText {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

class FontLibrary {
public:
    static constexpr std::string_view kDefaultFont = "Main SDF";

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The asset name a label's font name stands for; empty names the default.
    static std::string FontAssetName(std::string_view fontName);

    // Whether the asset is a font: a font asset document or a font file.
    static bool IsFontAsset(std::string_view assetName);
    // Reads an asset below the content root; none when it can not.
    using AssetReader = std::function<std::optional<std::string>(const std::string& assetName)>;
    // Why the bytes of a font asset give no font that opens, or none when one
    // does. Needs no renderer: headless runs, which draw no text, must still
    // find a broken font. Listed files that are not absolute paths are read
    // with `readAsset`.
    static std::optional<std::string> FindFontProblem(std::string_view assetName,
                                                      std::string_view bytes,
                                                      const AssetReader& readAsset);

    // Whether the font has a glyph of its own for the code point.
    bool ProvidesGlyph(std::string_view fontName, char32_t codePoint);
    // The text in one or more lines (at line breaks, and where a line would
    // be wider than `wrapWidth` pixels when that is positive), each line
    // placed left, centre or right as the alignment says. None for empty
    // text or a font that can not be found (logged once per font).
    std::optional<RasterizedText> Render(std::string_view fontName, int pixelSize,
                                         std::string_view text, int wrapWidth,
                                         TextAlignment alignment);

private:
    struct Face;
    struct FontFile;
    Face* FaceFor(std::string_view fontName, int pixelSize);
    const FontFile* FileFor(const std::string& assetName);
    std::unique_ptr<FontFile> FindFile(const std::string& assetName) const;
    // The candidate as an openable font file, or none.
    std::unique_ptr<FontFile> Usable(const std::string& candidate) const;

    bool ttfReady_ = false;
    std::map<std::string, std::unique_ptr<FontFile>, std::less<>> files_;  // none: not found
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
};

}  // namespace Engine
