#pragma once
// CPU-side pictures: PNG and JPEG in, PNG out, and what the renderer reads back. Picture bytes come
// from downloads, so their structure is checked here before any decoder sees them.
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

/// Reads a PNG or JPEG file and decodes it like DecodeImage (same checks: files under the user's
/// folder hold downloaded bytes). On failure returns nothing and puts a message naming the file into
/// `error` when given.
std::optional<Image> LoadImageFile(const std::string& path, std::string* error = nullptr);

/// Largest picture DecodeImage accepts: bytes from outside must not make the game allocate without
/// bound (a small PNG can claim a huge size). Each side and the pixel count are checked from the
/// header before anything is decoded.
constexpr int kMaxDecodedSide = 8192;
constexpr int64_t kMaxDecodedPixels = int64_t(4096) * 4096;
/// Most scans a JPEG may have: each scan of a progressive picture costs a pass over the whole frame,
/// so thousands of tiny scans would hold the main thread for minutes. Real encoders write about ten.
constexpr int kMaxJpegScans = 100;
/// Largest picture file LoadImageFile reads (bytes); far above any picture within the pixel cap.
constexpr int64_t kMaxImageFileBytes = int64_t(64) << 20;

enum class ImageFormat : uint8_t { Unknown, Png, Jpeg };

/// What the structure of encoded picture bytes says, read without decoding anything.
struct EncodedImageInfo {
    ImageFormat format = ImageFormat::Unknown;
    int64_t width = 0; ///< as the header claims, when it could be read
    int64_t height = 0;
    std::string problem; ///< why the bytes must not reach a decoder; empty when they may
};

/// Checks that `bytes` are a well-formed PNG (signature, IHDR first with sane fields, every chunk
/// inside the buffer, IEND) or JPEG (markers walked as the decoder will, one supported frame header,
/// at most kMaxJpegScans scans) within the size caps. Never decodes; linear in the size; safe on any
/// bytes (a fuzz entry).
EncodedImageInfo InspectEncodedImage(std::span<const uint8_t> bytes);

/// Decodes a PNG or JPEG held in memory (a download, a file read earlier) to RGBA8. The bytes must
/// pass InspectEncodedImage and then go to the PNG or JPEG decoder chosen by that check, never to one
/// that guesses the format. On failure returns nothing and puts a message naming `label` (the caller's
/// word for where the bytes came from) into `error`; `bytes` is only read. Safe on any bytes (a fuzz
/// entry).
std::optional<Image> DecodeImage(std::span<const uint8_t> bytes, std::string_view label,
                                 std::string* error = nullptr);

/// Frees what the decoders keep for the calling thread (their error text). Call it last on a thread of
/// our own that decoded pictures; threads the platform made clean up after themselves.
void ReleaseDecoderThreadState();

/// Writes `image` as a PNG. Returns false (and fills `error`) when the image is empty or the
/// file cannot be written.
bool SaveImagePng(const Image& image, const std::string& path, std::string* error = nullptr);

} // namespace engine
