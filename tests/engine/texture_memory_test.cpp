// What a picture keeps in RAM once it is on the device, and pictures baked at another zoom.
#include "engine/core/log.h"
#include "engine/render/sprite.h"

#include <gtest/gtest.h>

#include "support/draw_fixture.h"
#include "support/scratch_dir.h"
#include "support/temp_assets_fixture.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr SDL_Color kRed{255, 0, 0, 255};
constexpr SDL_Color kBlue{0, 0, 255, 255};

// w x h pixels: the top half red, the bottom half blue.
Image TopRedBottomBlue(int w, int h) {
    Image img = Image::Filled(w, h, kBlue);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; ++x)
            img.Set(x, y, kRed);
    return img;
}

bool IsRed(const Color& c) {
    return c.r > 0.99f && c.b < 0.01f;
}
bool IsBlue(const Color& c) {
    return c.b > 0.99f && c.r < 0.01f;
}

class TextureMemoryTest : public DrawWorldTest<32, 32> {
protected:
    void SetUp() override {
        DrawWorldTest::SetUp();
        m_Assets.emplace("kivo-texture-memory");
        m_Root = m_Assets->Dir();
        std::filesystem::create_directories(m_Root / "art" / "test");
    }
    void TearDown() override {
        m_Assets.reset();
        DrawWorldTest::TearDown();
    }
    std::filesystem::path Art(const std::string& name) const { return m_Root / "art" / (name + ".png"); }
    void SavePicture(const std::string& name, const Image& image) const {
        ASSERT_TRUE(SaveImagePng(image, Art(name).string()));
    }
    void WriteManifest(const std::string& json) const {
        std::ofstream(m_Root / "art" / "sprites.json") << json;
    }

    std::optional<ScratchAssetRoot> m_Assets;
    std::filesystem::path m_Root;
};

TEST_F(TextureMemoryTest, FilePictureLetsGoOfItsPixelsOnceOnTheDeviceAndStillAnswersQueries) {
    SavePicture("test/pic", TopRedBottomBlue(8, 4));
    auto tex = Texture2D::Load("test/pic");
    EXPECT_EQ(tex->CpuBytes(), 8u * 4 * 4); // decoded at load: a broken file shows at once

    Texture* onDevice = tex->Bind(*m_Device);
    ASSERT_FALSE(onDevice->IsPlaceholder());
    EXPECT_EQ(tex->CpuBytes(), 0u);
    EXPECT_EQ(tex->Width(), 8);
    EXPECT_EQ(tex->Height(), 4);
    EXPECT_EQ(tex->Bind(*m_Device), onDevice); // no upload again, nothing decoded

    // A pixel query decodes the file again (y up: row 3 is the red top).
    EXPECT_TRUE(IsRed(tex->GetPixel(1, 3)));
    EXPECT_TRUE(IsBlue(tex->GetPixel(1, 0)));
    EXPECT_EQ(tex->GetImage().pixels, TopRedBottomBlue(8, 4).pixels);
    EXPECT_FALSE(tex->IsPlaceholder());
    EXPECT_TRUE(LogCapture::Lines().empty());
}

#if defined(__GLIBC__)
TEST_F(TextureMemoryTest, PixelsLetGoAfterUploadLeaveTheProcess) {
    // A big picture freed first, then a smaller one: left to itself the allocator would keep the
    // second one's pixels (and its decoding buffers) in its heap after they are let go.
    SavePicture("test/big", Image::Filled(2048, 1024, kRed));
    SavePicture("test/smaller", Image::Filled(1024, 1024, kBlue));
    Texture2D::Load("test/big")->Bind(*m_Device);
    const size_t heapFreeBefore = mallinfo2().fordblks;
    auto smaller = Texture2D::Load("test/smaller");
    smaller->Bind(*m_Device);
    ASSERT_EQ(smaller->CpuBytes(), 0u);
    const size_t heapFreeAfter = mallinfo2().fordblks;
    EXPECT_LT(heapFreeAfter, heapFreeBefore + 1024 * 1024)
        << "of 4 MiB of pixels, " << (heapFreeAfter - heapFreeBefore) << " bytes stayed in the heap";
}
#endif

struct KeptCase {
    const char* name;
    // Makes a texture (saving a file under `dir` when it needs one) whose pixels must stay in RAM.
    std::function<std::shared_ptr<Texture2D>(const std::filesystem::path& file)> make;
    SDL_Color topLeft; // what the texture must hold at the top-left pixel
};

class TextureKeptTest : public TextureMemoryTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(TextureKeptTest, PixelsThatNoFileHoldsStayAfterUpload) {
    const KeptCase& c = GetParam();
    auto tex = c.make(Art("test/kept"));
    ASSERT_FALSE(tex->IsPlaceholder());
    ASSERT_FALSE(tex->Bind(*m_Device)->IsPlaceholder());
    EXPECT_EQ(tex->CpuBytes(), size_t(tex->Width()) * tex->Height() * 4);
    // Even with the file gone, the pixels are the ones the code gave.
    std::filesystem::remove(Art("test/kept"));
    const SDL_Color got = tex->GetImage().At(0, 0);
    EXPECT_EQ(got.r, c.topLeft.r);
    EXPECT_EQ(got.b, c.topLeft.b);
    EXPECT_FALSE(tex->IsPlaceholder());
}

INSTANTIATE_TEST_SUITE_P(
    Texture, TextureKeptTest,
    ::testing::Values(KeptCase{"MadeFromAnImage",
                               [](const std::filesystem::path&) {
                                   return Texture2D::FromImage("i", TopRedBottomBlue(4, 4));
                               },
                               kRed},
                      KeptCase{"DecodedFromBytes",
                               [](const std::filesystem::path& file) {
                                   SaveImagePng(TopRedBottomBlue(4, 4), file.string());
                                   std::ifstream in(file, std::ios::binary);
                                   std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
                                   return Texture2D::FromEncoded("b", bytes);
                               },
                               kRed},
                      KeptCase{"FilePictureEdited",
                               [](const std::filesystem::path& file) {
                                   SaveImagePng(TopRedBottomBlue(4, 4), file.string());
                                   auto tex = Texture2D::LoadFile(file.string(), "f");
                                   tex->SetPixel(0, 3, Color(0, 0, 1, 1)); // y up: the top-left pixel
                                   tex->Apply();
                                   return tex;
                               },
                               kBlue},
                      KeptCase{"FilePictureGivenNewPixels",
                               [](const std::filesystem::path& file) {
                                   SaveImagePng(TopRedBottomBlue(4, 4), file.string());
                                   auto tex = Texture2D::LoadFile(file.string(), "g");
                                   tex->SetImage(Image::Filled(4, 4, kBlue));
                                   return tex;
                               },
                               kBlue}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextureMemoryTest, EditAfterUploadIsKeptAndTheRestComesFromTheFile) {
    SavePicture("test/edit", TopRedBottomBlue(4, 4));
    auto tex = Texture2D::Load("test/edit");
    tex->Bind(*m_Device);
    ASSERT_EQ(tex->CpuBytes(), 0u);
    for (int x = 0; x < 4; ++x)
        tex->SetPixel(x, 3, Color(0, 0, 1, 1)); // the red top row turns blue
    tex->Apply();
    tex->Bind(*m_Device);
    EXPECT_EQ(tex->CpuBytes(), 4u * 4 * 4); // kept: the file no longer holds these pixels
    EXPECT_TRUE(IsBlue(tex->GetPixel(2, 3)));
    EXPECT_TRUE(IsRed(tex->GetPixel(2, 2))); // the rest came back from the file
}

TEST_F(TextureMemoryTest, ANewDeviceGetsThePictureFromTheFileAgain) {
    SavePicture("test/again", TopRedBottomBlue(6, 6));
    auto tex = Texture2D::Load("test/again");
    tex->Bind(*m_Device);
    ASSERT_EQ(tex->CpuBytes(), 0u);
    m_Module->SetDevice(nullptr);
    m_Device.reset();
    auto second = GfxDevice::CreateHeadless(32, 32);
    Texture* onSecond = tex->Bind(*second);
    EXPECT_FALSE(onSecond->IsPlaceholder());
    EXPECT_EQ(onSecond->Width(), 6);
    EXPECT_EQ(tex->CpuBytes(), 0u);
    EXPECT_TRUE(LogCapture::Lines().empty());
}

struct ChangedFileCase {
    const char* name;
    std::function<void(const std::filesystem::path& file)> change;
    const char* warning; // a word of the one warning
};

class TextureChangedFileTest : public TextureMemoryTest,
                               public ::testing::WithParamInterface<ChangedFileCase> {};

TEST_P(TextureChangedFileTest, PictureWhoseFileChangedAfterUploadBecomesThePlaceholder) {
    const ChangedFileCase& c = GetParam();
    SavePicture("test/changed", TopRedBottomBlue(8, 8));
    auto sprite = Sprite::Load("test/changed");
    auto tex = sprite->GetTexture();
    tex->Bind(*m_Device);
    c.change(Art("test/changed"));
    LogCapture::Clear();

    // Asked for its pixels again: refused with one warning naming the file; sizes stay as loaded.
    const Color pixel = tex->GetPixel(1, 1);
    EXPECT_TRUE(pixel.r > 0.99f && pixel.g < 0.01f && pixel.b > 0.99f) << "magenta";
    EXPECT_TRUE(tex->IsPlaceholder());
    EXPECT_TRUE(sprite->IsPlaceholder());
    EXPECT_EQ(tex->Width(), 8);
    EXPECT_EQ(LogCapture::Count("test/changed.png"), 1);
    EXPECT_TRUE(LogCapture::Contains(c.warning));
    auto second = GfxDevice::CreateHeadless(16, 16);
    EXPECT_TRUE(tex->Bind(*second)->IsPlaceholder());
    EXPECT_EQ(LogCapture::Count("test/changed.png"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Texture, TextureChangedFileTest,
    ::testing::Values(ChangedFileCase{"Removed",
                                      [](const std::filesystem::path& f) { std::filesystem::remove(f); },
                                      "placeholder"},
                      ChangedFileCase{"Broken",
                                      [](const std::filesystem::path& f) { std::ofstream(f) << "not a png"; },
                                      "placeholder"},
                      ChangedFileCase{"Resized",
                                      [](const std::filesystem::path& f) {
                                          SaveImagePng(Image::Filled(4, 8, kRed), f.string());
                                      },
                                      "4x8 now but was 8x8"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BakeCase {
    const char* name;
    const char* manifest;
    const char* sprite;
    int pictureSide; // the baked picture is square
    float ppu;
    Rect rect;
    glm::vec4 border;
};

class SpriteBakeTest : public TextureMemoryTest, public ::testing::WithParamInterface<BakeCase> {};

TEST_P(SpriteBakeTest, PixelNumbersCountTheDefaultBakeAndFollowThePicturesOwnZoom) {
    const BakeCase& c = GetParam();
    SavePicture("test/pic", Image::Filled(c.pictureSide, c.pictureSide, kRed));
    WriteManifest(c.manifest);
    auto sprite = Sprite::Load(c.sprite);
    EXPECT_FALSE(sprite->IsPlaceholder());
    EXPECT_FLOAT_EQ(sprite->PixelsPerUnit(), c.ppu);
    EXPECT_EQ(sprite->TextureRect(), c.rect);
    EXPECT_EQ(sprite->Border(), c.border);
}

INSTANTIATE_TEST_SUITE_P(
    Sprite, SpriteBakeTest,
    ::testing::Values(
        // 40 px at the default 2x bake is 0.2 units at 200 px per unit.
        BakeCase{"DefaultBake", R"({})", "test/pic", 40, 200, {0, 0, 40, 40}, {0, 0, 0, 0}},
        // Baked at 1x the same picture is 20 px: half the pixels per unit, the same world size.
        BakeCase{
            "HalfZoom", R"({"test/pic": {"bake": 1}})", "test/pic", 20, 100, {0, 0, 20, 20}, {0, 0, 0, 0}},
        BakeCase{"HalfZoomOwnPpu",
                 R"({"test/pic": {"ppu": 100, "bake": 1}})",
                 "test/pic",
                 20,
                 50,
                 {0, 0, 20, 20},
                 {0, 0, 0, 0}},
        BakeCase{"ZoomAboveTheDefault",
                 R"({"test/pic": {"bake": 2.5, "border": [4, 4, 8, 8]}})",
                 "test/pic",
                 50,
                 250,
                 {0, 0, 50, 50},
                 {5, 5, 10, 10}},
        // A sprite cut from an atlas follows the atlas picture's zoom, not an entry of its own.
        BakeCase{"AtlasAtHalfZoom",
                 R"({"test/pic": {"bake": 1}, "test/cut": {"texture": "test/pic", "rect": [8, 4, 16, 24],
                     "border": [2, 2, 2, 2]}})",
                 "test/cut",
                 20,
                 100,
                 {4, 2, 8, 12},
                 {1, 1, 1, 1}},
        BakeCase{"BadBakeKeepsTheDefault",
                 R"({"test/pic": {"bake": 0}})",
                 "test/pic",
                 40,
                 200,
                 {0, 0, 40, 40},
                 {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextureMemoryTest, BadBakeIsNamedInOneWarning) {
    SavePicture("test/pic", Image::Filled(4, 4, kRed));
    int rewrite = 0;
    for (const char* bad : {R"({"test/pic": {"bake": 0}})", R"({"test/pic": {"bake": "big"}})"}) {
        SCOPED_TRACE(bad);
        WriteManifest(bad);
        // A new stamp each time, so the manifest is read again even within the clock's resolution.
        std::filesystem::last_write_time(m_Root / "art" / "sprites.json",
                                         std::filesystem::file_time_type::clock::now() +
                                             std::chrono::seconds(++rewrite));
        LogCapture::Clear();
        Sprite::Load("test/pic");
        EXPECT_EQ(LogCapture::Count("\"test/pic\", field \"bake\""), 1);
    }
}

} // namespace
} // namespace engine
