/*
 * Turns RGBA rows into PNG files and PNG bytes into RGBA rows through libpng's simplified
 * interface. Writing is one call after a size check; reading takes two, the first for the
 * dimensions and the second to fill a buffer sized from them.
 */
#include "engine/render/Screenshot.h"

#include "engine/core/Log.h"

#include <png.h>

namespace Engine {
namespace {

// libpng's simplified interface keeps its state here; freed on every path.
class PngImage {
public:
    PngImage() {
        // libpng checks the version and needs a null opaque pointer before the first call.
        image_.version = PNG_IMAGE_VERSION;
        image_.opaque = nullptr;
    }
    ~PngImage() { png_image_free(&image_); }
    // A copy would free the same libpng state twice.
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    png_image& Get() { return image_; }
    std::string Message() const { return image_.message; }

private:
    png_image image_{};
};

}  // namespace

bool SavePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width,
             int height) {
    // Multiplied as size_t, after the sign checks, so that large sizes do not overflow int: 640 by
    // 480 needs 1,228,800 bytes. Extra bytes are ignored.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Log::Error("Can not write the screenshot '" + path + "': no picture to write.");
        return false;
    }
    PngImage image;
    image.Get().width = static_cast<png_uint_32>(width);
    image.Get().height = static_cast<png_uint_32>(height);
    image.Get().format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image.Get(), path.c_str(), 0, rgba.data(), 0, nullptr) == 0) {
        Log::Error("Can not write the screenshot '" + path + "': " + image.Message());
        return false;
    }
    Log::Info("Screenshot written to '" + path + "'.");
    return true;
}

std::optional<RgbaImage> DecodePng(std::string_view bytes, std::string& error) {
    PngImage image;
    if (png_image_begin_read_from_memory(&image.Get(), bytes.data(), bytes.size()) == 0) {
        error = image.Message();
        return std::nullopt;
    }
    // Must come between the two read calls: it asks for conversion to RGBA, and PNG_IMAGE_SIZE
    // below depends on it.
    image.Get().format = PNG_FORMAT_RGBA;
    RgbaImage result;
    result.width = static_cast<int>(image.Get().width);
    result.height = static_cast<int>(image.Get().height);
    result.pixels.resize(PNG_IMAGE_SIZE(image.Get()));
    if (png_image_finish_read(&image.Get(), nullptr, result.pixels.data(), 0, nullptr) == 0) {
        error = image.Message();
        return std::nullopt;
    }
    return result;
}

}  // namespace Engine
