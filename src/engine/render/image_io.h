#pragma once
// CPU-side pictures: PNG files in and out, and what the renderer reads back.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

/// Largest picture DecodeImage accepts: bytes from outside must not make the game allocate without
/// bound (a small PNG can claim a huge size). Each side and the pixel count are checked from the
/// header before anything is decoded.
constexpr int kMaxDecodedSide = 8192;
constexpr int64_t kMaxDecodedPixels = int64_t(4096) * 4096;

/// Decodes a PNG or JPEG held in memory (a download, a file read earlier) to RGBA8. Other formats are
/// refused: bytes from outside only reach the two decoders the game needs. On failure returns nothing
/// and puts a message naming `label` (the caller's word for where the bytes came from) into `error`;
/// `bytes` is only read.
std::optional<Image> DecodeImage(std::span<const uint8_t> bytes, std::string_view label,
                                 std::string* error = nullptr);

/// Writes `image` as a PNG. Returns false (and fills `error`) when the image is empty or the
/// file cannot be written.
bool SaveImagePng(const Image& image, const std::string& path, std::string* error = nullptr);

} // namespace engine
