#include "engine/render/Screenshot.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_image.h>

namespace Engine {

bool SavePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width,
             int height) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Log::Error("Can not write the screenshot '" + path + "': no picture to write.");
        return false;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height,
                                           32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        Log::Error("Can not write the screenshot '" + path + "': " + SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!ok) {
        Log::Error("Can not write the screenshot '" + path + "': " + IMG_GetError());
        return false;
    }
    Log::Info("Screenshot written to '" + path + "'.");
    return true;
}

}  // namespace Engine
