/*
 * Turns a label's font name and text into pixels. A name becomes an asset name, the asset leads to
 * a font file that has been proved to open, and the file is opened as a face for one pixel size;
 * Render and ProvidesGlyph both reach their face through FaceFor. Files and faces are kept in two
 * maps, failures included, so a broken font is searched for once. Faces may read from the bytes
 * kept with their file, which is why files must outlive faces. FindFontProblem makes the same kind
 * of check without a library object.
 */
#include "engine/ui/FontLibrary.h"

#include "engine/core/JsonBounds.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace Engine {
namespace {

constexpr std::string_view kFontFolder = "Assets/GameMain/Fonts/";
constexpr std::string_view kFontAssetExtension = ".font";
// Larger requests are clamped to this in FaceFor, which bounds the size of the glyphs drawn.
constexpr int kLargestPixelSize = 512;

bool EndsWith(std::string_view text, std::string_view tail) {
    // The length test comes first because the subtraction is unsigned and would wrap round for a
    // text shorter than the tail.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The comparison is exact, so a name ending in ".TTF" does not count as a font file.
bool IsFontFileName(std::string_view name) {
    return EndsWith(name, ".ttf") || EndsWith(name, ".ttc") || EndsWith(name, ".otf");
}

// The font files a font asset document lists, in order of preference; none
// when the bytes are not such a document.
std::optional<std::vector<std::string>> ListedFontFiles(std::string_view document) {
    const std::optional<nlohmann::json> parsed = JsonBounds::Parse<nlohmann::json>(document);
    if (!parsed || !parsed->is_object() || !parsed->contains("files") ||
        !(*parsed)["files"].is_array())
        return std::nullopt;
    std::vector<std::string> files;
    // Entries that are not strings are skipped. An empty list is still a valid document, which
    // callers tell apart from having no list at all.
    for (const nlohmann::json& entry : (*parsed)["files"]) {
        if (entry.is_string())
            files.push_back(entry.get<std::string>());
    }
    return files;
}

// Whether SDL_ttf opens the font, which takes the text renderer's library
// but no window; `source` is closed either way.
bool FontOpens(SDL_RWops* source) {
    if (source == nullptr)
        return false;
    // The start is counted by SDL_ttf, so the matching TTF_Quit below leaves the renderer running
    // for a library that already started it.
    if (TTF_Init() != 0) {
        SDL_RWclose(source);
        return false;
    }
    // The 1 hands the source over to SDL_ttf, which closes it with the font or at once when
    // opening fails; closing it here too would free it twice.
    TTF_Font* font = TTF_OpenFontRW(source, 1, 12);
    const bool opens = font != nullptr;
    if (font != nullptr)
        TTF_CloseFont(font);
    TTF_Quit();
    return opens;
}

bool FontBytesOpen(std::string_view bytes) {
    return FontOpens(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
}

bool ListedFontOpens(const std::string& candidate, const FontLibrary::AssetReader& readAsset) {
    if (!IsFontFileName(candidate))
        return false;
    if (std::filesystem::path(candidate).is_absolute()) {
        // With an error code the file test answers false for a path it can not examine, where the
        // plain overload would throw.
        std::error_code error;
        return std::filesystem::is_regular_file(candidate, error) &&
               FontOpens(SDL_RWFromFile(candidate.c_str(), "rb"));
    }
    // An empty reader is allowed: files below the content root then count as not opening.
    const auto bytes = readAsset ? readAsset(candidate) : std::nullopt;
    return bytes && FontBytesOpen(*bytes);
}

int WrappedAlignOf(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::UpperCenter:
        case TextAlignment::MiddleCenter:
        case TextAlignment::LowerCenter:
            return TTF_WRAPPED_ALIGN_CENTER;
        case TextAlignment::UpperRight:
        case TextAlignment::MiddleRight:
        case TextAlignment::LowerRight:
            return TTF_WRAPPED_ALIGN_RIGHT;
        default:
            return TTF_WRAPPED_ALIGN_LEFT;
    }
}

RasterizedText CopyPixels(SDL_Surface& surface) {
    RasterizedText text;
    // RGBA32 names the byte order in memory, red first, on any endianness, which is the layout
    // RasterizedText promises.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(&surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr)
        return text;
    text.width = rgba->w;
    text.height = rgba->h;
    const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
    text.rgba.resize(row * static_cast<std::size_t>(rgba->h));
    // Rows are copied one at a time because a surface's pitch may be larger than its width times
    // 4, while the result is packed without gaps.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(text.rgba.data() + row * static_cast<std::size_t>(y),
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    row);
    SDL_FreeSurface(rgba);
    return text;
}

// The width in pixels of the widest line of the text.
int WidestLine(TTF_Font& font, const std::string& text) {
    int widest = 0;
    std::size_t start = 0;
    // For "ab\ncd" the lines start at 0 and 3; the next start is 6, past the size of 5, and ends
    // the loop. A last line without a break is ended by the text's size, since find then gives
    // npos.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        int width = 0, height = 0;
        if (!line.empty() && TTF_SizeUTF8(&font, line.c_str(), &width, &height) == 0)
            widest = std::max(widest, width);
        start = end + 1;
    }
    return widest;
}

}  // namespace

// A font file found for an asset: a path on the system, or the bytes of a
// file below the content root.
struct FontLibrary::FontFile {
    // A path that is not empty decides how the file is opened; otherwise the bytes are used.
    std::string path;
    std::string bytes;

    TTF_Font* Open(int pixelSize) const {
        if (!path.empty())
            return TTF_OpenFont(path.c_str(), pixelSize);
        // The font goes on reading from these bytes while it is open, so this object must stay
        // alive and unchanged until the font is closed.
        return TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1,
                              pixelSize);
    }
};

struct FontLibrary::Face {
    TTF_Font* font = nullptr;
    ~Face() {
        if (font != nullptr)
            TTF_CloseFont(font);
    }
};

FontLibrary::FontLibrary() {
    // SDL_ttf counts its starts, so every library may start and stop it.
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_)
        Log::Error(std::string("Can not start the text renderer: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
    // The order matters: faces close their fonts first, while the bytes they read from and SDL_ttf
    // itself are still there.
    faces_.clear();
    files_.clear();
    if (ttfReady_)
        TTF_Quit();
}

std::string FontLibrary::FontAssetName(std::string_view fontName) {
    if (fontName.empty())
        fontName = kDefaultFont;
    // "Title.ttf" and "Title.font" stay as they are, "UI/Title" becomes "UI/Title.font", and a
    // bare "Title" becomes "Assets/GameMain/Fonts/Title.font".
    if (IsFontFileName(fontName) || EndsWith(fontName, kFontAssetExtension))
        return std::string(fontName);
    if (fontName.find('/') != std::string_view::npos)
        return std::string(fontName) + std::string(kFontAssetExtension);
    return std::string(kFontFolder) + std::string(fontName) + std::string(kFontAssetExtension);
}

bool FontLibrary::IsFontAsset(std::string_view assetName) {
    return IsFontFileName(assetName) || EndsWith(assetName, kFontAssetExtension);
}

std::optional<std::string> FontLibrary::FindFontProblem(std::string_view assetName,
                                                        std::string_view bytes,
                                                        const AssetReader& readAsset) {
    const std::string name(assetName);
    if (IsFontFileName(assetName)) {
        if (FontBytesOpen(bytes))
            return std::nullopt;
        return "'" + name + "' is not a font file that can be opened.";
    }
    const auto files = ListedFontFiles(bytes);
    if (!files)
        return "The font asset '" + name + "' has no list of \"files\".";
    // One file that opens is enough, since FindFile also passes over unusable entries to the next.
    for (const std::string& file : *files) {
        if (ListedFontOpens(file, readAsset))
            return std::nullopt;
    }
    return "None of the font files the font asset '" + name + "' lists can be opened.";
}

const FontLibrary::FontFile* FontLibrary::FileFor(const std::string& assetName) {
    if (const auto it = files_.find(assetName); it != files_.end())
        return it->second.get();
    auto file = FindFile(assetName);
    if (!file)
        Log::Error("Can not find a font file for the font '" + assetName +
                   "'; its text is not drawn.");
    // A null result is stored as well, so later calls find it above and neither search nor log
    // again. The file sits behind a unique_ptr and entries are not removed before the destructor,
    // so the returned pointer stays valid.
    return files_.emplace(assetName, std::move(file)).first->second.get();
}

std::unique_ptr<FontLibrary::FontFile> FontLibrary::FindFile(const std::string& assetName) const {
    if (IsFontFileName(assetName))
        return Usable(assetName);
    const auto text = Paths::ReadBuiltinAsset(assetName);
    if (!text) {
        Log::Warning("Can not read the font asset '" + assetName + "'.");
        return nullptr;
    }
    const auto files = ListedFontFiles(*text);
    if (!files) {
        Log::Warning("The font asset '" + assetName + "' has no list of \"files\".");
        return nullptr;
    }
    for (const std::string& candidate : *files) {
        if (auto file = Usable(candidate))
            return file;
    }
    return nullptr;
}

std::unique_ptr<FontLibrary::FontFile> FontLibrary::Usable(const std::string& candidate) const {
    // Without a started text renderer no file is usable, so each font ends as not found and
    // nothing is drawn.
    if (!ttfReady_ || !IsFontFileName(candidate))
        return nullptr;
    auto file = std::make_unique<FontFile>();
    if (std::filesystem::path(candidate).is_absolute()) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(candidate, error))
            return nullptr;
        file->path = candidate;
    } else {
        // The content root's reader refuses names that leave the root.
        auto bytes = Paths::ReadBuiltinAsset(candidate);
        if (!bytes)
            return nullptr;
        file->bytes = std::move(*bytes);
    }
    // A trial opening lets a damaged file be passed over here, so that FindFile can go on to the
    // next candidate.
    TTF_Font* probe = file->Open(12);
    if (probe == nullptr)
        return nullptr;
    TTF_CloseFont(probe);
    return file;
}

FontLibrary::Face* FontLibrary::FaceFor(std::string_view fontName, int pixelSize) {
    const std::string assetName = FontAssetName(fontName);
    // The clamped size goes into the key, so requests for 600 and 900 share the face of size 512,
    // and 0 or less shares that of size 1.
    const int size = std::clamp(pixelSize, 1, kLargestPixelSize);
    auto key = std::make_pair(assetName, size);
    if (const auto it = faces_.find(key); it != faces_.end())
        return it->second.get();
    const FontFile* file = FileFor(assetName);
    auto face = std::make_unique<Face>();
    face->font = file != nullptr ? file->Open(size) : nullptr;
    // A face that did not open is kept as null, so callers need to test just the pointer and the
    // opening is not tried again.
    if (face->font == nullptr)
        face.reset();
    return faces_.emplace(std::move(key), std::move(face)).first->second.get();
}

bool FontLibrary::ProvidesGlyph(std::string_view fontName, char32_t codePoint) {
    // Whether a glyph exists does not depend on the size; any fixed one serves and keeps a single
    // face for these queries.
    const Face* face = FaceFor(fontName, 16);
    return face != nullptr &&
           TTF_GlyphIsProvided32(face->font, static_cast<Uint32>(codePoint)) != 0;
}

std::optional<RasterizedText> FontLibrary::Render(std::string_view fontName, int pixelSize,
                                                  std::string_view text, int wrapWidth,
                                                  TextAlignment alignment) {
    if (text.empty())
        return std::nullopt;
    const Face* face = FaceFor(fontName, pixelSize);
    if (face == nullptr)
        return std::nullopt;
    // Labels keep their text valid UTF-8; SDL_ttf wants it ending in a zero.
    const std::string line(text);
    // The alignment is a setting of the font, and labels with the same font and size share it, so
    // it has to be set before each drawing.
    TTF_SetFontWrappedAlign(face->font, WrappedAlignOf(alignment));
    // A wrapped surface is as wide as the wrap width, so text that fits is
    // not wrapped: its surface then hugs it and alignment can place it.
    const int wrap = WidestLine(*face->font, line) > wrapWidth ? wrapWidth : 0;
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(
        face->font, line.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap));
    if (surface == nullptr)
        return std::nullopt;
    RasterizedText result = CopyPixels(*surface);
    SDL_FreeSurface(surface);
    // This also catches a failed pixel conversion, which CopyPixels reports as empty text.
    if (result.rgba.empty())
        return std::nullopt;
    return result;
}

}  // namespace Engine
