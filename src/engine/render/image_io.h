#pragma once
// CPU-side pictures: PNG files in and out, and what the renderer reads back.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// Tightly packed RGBA8 pixels, rows top to bottom, straight (not premultiplied) alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; ///< width * height * 4 bytes

    bool Empty() const { return width <= 0 || height <= 0; }
    /// Pixel at (x, y), y down. Out of range gives transparent black.
    SDL_Color At(int x, int y) const;
    /// Sets one pixel; out of range is ignored.
    void Set(int x, int y, SDL_Color c);
    /// A width x height image filled with `fill`.
    static Image Filled(int width, int height, SDL_Color fill);
};

/// Decodes a PNG (or any format SDL_image reads) to RGBA8. On failure returns nothing and puts
/// a message naming the file into `error` when given.
std::optional<Image> LoadImageFile(const std::string& path, std::string* error = nullptr);

/// Writes `image` as a PNG. Returns false (and fills `error`) when the image is empty or the
/// file cannot be written.
bool SaveImagePng(const Image& image, const std::string& path, std::string* error = nullptr);

} // namespace engine
