#include "engine/render/image_io.h"

#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <utility>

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

namespace {

// Takes ownership of `loaded`; `what` names the picture in messages ("image 'x.png'").
std::optional<Image> ToImage(SDL_Surface* loaded, const std::string& what, std::string* error) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = "cannot convert " + what + " to RGBA: " + SDL_GetError();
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
        if (error) *error = what + " has no pixels";
        return std::nullopt;
    }
    return img;
}

enum class Encoding { Unknown, Png, Jpeg };

Encoding Sniff(std::span<const uint8_t> b) {
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() >= 8 && std::memcmp(b.data(), kPng, 8) == 0) return Encoding::Png;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Encoding::Jpeg;
    return Encoding::Unknown;
}

uint32_t BigEndian(std::span<const uint8_t> b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k)
        v = (v << 8) | b[at + k];
    return v;
}

// The size the header claims, when it can be read without decoding; {0, 0} when it cannot (the
// decoder then gives its own error).
std::pair<int64_t, int64_t> ClaimedSize(std::span<const uint8_t> b, Encoding e) {
    if (e == Encoding::Png) {
        if (b.size() >= 24 && std::memcmp(b.data() + 12, "IHDR", 4) == 0)
            return {BigEndian(b, 16, 4), BigEndian(b, 20, 4)};
        return {0, 0};
    }
    // JPEG: walk the marker segments up to the first start-of-frame.
    size_t p = 2;
    while (p + 4 <= b.size()) {
        if (b[p] != 0xFF) return {0, 0};
        const uint8_t marker = b[p + 1];
        if (marker == 0xFF) { // fill byte
            ++p;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length field
            p += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return {0, 0}; // scan data before any frame header
        const size_t length = BigEndian(b, p + 2, 2);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (p + 9 > b.size()) return {0, 0};
            return {BigEndian(b, p + 7, 2), BigEndian(b, p + 5, 2)};
        }
        if (length < 2) return {0, 0};
        p += 2 + length;
    }
    return {0, 0};
}

} // namespace

std::optional<Image> LoadImageFile(const std::string& path, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        if (error) *error = "cannot load image '" + path + "': " + IMG_GetError();
        return std::nullopt;
    }
    return ToImage(loaded, "image '" + path + "'", error);
}

std::optional<Image> DecodeImage(std::span<const uint8_t> bytes, std::string_view label, std::string* error) {
    const std::string what = "image '" + std::string(label) + "'";
    auto fail = [&](const std::string& why) -> std::optional<Image> {
        if (error) *error = "cannot decode " + what + ": " + why;
        return std::nullopt;
    };
    if (bytes.empty()) return fail("no bytes");
    const Encoding encoding = Sniff(bytes);
    if (encoding == Encoding::Unknown)
        return fail("not a PNG or JPEG (" + std::to_string(bytes.size()) + " bytes)");
    const auto [w, h] = ClaimedSize(bytes, encoding);
    if (w > kMaxDecodedSide || h > kMaxDecodedSide || w * h > kMaxDecodedPixels) {
        return fail("it claims " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than the " +
                    std::to_string(kMaxDecodedPixels) + " (at most " + std::to_string(kMaxDecodedSide) +
                    " a side) a downloaded picture may have");
    }
    if (bytes.size() > size_t(INT32_MAX)) return fail("more than 2 GiB of bytes");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return fail(SDL_GetError());
    SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, encoding == Encoding::Png ? "PNG" : "JPG");
    if (!loaded) return fail(IMG_GetError());
    return ToImage(loaded, what, error);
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
