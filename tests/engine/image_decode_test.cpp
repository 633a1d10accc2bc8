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

std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// Every pixel different, alpha included, so a flipped row, a swapped channel or premultiplied alpha shows.
Image Pattern(int w, int h) {
    Image img = Image::Filled(w, h, SDL_Color{0, 0, 0, 0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.Set(x, y,
                    SDL_Color{uint8_t(x * 40), uint8_t(y * 50), uint8_t(255 - x * 20), uint8_t(60 + y * 30)});
    return img;
}

class ImageDecodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogCapture::SetEcho(false);
        LogCapture::Clear();
        m_Dir = MakeScratchDir("kivo-decode");
        m_Image = Pattern(5, 4);
        ASSERT_TRUE(SaveImagePng(m_Image, (m_Dir / "p.png").string()));
        m_Png = ReadBytes(m_Dir / "p.png");
    }
    void TearDown() override {
        std::error_code ec;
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
    EXPECT_FLOAT_EQ(sprite->Size().x, 0.05f);
    EXPECT_FLOAT_EQ(sprite->Size().y, 0.04f);
    EXPECT_TRUE(LogCapture::Lines().empty());
}

TEST_F(ImageDecodeTest, JpegBytesDecode) {
    const Image flat = Image::Filled(16, 8, SDL_Color{200, 120, 40, 255});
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
    EXPECT_EQ(c.a, 255);
}

struct BrokenCase {
    const char* what;
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>& png)> make;
    const char* reason; // part of the error text
};

std::vector<uint8_t> WithClaimedSize(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
    for (int k = 0; k < 4; ++k) {
        png[16 + k] = uint8_t(w >> (24 - 8 * k));
        png[20 + k] = uint8_t(h >> (24 - 8 * k));
    }
    return png;
}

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

        LogCapture::Clear();
        auto tex = Texture2D::FromEncoded("Main", bytes, "MoreApps/Main.png");
        EXPECT_TRUE(tex->IsPlaceholder());
        ASSERT_EQ(LogCapture::Lines().size(), 1u);
        EXPECT_EQ(LogCapture::Lines()[0].level, LogLevel::Warning);
        EXPECT_NE(LogCapture::Lines()[0].text.find("'MoreApps/Main.png'"), std::string::npos);

        LogCapture::Clear();
        auto sprite = Sprite::FromEncoded("Icon", bytes);
        EXPECT_TRUE(sprite->IsPlaceholder());
        EXPECT_EQ(LogCapture::Count("'Icon'"), 1) << "the name stands in for a missing label";
        EXPECT_EQ(LogCapture::Lines().size(), 1u);
        EXPECT_EQ(bytes, copy) << "the caller's bytes are only read";
    }
}

TEST_F(ImageDecodeTest, AFailedReloadKeepsThePicture) {
    auto tex = Texture2D::FromEncoded("Main", m_Png);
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
    auto a = Texture::FromEncoded(*device, "MoreApps/Icon.png", broken);
    auto b = Texture::FromEncoded(*device, "MoreApps/Icon.png", broken);
    EXPECT_TRUE(a->IsPlaceholder());
    EXPECT_TRUE(b->IsPlaceholder());
    EXPECT_EQ(LogCapture::Count("'MoreApps/Icon.png'"), 1) << "one warning per label and device";
}

} // namespace
