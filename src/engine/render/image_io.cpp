#include "engine/render/image_io.h"

#include <SDL_image.h>

#include <cstring>

namespace engine {

SDL_Color Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return SDL_Color{0, 0, 0, 0};
    const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    return SDL_Color{p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, SDL_Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

Image Image::Filled(int width, int height, SDL_Color fill) {
    Image img;
    if (width <= 0 || height <= 0) return img;
    img.width = width;
    img.height = height;
    img.pixels.resize(size_t(width) * height * 4);
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
        img.pixels[i] = fill.r;
        img.pixels[i + 1] = fill.g;
        img.pixels[i + 2] = fill.b;
        img.pixels[i + 3] = fill.a;
    }
    return img;
}

std::optional<Image> LoadImageFile(const std::string& path, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        if (error) *error = "cannot load image '" + path + "': " + IMG_GetError();
        return std::nullopt;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = "cannot convert image '" + path + "' to RGBA: " + SDL_GetError();
        return std::nullopt;
    }
    Image img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.pixels.resize(size_t(img.width) * img.height * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < img.height; ++y) {
        std::memcpy(&img.pixels[size_t(y) * img.width * 4],
                    static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, size_t(img.width) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    if (img.Empty()) {
        if (error) *error = "image '" + path + "' has no pixels";
        return std::nullopt;
    }
    return img;
}

bool SaveImagePng(const Image& image, const std::string& path, std::string* error) {
    if (image.Empty() || image.pixels.size() != size_t(image.width) * image.height * 4) {
        if (error)
            *error = "cannot save '" + path + "': the image is empty or its pixel buffer has the wrong size";
        return false;
    }
    // IMG_SavePNG only reads the surface, so wrapping our buffer avoids a copy.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        if (error) *error = "cannot save '" + path + "': " + SDL_GetError();
        return false;
    }
    const int rc = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        if (error) *error = "cannot write PNG '" + path + "': " + IMG_GetError();
        return false;
    }
    return true;
}

} // namespace engine
