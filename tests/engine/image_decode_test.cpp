/*
 * Checks that PNG and JPEG bytes become the right pixels and that bad bytes are refused with a
 * clear reason. Input passes a structure check, InspectEncodedImage, which reads sizes and segment
 * lengths without decoding, and only then goes to a decoder. The tests follow the same bytes
 * through DecodeImage, LoadImageFile, Texture2D, Sprite and the device Texture, because each has
 * its own result on failure: an error text, a placeholder or the old picture kept. Warnings are
 * counted through the global LogCapture, so it has to be cleared before each load that is counted.
 */
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/render/gfx.h"
#include "engine/render/image_io.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "support/scratch_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode so no byte is translated. A file that cannot be opened gives an empty
// vector and no error, so callers that depend on the file have to check for that.
std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// Every pixel different, alpha included, so a flipped row, a swapped channel or premultiplied alpha shows.
Image Pattern(int w, int h) {
    // The factors fit small pictures only: x up to 6 and y up to 5 keep every channel below 256,
    // and larger ones would wrap. In the 5x4 picture the last pixel (4, 3) is 160, 150, 175 with
    // alpha 150.
    Image img = Image::Filled(w, h, SDL_Color{0, 0, 0, 0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.Set(x, y,
                    SDL_Color{uint8_t(x * 40), uint8_t(y * 50), uint8_t(255 - x * 20), uint8_t(60 + y * 30)});
    return img;
}

// Gives each test a scratch folder, a known 5x4 picture and the same picture as PNG bytes. Echo is
// off while a test runs, since many tests cause warnings on purpose, and is turned on again
// afterwards.
class ImageDecodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogCapture::SetEcho(false);
        LogCapture::Clear();
        m_Dir = MakeScratchDir("kivo-decode");
        m_Image = Pattern(5, 4);
        // The PNG comes from the engine's own writer, so the round-trip test covers saving as well
        // as decoding.
        ASSERT_TRUE(SaveImagePng(m_Image, (m_Dir / "p.png").string()));
        m_Png = ReadBytes(m_Dir / "p.png");
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a folder that cannot be removed from throwing out of the
        // teardown.
        fs::remove_all(m_Dir, ec);
        LogCapture::SetEcho(true);
    }

    fs::path m_Dir;
    Image m_Image;
    std::vector<uint8_t> m_Png;
};

TEST_F(ImageDecodeTest, PngBytesRoundTripEveryPixel) {
    std::string error;
    auto decoded = DecodeImage(m_Png, "MoreApps/Main.png", &error);
    ASSERT_TRUE(decoded.has_value()) << error;
    EXPECT_EQ(decoded->width, 5);
    EXPECT_EQ(decoded->height, 4);
    EXPECT_EQ(decoded->pixels, m_Image.pixels);

    auto tex = Texture2D::FromEncoded("Main", m_Png);
    EXPECT_FALSE(tex->IsPlaceholder());
    EXPECT_EQ(tex->Name(), "Main");
    EXPECT_EQ(tex->GetImage().pixels, m_Image.pixels);

    auto sprite = Sprite::FromEncoded("Main", m_Png, {0.5f, 0.5f}, 100.0f);
    EXPECT_FALSE(sprite->IsPlaceholder());
    // At 100 pixels per unit, 5 pixels make 0.05 and 4 pixels make 0.04 units.
    EXPECT_FLOAT_EQ(sprite->Size().x, 0.05f);
    EXPECT_FLOAT_EQ(sprite->Size().y, 0.04f);
    EXPECT_TRUE(LogCapture::Lines().empty());
}

TEST_F(ImageDecodeTest, JpegBytesDecode) {
    // JPEG loses detail, so the picture is one flat colour, and the channels are compared with a
    // tolerance of 6 instead of exactly.
    const Image flat = Image::Filled(16, 8, SDL_Color{200, 120, 40, 255});
    // The surface borrows the pixels of flat and does not copy them, so flat has to live until the
    // surface is freed. A row is 16 * 4 = 64 bytes.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(flat.pixels.data()), flat.width, flat.height,
                                           32, flat.width * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    const std::string path = (m_Dir / "f.jpg").string();
    ASSERT_EQ(IMG_SaveJPG(s, path.c_str(), 95), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    std::string error;
    auto decoded = DecodeImage(ReadBytes(path), "f.jpg", &error);
    ASSERT_TRUE(decoded.has_value()) << error;
    ASSERT_EQ(decoded->width, 16);
    ASSERT_EQ(decoded->height, 8);
    const SDL_Color c = decoded->At(7, 3);
    EXPECT_NEAR(c.r, 200, 6);
    EXPECT_NEAR(c.g, 120, 6);
    EXPECT_NEAR(c.b, 40, 6);
    // JPEG stores no alpha, so the decoder has to fill in full opacity.
    EXPECT_EQ(c.a, 255);
}

// One way to spoil the fixture's good PNG. make receives those bytes as an argument because the
// table is built before any fixture exists. An empty reason is found in every text, so such a case
// checks only that decoding fails.
struct BrokenCase {
    const char* what;
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>& png)> make;
    const char* reason; // part of the error text
};

// Overwrites the size in the header and leaves all else alone. The signature takes 8 bytes and the
// chunk's length and type 8 more, so the width starts at byte 16 and the height at 20, highest
// byte first: 9000 becomes 00 00 23 28. The input needs at least 24 bytes and is a copy, so the
// caller's PNG stays as it was.
std::vector<uint8_t> WithClaimedSize(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
    for (int k = 0; k < 4; ++k) {
        png[16 + k] = uint8_t(w >> (24 - 8 * k));
        png[20 + k] = uint8_t(h >> (24 - 8 * k));
    }
    return png;
}

// The two size cases differ in kind: 100000x100000 is far too large as a whole, while 9000x1 is
// only 9000 pixels and shows that one long side is enough to be refused. Their checksums are not
// updated, so the claimed size has to be judged before the checksum matters.
const BrokenCase kBroken[] = {
    {"empty", [](auto&) { return std::vector<uint8_t>{}; }, "no bytes"},
    {"text", [](auto&) { return std::vector<uint8_t>{'<', 'h', 't', 'm', 'l', '>'}; }, "not a PNG or JPEG"},
    {"signature only", [](auto& png) { return std::vector<uint8_t>(png.begin(), png.begin() + 8); }, ""},
    {"cut in half", [](auto& png) { return std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2); },
     ""},
    {"a GIF is not taken",
     [](auto&) { return std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}; },
     "not a PNG or JPEG"},
    {"JPEG start only", [](auto&) { return std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0, 2}; }, ""},
    {"claims to be huge", [](auto& png) { return WithClaimedSize(png, 100000, 100000); },
     "claims 100000x100000"},
    {"claims to be wide", [](auto& png) { return WithClaimedSize(png, 9000, 1); }, "claims 9000x1"},
};

TEST_F(ImageDecodeTest, BrokenBytesReportOnceWithTheLabelAndChangeNothing) {
    for (const BrokenCase& c : kBroken) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = c.make(m_Png);
        const std::vector<uint8_t> copy = bytes;
        std::string error;
        EXPECT_FALSE(DecodeImage(bytes, "https-cache/Main.png", &error).has_value());
        EXPECT_NE(error.find("cannot decode image 'https-cache/Main.png'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;

        // Clearing here makes the next count belong to this one load, whatever the calls before it
        // logged.
        LogCapture::Clear();
        auto tex = Texture2D::FromEncoded("Main", bytes, "MoreApps/Main.png");
        EXPECT_TRUE(tex->IsPlaceholder());
        ASSERT_EQ(LogCapture::Lines().size(), 1u);
        EXPECT_EQ(LogCapture::Lines()[0].level, LogLevel::Warning);
        EXPECT_NE(LogCapture::Lines()[0].text.find("'MoreApps/Main.png'"), std::string::npos);

        LogCapture::Clear();
        // No label is passed, so the warning has to fall back on the sprite's name.
        auto sprite = Sprite::FromEncoded("Icon", bytes);
        EXPECT_TRUE(sprite->IsPlaceholder());
        EXPECT_EQ(LogCapture::Count("'Icon'"), 1) << "the name stands in for a missing label";
        EXPECT_EQ(LogCapture::Lines().size(), 1u);
        EXPECT_EQ(bytes, copy) << "the caller's bytes are only read";
    }
}

TEST_F(ImageDecodeTest, AFailedReloadKeepsThePicture) {
    auto tex = Texture2D::FromEncoded("Main", m_Png);
    // The signature and the header chunk take 8 + 25 = 33 bytes, so 40 bytes end inside the 8-byte
    // length and type of the next chunk.
    const std::vector<uint8_t> broken(m_Png.begin(), m_Png.begin() + 40);
    EXPECT_FALSE(tex->LoadImage(broken, "PushBanner.png"));
    EXPECT_EQ(LogCapture::Count("'PushBanner.png'"), 1);
    EXPECT_EQ(tex->GetImage().pixels, m_Image.pixels);
    EXPECT_FALSE(tex->IsPlaceholder());

    // A placeholder that later gets good bytes becomes the picture.
    auto later = Texture2D::Placeholder("Later");
    EXPECT_TRUE(later->LoadImage(m_Png));
    EXPECT_FALSE(later->IsPlaceholder());
    EXPECT_EQ(later->Width(), 5);
}

TEST_F(ImageDecodeTest, DeviceTexturesFromBytes) {
    // SDL has to be running before the headless device can be made.
    ASSERT_TRUE(EnsureSdlInitialised(false));
    auto device = GfxDevice::CreateHeadless(32, 32);
    ASSERT_NE(device, nullptr);
    auto good = Texture::FromEncoded(*device, "Main", m_Png);
    EXPECT_FALSE(good->IsPlaceholder());
    EXPECT_EQ(good->Width(), 5);
    EXPECT_EQ(good->Height(), 4);
    EXPECT_EQ(good->Name(), "Main");

    const std::vector<uint8_t> broken{1, 2, 3};
    LogCapture::Clear();
    // Two loads with the same label on the same device each give a placeholder, but the second one
    // stays quiet, so a picture that is asked for again and again does not fill the log.
    auto a = Texture::FromEncoded(*device, "MoreApps/Icon.png", broken);
    auto b = Texture::FromEncoded(*device, "MoreApps/Icon.png", broken);
    EXPECT_TRUE(a->IsPlaceholder());
    EXPECT_TRUE(b->IsPlaceholder());
    EXPECT_EQ(LogCapture::Count("'MoreApps/Icon.png'"), 1) << "one warning per label and device";
}

} // namespace

namespace {

// The path starts from a folder set by the build, so the fixtures are found whatever the working
// directory is.
fs::path ImageFixture(const std::string& name) {
    return fs::path(KIVO_TEST_DIR) / "data" / "images" / name;
}

// Picture bytes a hostile server sent: each is refused by the structure check, before any decoder.
struct HostileCase {
    const char* name; // test name
    const char* file; // under tests/data/images
    const char* reason;
};

// Byte 33 is where the second PNG chunk starts, after 8 signature and 25 header bytes. In the
// 41-byte file that chunk's length and type use up the last 8 bytes, so 0 follow. In the SVG cases
// 0x3C is the character '<', standing at byte 2 where the first marker after the JPEG start should
// be.
const HostileCase kHostile[] = {
    {"PngChunkPastTheEnd41Bytes", "png_truncated_ancillary_hang.png",
     "chunk 'bKGD' at byte 33 claims 256 bytes, but only 0 follow"},
    {"PngHugeAncillaryChunk", "png_hang_1.png", "chunk 'bKGD' at byte 33 claims 1610612742"},
    {"PngFuzzedChunkLength", "png_hang_fuzz_100b.png", "chunk 'bKGD' at byte 33 claims 12294"},
    {"JpegStuffedZeroHidesTheRealFrame", "jpeg_stuffed_zero_hides_30000x30000.jpg", "claims 30000x30000"},
    {"JpegPastTheCap", "jpeg_past_cap_1792x63236.jpg", "claims 1792x63236"},
    {"SvgBehindAJpegStart8000", "jpeg_prefixed_svg_8000.bin", "unknown marker 0x3C at byte 2"},
    {"SvgBehindAJpegStart30000", "jpeg_prefixed_svg_30000.bin", "unknown marker 0x3C at byte 2"},
    {"SvgFuzzBehindAJpegStart", "svg_leak_fuzz.bin", "unknown marker 0x3C at byte 2"},
};

class HostileImageTest : public ::testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override {
        LogCapture::SetEcho(false);
        LogCapture::Clear();
    }
    void TearDown() override { LogCapture::SetEcho(true); }
};

// Sends one file through the structure check, the decoder entry, the file loader and a texture
// reload. The same reason has to come out of the first three, and the reload must leave the
// texture as it was.
TEST_P(HostileImageTest, IsRefusedAtOnceWithOneWarningAndTheOldPixelsKept) {
    const HostileCase& c = GetParam();
    const std::vector<uint8_t> bytes = ReadBytes(ImageFixture(c.file));
    // Without this check a missing fixture would look like an image that was refused.
    ASSERT_FALSE(bytes.empty()) << c.file;

    const EncodedImageInfo info = InspectEncodedImage(bytes);
    EXPECT_NE(info.problem.find(c.reason), std::string::npos) << info.problem;

    std::string error;
    EXPECT_FALSE(DecodeImage(bytes, "MoreApps/Main.png", &error).has_value());
    EXPECT_NE(error.find("cannot decode image 'MoreApps/Main.png': "), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;

    // A file under the user's folder holds the same downloaded bytes.
    error.clear();
    EXPECT_FALSE(LoadImageFile(ImageFixture(c.file).string(), &error).has_value());
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;

    const Image old = Pattern(3, 2);
    std::vector<uint8_t> oldPng;
    {
        // The folder is needed only to turn the old picture into PNG bytes, so it is removed
        // before the checks that follow.
        const fs::path dir = MakeScratchDir("kivo-hostile");
        ASSERT_TRUE(SaveImagePng(old, (dir / "old.png").string()));
        oldPng = ReadBytes(dir / "old.png");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    auto tex = Texture2D::FromEncoded("Main", oldPng);
    LogCapture::Clear();
    EXPECT_FALSE(tex->LoadImage(bytes, "PushBanner.png"));
    ASSERT_EQ(LogCapture::Lines().size(), 1u);
    EXPECT_EQ(LogCapture::Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(LogCapture::Lines()[0].text.find("'PushBanner.png'"), std::string::npos);
    EXPECT_EQ(tex->GetImage().pixels, old.pixels);
}

// The case names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Downloads, HostileImageTest, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// A JPEG made by hand: start, one frame header (w x h, one component), `scans` scan headers each
// followed by one byte of entropy data, end. The structure check never decodes, so this is enough.
std::vector<uint8_t> HandMadeJpeg(uint16_t w, uint16_t h, int scans) {
    // The frame length 0x000B is 11 and counts itself: 2 length bytes, 1 for precision, 2 each for
    // height and width, 1 for the component count and 3 for the component. Height comes before
    // width, so 640x480 is written 01 E0 02 80. The frame type sits at index 3, which a case below
    // overwrites.
    std::vector<uint8_t> b = {
        0xFF,       0xD8, 0xFF, 0xC2, 0x00, 0x0B, 0x08, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8),
        uint8_t(w), 0x01, 0x01, 0x11, 0x00};
    // The scan length 8 covers its own two bytes and the six after them. The 0x5A behind it is the
    // entropy data, and not being 0xFF it cannot start a marker.
    for (int i = 0; i < scans; ++i)
        b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x5A});
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// Writes the signature and then each chunk as length, type, data and a zero checksum. The length
// counts the data alone, highest byte first, so a 13-byte header gets 00 00 00 0D and takes 25
// bytes in all. Nothing is validated, which lets the cases build files in the wrong order or with
// odd types; a type has to be four characters long to keep the layout.
std::vector<uint8_t> HandMadePng(std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (auto& [type, data] : chunks) {
        const uint32_t n = uint32_t(data.size());
        b.insert(b.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        b.insert(b.end(), type.begin(), type.end());
        b.insert(b.end(), data.begin(), data.end());
        b.insert(b.end(), {0, 0, 0, 0}); // the check leaves CRCs to the decoder
    }
    return b;
}

// A 16x16 header: bytes 0 to 3 hold the width, 4 to 7 the height, 8 the bit depth, 9 the colour
// type and 12 the interlace method. The index passed to WithIhdrByte counts from here.
const std::vector<uint8_t> kIhdr16 = {0, 0, 0, 16, 0, 0, 0, 16, 8, 6, 0, 0, 0};

struct StructureCase {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    const char* problem; // "" when the bytes may go to the decoder
    // Left at 0, the size is not compared.
    int64_t width = 0, height = 0;
};

// Changes one header byte in an otherwise complete PNG, so a refusal can come only from that byte.
// Setting byte 3 to 0 turns the width 16 into 0, and 0x80 in byte 0 turns it into 0x80000010,
// beyond the 31 bits PNG allows.
std::vector<uint8_t> WithIhdrByte(size_t at, uint8_t v) {
    std::vector<uint8_t> ihdr = kIhdr16;
    ihdr[at] = v;
    return HandMadePng({{"IHDR", ihdr}, {"IDAT", {1}}, {"IEND", {}}});
}

// Pairs of cases mark the limits: kMaxJpegScans scans pass and one more is refused. JPEG segment
// lengths include their own two bytes, so a length of 0 is impossible, and 0x4000 claims 16384
// bytes where only 4 remain, the length field and two more.
const StructureCase kStructure[] = {
    {"PngWellFormed",
     [] {
         return HandMadePng({{"IHDR", kIhdr16}, {"IDAT", {1, 2}}, {"IEND", {}}});
     },
     "", 16, 16},
    {"PngBytesAfterIendAreIgnored",
     [] {
         auto b = HandMadePng({{"IHDR", kIhdr16}, {"IDAT", {1}}, {"IEND", {}}});
         b.push_back(7);
         return b;
     },
     "", 16, 16},
    {"PngWithoutIend",
     [] {
         return HandMadePng({{"IHDR", kIhdr16}, {"IDAT", {1}}});
     },
     "without an IEND"},
    {"PngWithoutIdat",
     [] {
         return HandMadePng({{"IHDR", kIhdr16}, {"IEND", {}}});
     },
     "no IDAT"},
    {"PngIhdrNotFirst",
     [] {
         return HandMadePng({{"tEXt", {'a'}}, {"IHDR", kIhdr16}, {"IEND", {}}});
     },
     "13-byte IHDR"},
    {"PngSecondIhdr",
     [] {
         return HandMadePng({{"IHDR", kIhdr16}, {"IHDR", kIhdr16}, {"IDAT", {1}}, {"IEND", {}}});
     },
     "a second IHDR"},
    {"PngZeroWidth", [] { return WithIhdrByte(3, 0); }, "impossible size 0x16"},
    {"PngSideWithTopBitSet", [] { return WithIhdrByte(0, 0x80); }, "impossible size"},
    {"PngBadBitDepth", [] { return WithIhdrByte(8, 3); }, "unknown colour type"},
    {"PngUnknownColourType", [] { return WithIhdrByte(9, 5); }, "unknown colour type"},
    {"PngUnknownInterlace", [] { return WithIhdrByte(12, 2); }, "unknown colour type"},
    {"PngChunkTypeNotLetters",
     [] {
         return HandMadePng({{"IHDR", kIhdr16}, {"ID\x01T", {1}}, {"IEND", {}}});
     },
     "no valid type"},
    {"JpegProgressive", [] { return HandMadeJpeg(640, 480, 3); }, "", 640, 480},
    {"JpegAsManyScansAsAllowed", [] { return HandMadeJpeg(8, 8, kMaxJpegScans); }, "", 8, 8},
    {"JpegTooManyScans", [] { return HandMadeJpeg(8, 8, kMaxJpegScans + 1); }, "more than 100 scans"},
    {"JpegFillBytesBeforeMarkers",
     [] {
         auto b = HandMadeJpeg(300, 200, 1);
         // Position 2 is right after the start marker. Any number of 0xFF bytes may stand before a
         // marker, so the frame behind them must still be found.
         b.insert(b.begin() + 2, {0xFF, 0xFF, 0xFF});
         return b;
     },
     "", 300, 200},
    {"JpegStuffedZeroBeforeTheFrameIsNotAMarker",
     [] {
         // Read as a marker 0x00 with a length, these bytes would skip the frame header below.
         auto b = HandMadeJpeg(9000, 9000, 1);
         // The numbers are chosen to fit: a length of 0x000F is 15, which is 2 bytes for itself
         // plus the 13 bytes of the whole frame header. A reader fooled by it would land exactly
         // on the scan and miss the 9000x9000 size.
         b.insert(b.begin() + 2, {0xFF, 0x00, 0x00, 0x0F});
         return b;
     },
     "claims 9000x9000", 9000, 9000},
    {"JpegStuffedBytesInsideScanData",
     [] {
         auto b = HandMadeJpeg(64, 32, 1);
         // 0xFF00 and a restart marker inside the entropy data, then a fake frame that is only data.
         b.insert(b.end() - 2, {0xFF, 0x00, 0xFF, 0xD3, 0x12, 0xFF, 0x00, 0xC0});
         return b;
     },
     "", 64, 32},
    {"JpegSecondFrame",
     [] {
         auto b = HandMadeJpeg(8, 8, 0);
         auto again = HandMadeJpeg(9000, 9000, 0);
         // Dropping the start and end markers leaves only the second frame header, which goes in
         // before the first picture's end. A small first size must not hide a large second one.
         b.insert(b.end() - 2, again.begin() + 2, again.end() - 2);
         return b;
     },
     "a second frame header"},
    {"JpegScanBeforeFrame",
     [] { return std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 0x3F, 0, 0xFF, 0xD9}; },
     "before any frame header"},
    {"JpegLosslessFrame",
     [] {
         auto b = HandMadeJpeg(8, 8, 1);
         // Turns the progressive frame type 0xC2 into the lossless 0xC3 and keeps the rest well
         // formed, so the type alone is the reason.
         b[3] = 0xC3;
         return b;
     },
     "frame type 0xC3"},
    {"JpegSegmentPastTheEnd", [] { return std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE1, 0x40, 0x00, 1, 2}; },
     "claims 16384 bytes, but only 4 follow"},
    {"JpegZeroLengthSegment",
     [] { return std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x00, 0xFF, 0xD9}; }, "claims 0 bytes"},
    {"JpegZeroHeight", [] { return HandMadeJpeg(8, 0, 1); }, "gives 8x0"},
    {"JpegWithoutFrame",
     [] {
         return std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9};
     },
     "no frame header"},
    {"JpegSecondStart", [] { return std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD8, 0xFF, 0xD9}; },
     "a second start marker"},
};

class ImageStructureTest : public ::testing::TestWithParam<StructureCase> {};

TEST_P(ImageStructureTest, IsReadAsTheDecoderWouldReadIt) {
    const StructureCase& c = GetParam();
    const EncodedImageInfo info = InspectEncodedImage(c.make());
    // The empty text needs an exact comparison, because a search for it would succeed in any
    // problem text.
    if (std::string(c.problem).empty()) {
        EXPECT_EQ(info.problem, "");
    } else {
        EXPECT_NE(info.problem.find(c.problem), std::string::npos) << info.problem;
    }
    // A size may be expected along with a problem: the 9000x9000 case is refused and still has to
    // report what it read.
    if (c.width) {
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, ImageStructureTest, ::testing::ValuesIn(kStructure),
                         [](const auto& info) { return std::string(info.param.name); });

// Real encoder output with the oddities a decoder accepts still decodes.
TEST_F(ImageDecodeTest, JpegWithFillBytesAndAnExifSegmentDecodes) {
    const Image flat = Image::Filled(24, 16, SDL_Color{30, 90, 210, 255});
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(flat.pixels.data()), flat.width, flat.height,
                                           32, flat.width * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    const std::string path = (m_Dir / "f.jpg").string();
    ASSERT_EQ(IMG_SaveJPG(s, path.c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    std::vector<uint8_t> jpeg = ReadBytes(path);
    // An APP1 segment holding a frame marker of its own, then fill bytes before the next marker.
    const std::vector<uint8_t> extra = {0xFF, 0xE1, 0x00, 0x09, 0xFF, 0xC0, 0x75,
                                        0x30, 0x75, 0x30, 0x01, 0xFF, 0xFF};
    // The inserted segment is 9 bytes long by its own count: 2 for the length and 7 that look like
    // a frame of 30000x30000. Reading must skip it by length, not search it for markers. The two
    // 0xFF bytes at the end are fill before the file's next real marker.
    jpeg.insert(jpeg.begin() + 2, extra.begin(), extra.end());
    std::string error;
    auto decoded = DecodeImage(jpeg, "f.jpg", &error);
    ASSERT_TRUE(decoded.has_value()) << error;
    EXPECT_EQ(decoded->width, 24);
    EXPECT_EQ(decoded->height, 16);
    EXPECT_NEAR(decoded->At(5, 5).b, 210, 6);

    // The PNG written by SetUp shows that the file loader accepts a good file too, after the
    // refusals tested above.
    auto fromFile = LoadImageFile((m_Dir / "p.png").string(), &error);
    ASSERT_TRUE(fromFile.has_value()) << error;
    EXPECT_EQ(fromFile->pixels, m_Image.pixels);
}

} // namespace
