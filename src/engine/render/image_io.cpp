/*
 * Turns PNG and JPEG bytes into RGBA pixels, and pixels back into PNG files. LoadImageFile and
 * DecodeImage both end in DecodeChecked, which runs InspectEncodedImage first, hands the bytes to
 * the SDL_image loader for the format found, compares the decoded size with the header's, and lets
 * ToImage copy the surface into an Image. The inspection walks PNG chunks or JPEG markers without
 * decoding; an empty EncodedImageInfo::problem means they passed. Loading and saving report
 * failure by an empty optional or false, and write a message only if given an error pointer.
 */
#include "engine/render/image_io.h"

#include <SDL_image.h>
#include <SDL_thread.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

namespace engine {

SDL_Color Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return SDL_Color{0, 0, 0, 0};
    // The size_t cast comes before the multiplication so that a large picture cannot overflow int.
    // In a picture 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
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
    // The conversion makes a new surface, so the loaded one is freed whether or not it worked.
    // RGBA32 puts the bytes in memory as r, g, b, a on any endianness, the order Image uses.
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
        // Copied row by row because the surface's pitch may be larger than width * 4, while Image
        // has no padding.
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

// Highest byte first: 01 2C gives 1 * 256 + 44 = 300. There is no bounds check, so the caller must
// know that at + bytes stays inside the buffer; more than 4 bytes would not fit the result.
uint32_t BigEndian(std::span<const uint8_t> b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k)
        v = (v << 8) | b[at + k];
    return v;
}

std::string Hex(unsigned v) {
    static const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[(v >> 4) & 15] + digits[v & 15];
}

// ---- PNG ------------------------------------------------------------------------------------------

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Largest chunk or side a PNG may state (the format keeps the top bit clear).
constexpr uint32_t kPngMaxLength = 0x7FFFFFFFu;

// Needs four readable bytes at `at`; InspectPng makes sure of eight before it asks. As only
// letters pass, the type can be quoted in messages.
bool IsChunkType(std::span<const uint8_t> b, size_t at) {
    for (size_t k = 0; k < 4; ++k) {
        const uint8_t c = b[at + k];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

// The permitted depths depend on the colour type: 4 bits pass for grey and palette but not for
// RGB, and 16 bits pass for all but palette.
bool IsValidPngDepth(uint8_t colourType, uint8_t depth) {
    switch (colourType) {
    case 0: // grey
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: // palette
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: // RGB
    case 4: // grey + alpha
    case 6: // RGBA
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// Walks every chunk: a length that runs past the buffer is what made the decoder read for ever.
void InspectPng(std::span<const uint8_t> b, EncodedImageInfo& info) {
    auto refuse = [&](std::string why) { info.problem = "broken PNG: " + std::move(why); };
    // 33 bytes hold the signature (8), the chunk's length, type and CRC (12) and the IHDR data
    // (13). Once they are known to exist, the fixed offsets up to 28 can be read without further
    // checks.
    if (b.size() < 8 + 12 + 13 || BigEndian(b, 8, 4) != 13 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
        return refuse("it does not start with a 13-byte IHDR chunk");
    info.width = BigEndian(b, 16, 4);
    info.height = BigEndian(b, 20, 4);
    const uint8_t depth = b[24], colourType = b[25], compression = b[26], filter = b[27], interlace = b[28];
    if (info.width == 0 || info.height == 0 || info.width > kPngMaxLength || info.height > kPngMaxLength)
        return refuse("IHDR gives an impossible size " + std::to_string(info.width) + "x" +
                      std::to_string(info.height));
    if (!IsValidPngDepth(colourType, depth) || compression != 0 || filter != 0 || interlace > 1)
        return refuse("IHDR has an unknown colour type, bit depth, compression, filter or interlace");

    bool sawData = false;
    // p is the start of a chunk and never passes the end of the buffer, so b.size() - p cannot
    // wrap.
    for (size_t p = 8;;) {
        if (b.size() - p < 8)
            return refuse("it ends at byte " + std::to_string(p) + " without an IEND chunk");
        const uint32_t length = BigEndian(b, p, 4);
        if (!IsChunkType(b, p + 4))
            return refuse("the chunk at byte " + std::to_string(p) + " has no valid type");
        const std::string type(reinterpret_cast<const char*>(b.data()) + p + 4, 4);
        const size_t room = b.size() - p - 8; // for the data and the CRC
        // The limit is tested first so that adding the 4 CRC bytes cannot wrap even where size_t
        // has 32 bits. With 20 bytes of room, a length of 16 passes and 17 is refused.
        if (length > kPngMaxLength || size_t(length) + 4 > room)
            return refuse("chunk '" + type + "' at byte " + std::to_string(p) + " claims " +
                          std::to_string(length) + " bytes, but only " + std::to_string(room) +
                          " follow its header");
        if (p > 8 && type == "IHDR") return refuse("a second IHDR chunk at byte " + std::to_string(p));
        if (type == "IDAT") sawData = true;
        if (type == "IEND") {
            if (!sawData) return refuse("no IDAT chunk before IEND");
            return;
        }
        // Length, type and CRC take 12 bytes besides the data: IHDR at 8 is followed by a chunk at
        // 8 + 12 + 13 = 33.
        p += 12 + size_t(length);
    }
}

// ---- JPEG -----------------------------------------------------------------------------------------

// Marker codes (the byte after 0xFF) that the walk treats apart.
constexpr uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kTem = 0x01;

bool IsRestart(uint8_t m) {
    return m >= 0xD0 && m <= 0xD7;
}
// Frame kinds the JPEG decoder reads: baseline, extended, progressive and their arithmetic forms.
bool IsDecodableFrame(uint8_t m) {
    return m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC9 || m == 0xCA;
}
// The rest of the 0xC0 to 0xCF range: 0xC3, 0xC5 to 0xC8, 0xCB and 0xCD to 0xCF. 0xC4 and 0xCC are
// left out because they are tables, not frames.
bool IsOtherFrame(uint8_t m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xCC && !IsDecodableFrame(m);
}
// Segments with a length that the decoder reads or skips: DHT, DAC, DQT, DNL, DRI, APPn, COM.
bool IsSkippableSegment(uint8_t m) {
    return m == 0xC4 || m == 0xCC || m == 0xDB || m == 0xDC || m == 0xDD || (m >= 0xE0 && m <= 0xEF) ||
           m == 0xFE;
}

// Walks the markers the way the decoder finds them: bytes before a 0xFF are skipped, 0xFF fill bytes
// are skipped, 0xFF00 is not a marker, and entropy-coded data after a scan header runs to the next
// 0xFF that is neither stuffed (0xFF00) nor a restart. So the frame header found here is the one the
// decoder will use, whatever bytes are hidden around it.
void InspectJpeg(std::span<const uint8_t> b, EncodedImageInfo& info) {
    auto refuse = [&](std::string why) { info.problem = "broken JPEG: " + std::move(why); };
    const size_t n = b.size();
    bool sawFrame = false;
    int scans = 0;
    // InspectEncodedImage has already matched the start marker in the first two bytes, so any
    // start marker met from here on is a second one.
    size_t p = 2;
    while (true) {
        while (p < n && b[p] != 0xFF)
            ++p;
        while (p < n && b[p] == 0xFF)
            ++p;
        if (p >= n) break; // cut short: the decoder fills in what is missing
        const uint8_t m = b[p++];
        const size_t at = p - 2;
        // These have no length field, so the search for the next 0xFF goes on right behind them.
        if (m == 0x00 || m == kTem || IsRestart(m)) continue;
        if (m == kEoi) break;
        if (m == kSoi) return refuse("a second start marker at byte " + std::to_string(at));
        if (IsOtherFrame(m)) return refuse("frame type " + Hex(m) + " is not one the decoder reads");
        if (!IsDecodableFrame(m) && m != kSos && !IsSkippableSegment(m))
            return refuse("unknown marker " + Hex(m) + " at byte " + std::to_string(at));
        if (n - p < 2) return refuse("the segment at byte " + std::to_string(at) + " is cut off");
        // The length counts its own two bytes but not the marker, so 2 is the smallest possible
        // value and p + length is the end of the segment.
        const size_t length = BigEndian(b, p, 2);
        if (length < 2 || length > n - p)
            return refuse("the segment " + Hex(m) + " at byte " + std::to_string(at) + " claims " +
                          std::to_string(length) + " bytes, but only " + std::to_string(n - p) + " follow");
        if (IsDecodableFrame(m)) {
            if (sawFrame) return refuse("a second frame header at byte " + std::to_string(at));
            // Length (2), precision (1), height (2), width (2) and component count (1) make eight
            // bytes, so this test must come before b[p + 7] is read.
            if (length < 8) return refuse("the frame header at byte " + std::to_string(at) + " is too short");
            sawFrame = true;
            info.height = BigEndian(b, p + 3, 2);
            info.width = BigEndian(b, p + 5, 2);
            const size_t components = b[p + 7];
            // Each component adds 3 bytes: a picture with three of them must state a length of 8 +
            // 9 = 17, a grey one 11.
            if (info.width == 0 || info.height == 0 || components == 0 || components > 4 ||
                length != 8 + 3 * components)
                return refuse("the frame header gives " + std::to_string(info.width) + "x" +
                              std::to_string(info.height) + " with " + std::to_string(components) +
                              " components");
        }
        p += length;
        // Other segments are followed directly by the next marker. Behind a scan header comes data
        // that states no length, so its end has to be searched for.
        if (m != kSos) continue;
        if (!sawFrame) return refuse("a scan at byte " + std::to_string(at) + " before any frame header");
        if (++scans > kMaxJpegScans) return refuse("more than " + std::to_string(kMaxJpegScans) + " scans");
        // Entropy-coded data up to the next real marker.
        while (p + 1 < n && !(b[p] == 0xFF && b[p + 1] != 0x00 && b[p + 1] != 0xFF && !IsRestart(b[p + 1])))
            ++p;
    }
    // Reached at an end marker or when the bytes run out. A file cut short still passes if its
    // frame header was read.
    if (!sawFrame) refuse("no frame header");
}

} // namespace

EncodedImageInfo InspectEncodedImage(std::span<const uint8_t> bytes) {
    EncodedImageInfo info;
    if (bytes.empty()) {
        info.problem = "no bytes";
        return info;
    }
    // The leading bytes alone decide the format; a file's extension plays no part. The size tests
    // come first so that short input is not read past its end.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) {
        info.format = ImageFormat::Png;
        InspectPng(bytes, info);
    } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == kSoi && bytes[2] == 0xFF) {
        info.format = ImageFormat::Jpeg;
        InspectJpeg(bytes, info);
    } else {
        info.problem = "not a PNG or JPEG (" + std::to_string(bytes.size()) + " bytes)";
        return info;
    }
    if (!info.problem.empty()) return info;
    // SDL_RWFromConstMem takes the size as an int, and DecodeChecked relies on this limit for its
    // cast. Sides and area are then capped separately: 8192 x 2048 is exactly 16777216 pixels and
    // passes, while 8192 x 4096 has permitted sides but too many pixels.
    if (bytes.size() > size_t(INT32_MAX)) {
        info.problem = "more than 2 GiB of bytes";
    } else if (info.width > kMaxDecodedSide || info.height > kMaxDecodedSide ||
               info.width * info.height > kMaxDecodedPixels) {
        info.problem = "it claims " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                       " pixels, more than the " + std::to_string(kMaxDecodedPixels) + " (at most " +
                       std::to_string(kMaxDecodedSide) + " a side) a downloaded picture may have";
    }
    return info;
}

namespace {
// `what` names the picture in messages ("image 'x.png'"); `verb` says what failed ("decode", "load").
std::optional<Image> DecodeChecked(std::span<const uint8_t> bytes, const std::string& what, const char* verb,
                                   std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Image> {
        if (error) *error = std::string("cannot ") + verb + " " + what + ": " + why;
        return std::nullopt;
    };
    const EncodedImageInfo info = InspectEncodedImage(bytes);
    if (!info.problem.empty()) return fail(info.problem);
    // The stream only points into `bytes`, so they must outlive the load. The loaders leave it
    // open, and it is closed below before their result is looked at.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return fail(SDL_GetError());
    // The format-specific loaders: the generic one would guess again and could pick another decoder.
    SDL_Surface* loaded = info.format == ImageFormat::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!loaded) return fail(IMG_GetError());
    // The caps were applied to the header's size, so a surface of another size would have got
    // round them. ToImage has not taken the surface over yet, so this path frees it.
    if (loaded->w != info.width || loaded->h != info.height) {
        SDL_FreeSurface(loaded);
        return fail("the decoder read a size other than the header's");
    }
    return ToImage(loaded, what, error);
}
} // namespace

std::optional<Image> LoadImageFile(const std::string& path, std::string* error) {
    const std::string what = "image '" + path + "'";
    auto fail = [&](const std::string& why) -> std::optional<Image> {
        if (error) *error = "cannot load " + what + ": " + why;
        return std::nullopt;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open the file");
    in.seekg(0, std::ios::end);
    // The position at the end is the size, or -1 on failure. It is held against the cap before the
    // vector is allocated.
    const std::streamoff size = in.tellg();
    if (size < 0) return fail("cannot read the file");
    if (size > kMaxImageFileBytes)
        return fail("the file has " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(kMaxImageFileBytes) + " a picture may have");
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips the read and is then turned down by InspectEncodedImage as having no
    // bytes.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        return fail("cannot read the file");
    return DecodeChecked(bytes, what, "load", error);
}

std::optional<Image> DecodeImage(std::span<const uint8_t> bytes, std::string_view label, std::string* error) {
    return DecodeChecked(bytes, "image '" + std::string(label) + "'", "decode", error);
}

bool SaveImagePng(const Image& image, const std::string& path, std::string* error) {
    // The surface reads width * 4 bytes a row straight from the vector, so a buffer shorter than
    // the stated size would be read past its end. The fields are public and can be changed
    // independently of each other.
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
    // Frees only the surface; the pixels still belong to `image`, since the surface was made
    // around existing memory.
    SDL_FreeSurface(surface);
    if (rc != 0) {
        if (error) *error = "cannot write PNG '" + path + "': " + IMG_GetError();
        return false;
    }
    return true;
}

// SDL_TLSCleanup clears all SDL thread-local slots of the calling thread, not just the error text,
// and it cannot be called on another thread's behalf.
void ReleaseDecoderThreadState() {
    // A decoder's error (a broken picture from outside) is kept per thread; a plain std::thread never
    // hands that memory back by itself.
    SDL_TLSCleanup();
}

} // namespace engine
