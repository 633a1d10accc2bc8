/*
 * Draws into a software-rendered headless device and checks the pixels, draw statistics and log
 * lines that come out. Each test gets a fresh 64x48 device from the fixture; Rect queues a quad
 * and Pixel reads one pixel back. Draws are batched, so draw call counts grow only when a batch is
 * flushed by a change of state, a read, Present or Flush. Bad input is expected to leave a warning
 * in LogCapture and a null, empty or placeholder result, and the log is cleared around each test
 * so that those checks see their own lines.
 */
#include "engine/core/log.h"
#include "engine/render/gfx.h"
#include "support/scratch_dir.h"

#include <SDL_image.h>
#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// Width and height differ, so a mix-up of the two shows in the size and corner checks.
constexpr int kW = 64;
constexpr int kH = 48;
constexpr SDL_FRect kFullUv{0, 0, 1, 1};

struct Rgba {
    int r, g, b, a;
};

::testing::AssertionResult Near(SDL_Color got, Rgba want, int tolerance = 2) {
    // Channels are compared one by one. The default tolerance of 2 leaves room for rounding in
    // blends; tests of unblended colour pass 0.
    const bool ok = std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
                    std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
    if (ok) return ::testing::AssertionSuccess();
    // The channels are bytes and would print as characters without the casts.
    return ::testing::AssertionFailure()
           << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a)
           << ") want (" << want.r << "," << want.g << "," << want.b << "," << want.a << ")";
}

// Axis-aligned corners in the DrawQuad order: top-left, top-right, bottom-right, bottom-left.
void RectCorners(float x, float y, float w, float h, glm::vec2 out[4]) {
    // The far edges are exclusive: x 10 with width 20 covers pixels 10 to 29.
    out[0] = {x, y};
    out[1] = {x + w, y};
    out[2] = {x + w, y + h};
    out[3] = {x, y + h};
}

std::string TempPath(const std::string& name) {
    // Static, so the directory is made once, on first use, and then shared by all tests in the
    // process.
    static const std::filesystem::path dir = MakeScratchDir("kivo-gfx");
    return (dir / name).string();
}

class GfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Expected warnings are kept off the output, and old lines are dropped so that they cannot
        // satisfy a Contains check.
        LogCapture::SetEcho(false);
        LogCapture::Clear();
        // A fatal failure in SetUp skips the test body, so the tests can use m_Device without
        // checking it.
        ASSERT_TRUE(EnsureSdlInitialised(false));
        m_Device = GfxDevice::CreateHeadless(kW, kH);
        ASSERT_NE(m_Device, nullptr);
    }
    void TearDown() override {
        LogCapture::Clear();
        // Echo is process-wide, so it is switched on again for tests outside this fixture.
        LogCapture::SetEcho(true);
    }

    void Rect(Texture* tex, float x, float y, float w, float h, SDL_Color c,
              BlendMode blend = BlendMode::Alpha) {
        glm::vec2 corners[4];
        RectCorners(x, y, w, h, corners);
        m_Device->DrawQuad(tex, corners, kFullUv, c, blend);
    }
    // The rect picks the pixel on the target, and the image returned is 1x1, so its only pixel is
    // at 0,0.
    SDL_Color Pixel(int x, int y) { return m_Device->ReadPixels(SDL_Rect{x, y, 1, 1}).At(0, 0); }

    // Outlives the textures a test body holds as locals, unless the test resets it on purpose.
    std::unique_ptr<GfxDevice> m_Device;
};

TEST_F(GfxTest, HeadlessNeedsNoVideoSubsystem) {
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    EXPECT_TRUE(m_Device->IsHeadless());
    EXPECT_EQ(m_Device->RendererName(), "software");
    EXPECT_EQ(m_Device->OutputSize(), glm::ivec2(kW, kH));
}

TEST_F(GfxTest, BadHeadlessSizeIsRefusedWithAWarning) {
    // The refusal is a null pointer, and the warning names the size as asked for.
    EXPECT_EQ(GfxDevice::CreateHeadless(0, 10), nullptr);
    EXPECT_TRUE(LogCapture::Contains("0x10"));
}

TEST_F(GfxTest, ClearColourReadsBackEverywhere) {
    for (SDL_Color c :
         {SDL_Color{0, 0, 0, 255}, SDL_Color{12, 200, 77, 255}, SDL_Color{255, 255, 255, 255}}) {
        m_Device->SetClearColor(c);
        m_Device->Clear();
        const Image img = m_Device->ReadPixels();
        ASSERT_EQ(img.width, kW);
        ASSERT_EQ(img.height, kH);
        for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}, {31, 20}})
            EXPECT_TRUE(Near(img.At(x, y), {c.r, c.g, c.b, 255}, 0)) << x << "," << y;
    }
}

TEST_F(GfxTest, RedQuadCoversItsPixelsOnly) {
    auto white = Texture::FromImage(*m_Device, "white", Image::Filled(4, 4, {255, 255, 255, 255}));
    // Flat colour and a white texture tinted red must land on the same pixels.
    for (Texture* tex : {static_cast<Texture*>(nullptr), white.get()}) {
        // A blue that is neither black nor part of the quad's red, so missing and stray pixels
        // both stand out.
        m_Device->SetClearColor({0, 0, 80, 255});
        m_Device->Clear();
        Rect(tex, 10, 8, 20, 12, {255, 0, 0, 255}); // x 10..29, y 8..19
        const Image img = m_Device->ReadPixels();
        // The four corner pixels and one inside.
        for (auto [x, y] : {std::pair{10, 8}, {29, 8}, {10, 19}, {29, 19}, {20, 14}})
            EXPECT_TRUE(Near(img.At(x, y), {255, 0, 0, 255}, 0)) << x << "," << y;
        // The first four points lie one pixel outside the left, right, top and bottom edge, where
        // an off-by-one in the coverage would show.
        for (auto [x, y] : {std::pair{9, 14}, {30, 14}, {20, 7}, {20, 20}, {0, 0}, {63, 47}})
            EXPECT_TRUE(Near(img.At(x, y), {0, 0, 80, 255}, 0)) << x << "," << y;
    }
}

// under is the clear colour, over the colour of a quad covering the screen, and want the pixel
// that results.
struct BlendCase {
    const char* name;
    SDL_Color under;
    SDL_Color over;
    BlendMode blend;
    Rgba want;
};

TEST_F(GfxTest, BlendModesMixAsDocumented) {
    // Alpha: white under blue at 128 keeps 255 * 127 / 255 = 127 of red and green. Additive: 200 +
    // 100 stops at 255. Multiply: 200 * 128 / 255 is about 100, and alpha 0 fades the effect out,
    // so even black changes nothing. Opaque copies all four channels, so the 40 of alpha arrives
    // as well.
    const BlendCase cases[] = {
        {"alpha 50% blue over white",
         {255, 255, 255, 255},
         {0, 0, 255, 128},
         BlendMode::Alpha,
         {127, 127, 255, 255}},
        {"alpha 0 leaves it", {40, 50, 60, 255}, {255, 0, 0, 0}, BlendMode::Alpha, {40, 50, 60, 255}},
        {"additive", {100, 100, 100, 255}, {100, 50, 0, 255}, BlendMode::Additive, {200, 150, 100, 255}},
        {"additive saturates",
         {200, 200, 200, 255},
         {100, 100, 100, 255},
         BlendMode::Additive,
         {255, 255, 255, 255}},
        {"multiply", {200, 200, 200, 255}, {128, 255, 0, 255}, BlendMode::Multiply, {100, 200, 0, 255}},
        {"multiply at alpha 0 is no change",
         {200, 100, 50, 255},
         {0, 0, 0, 0},
         BlendMode::Multiply,
         {200, 100, 50, 255}},
        {"opaque ignores alpha", {255, 255, 255, 255}, {10, 20, 30, 40}, BlendMode::Opaque, {10, 20, 30, 40}},
    };
    // White times the tint is the tint itself, so the textured and the flat path share one
    // expected colour.
    auto white = Texture::FromImage(*m_Device, "white", Image::Filled(2, 2, {255, 255, 255, 255}));
    for (const BlendCase& c : cases) {
        for (Texture* tex : {static_cast<Texture*>(nullptr), white.get()}) {
            SCOPED_TRACE(std::string(c.name) + (tex ? " (textured)" : " (flat)"));
            m_Device->SetClearColor(c.under);
            m_Device->Clear();
            Rect(tex, 0, 0, kW, kH, c.over, c.blend);
            EXPECT_TRUE(Near(Pixel(32, 24), c.want));
        }
    }
}

TEST_F(GfxTest, StraightAlphaTextureBlendsByItsOwnAlpha) {
    // Here the alpha comes from the texture and the tint is opaque white: green and blue keep 255
    // * 127 / 255 = 127 of the background, while red is full in both layers.
    auto half = Texture::FromImage(*m_Device, "half", Image::Filled(2, 2, {255, 0, 0, 128}));
    m_Device->SetClearColor({255, 255, 255, 255});
    m_Device->Clear();
    Rect(half.get(), 0, 0, kW, kH, {255, 255, 255, 255});
    EXPECT_TRUE(Near(Pixel(32, 24), {255, 127, 127, 255}));
}

// The first quad always uses texture a with Alpha blending; a row describes the second quad and
// the number of batches the pair makes.
struct BatchCase {
    const char* name;
    int secondTexture; // 0 same as first, 1 another texture, 2 no texture
    BlendMode secondBlend;
    int wantDrawCalls;
};

TEST_F(GfxTest, ConsecutiveDrawsWithSameTextureAndBlendAreOneCall) {
    // Both textures hold the same pixels, so a split between them comes from which texture it is,
    // not from its content.
    auto a = Texture::FromImage(*m_Device, "a", Image::Filled(2, 2, {255, 255, 255, 255}));
    auto b = Texture::FromImage(*m_Device, "b", Image::Filled(2, 2, {255, 255, 255, 255}));
    const BatchCase cases[] = {
        {"same texture, same blend", 0, BlendMode::Alpha, 1},
        {"same texture, other blend", 0, BlendMode::Additive, 2},
        {"other texture", 1, BlendMode::Alpha, 2},
        {"flat colour", 2, BlendMode::Alpha, 2},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Texture* second = c.secondTexture == 0 ? a.get() : c.secondTexture == 1 ? b.get() : nullptr;
        m_Device->ResetStats();
        Rect(a.get(), 0, 0, 8, 8, {255, 255, 255, 255});
        Rect(second, 10, 0, 8, 8, {255, 255, 255, 255}, c.secondBlend);
        // A batch is sent when a draw that does not fit it arrives or on a flush. Two matching
        // quads have sent 0 calls here, two differing ones 1.
        EXPECT_EQ(m_Device->Stats().drawCalls, c.wantDrawCalls - 1) << "the last batch waits for a flush";
        m_Device->Flush();
        EXPECT_EQ(m_Device->Stats().drawCalls, c.wantDrawCalls);
        // Submissions count the quads handed in, however they were batched, and each quad makes
        // two triangles.
        EXPECT_EQ(m_Device->Stats().submissions, 2);
        EXPECT_EQ(m_Device->Stats().triangles, 4);
    }
}

TEST_F(GfxTest, StateChangesFlushThePendingBatch) {
    auto target = Texture::CreateRenderTarget(*m_Device, 8, 8);
    // Reset after the target is made, so its creation cannot affect the counts.
    m_Device->ResetStats();
    Rect(nullptr, 0, 0, 4, 4, {255, 0, 0, 255});
    // The three flat quads would fit in one batch. Each must be sent before the target, viewport
    // or frame changes, or it would be drawn under the wrong state, so the count rises by one each
    // time.
    m_Device->SetTarget(target.get());
    EXPECT_EQ(m_Device->Stats().drawCalls, 1);
    Rect(nullptr, 0, 0, 4, 4, {255, 0, 0, 255});
    m_Device->SetViewport(SDL_Rect{0, 0, 4, 4});
    EXPECT_EQ(m_Device->Stats().drawCalls, 2);
    Rect(nullptr, 0, 0, 4, 4, {255, 0, 0, 255});
    m_Device->Present();
    EXPECT_EQ(m_Device->Stats().drawCalls, 3);
}

TEST_F(GfxTest, TrianglesWithIndicesAndWithout) {
    // Covers the top left half of the screen, cut along the diagonal, so 5,5 is inside it and
    // 50,40 is not.
    const Vertex tri[3] = {
        {0, 0, 0, 255, 0, 255, 0, 0}, {kW, 0, 0, 255, 0, 255, 0, 0}, {0, kH, 0, 255, 0, 255, 0, 0}};
    const Vertex quad[4] = {{40, 30, 0, 0, 255, 255, 0, 0},
                            {60, 30, 0, 0, 255, 255, 0, 0},
                            {60, 45, 0, 0, 255, 255, 0, 0},
                            {40, 45, 0, 0, 255, 255, 0, 0}};
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    const int quadIndices[6] = {0, 1, 2, 0, 2, 3};
    m_Device->Clear();
    // With no indices the vertices are taken in order, three to a triangle.
    m_Device->DrawTriangles(nullptr, tri, {}, BlendMode::Alpha);
    m_Device->DrawTriangles(nullptr, quad, quadIndices, BlendMode::Alpha);
    EXPECT_TRUE(Near(Pixel(5, 5), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(Near(Pixel(50, 40), {0, 0, 255, 255}, 0));
    // Both draws use no texture and the same blend, so they form one batch, which the pixel reads
    // above have already flushed.
    EXPECT_EQ(m_Device->Stats().drawCalls, 1);
}

TEST_F(GfxTest, MalformedTrianglesAreDroppedWithAWarning) {
    const Vertex v[4] = {};
    // With four vertices the highest valid index is 3.
    const int outOfRange[3] = {0, 1, 4};
    const int negative[3] = {0, -1, 2};
    // Two indices make no whole triangle; the last call below fails the same way with four
    // vertices and no indices.
    const int partial[2] = {0, 1};
    m_Device->DrawTriangles(nullptr, v, outOfRange, BlendMode::Alpha);
    m_Device->DrawTriangles(nullptr, v, negative, BlendMode::Alpha);
    m_Device->DrawTriangles(nullptr, v, partial, BlendMode::Alpha);
    m_Device->DrawTriangles(nullptr, std::span(v, 4), {}, BlendMode::Alpha);
    m_Device->Flush();
    // A bad list is dropped whole before it is counted, and each of the four calls leaves one
    // warning.
    EXPECT_EQ(m_Device->Stats().submissions, 0);
    EXPECT_EQ(m_Device->Stats().drawCalls, 0);
    EXPECT_EQ(LogCapture::Count("DrawTriangles"), 4);
    EXPECT_TRUE(LogCapture::Contains("index 4 is outside the 4 vertices"));
}

// The mirroring is applied first and the turn after it.
struct TurnCase {
    const char* name;
    float degrees;
    bool mirror;
};

TEST_F(GfxTest, CornerOrderTurnsAndMirrorsThePicture) {
    // Quadrants: top-left red, top-right blue, bottom-left green, bottom-right white.
    Image img = Image::Filled(16, 16, {255, 0, 0, 255});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (x >= 8 && y < 8) img.Set(x, y, {0, 0, 255, 255});
            if (x < 8 && y >= 8) img.Set(x, y, {0, 255, 0, 255});
            if (x >= 8 && y >= 8) img.Set(x, y, {255, 255, 255, 255});
        }
    auto tex = Texture::FromImage(*m_Device, "quadrants", img);
    // Linear filtering would mix colours where the quadrants meet, and the checks allow no
    // tolerance.
    tex->SetFilter(TextureFilter::Nearest);
    // Quarter turns of a mirrored quad are the ones SDL's software blitter would get wrong.
    const TurnCase cases[] = {{"upright", 0, false},
                              {"mirrored", 0, true},
                              {"quarter turn", 90, false},
                              {"mirrored, quarter turn", 90, true},
                              {"half turn", 180, false},
                              {"mirrored, three quarters", 270, true},
                              {"mirrored, 30 degrees", 30, true}};
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        const float a = glm::radians(c.degrees);
        // Maps a point given relative to the picture's centre to the screen, where the centre is
        // at 32,24. With y pointing down a positive angle turns clockwise: at 90 degrees the
        // corner -20,-20 goes to 52,4, the top right.
        auto place = [&](float lx, float ly) {
            if (c.mirror) lx = -lx;
            return glm::vec2{32 + std::cos(a) * lx - std::sin(a) * ly,
                             24 + std::sin(a) * lx + std::cos(a) * ly};
        };
        const glm::vec2 corners[4] = {place(-20, -20), place(20, -20), place(20, 20), place(-20, 20)};
        m_Device->Clear();
        m_Device->DrawQuad(tex.get(), corners, kFullUv, {255, 255, 255, 255});
        const Image shot = m_Device->ReadPixels();
        // Probes go through the same mapping as the corners, so one set of expected colours serves
        // every case. At 10 from the centre they sit mid-quadrant and stay on screen even at 30
        // degrees, where the quad's own corners do not.
        auto at = [&](float lx, float ly) {
            const glm::vec2 p = place(lx, ly);
            return shot.At(int(p.x), int(p.y));
        };
        EXPECT_TRUE(Near(at(-10, -10), {255, 0, 0, 255}, 0));
        EXPECT_TRUE(Near(at(10, -10), {0, 0, 255, 255}, 0));
        EXPECT_TRUE(Near(at(-10, 10), {0, 255, 0, 255}, 0));
        EXPECT_TRUE(Near(at(10, 10), {255, 255, 255, 255}, 0));
    }
}

TEST_F(GfxTest, AtlasFrameDrawsOnlyItsCell) {
    // The left 2x2 cell stays red and the right one turns green.
    Image atlas = Image::Filled(4, 2, {255, 0, 0, 255});
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x)
            atlas.Set(x, y, {0, 255, 0, 255});
    auto tex = Texture::FromImage(*m_Device, "atlas", atlas);
    // Linear filtering could pull red in from the neighbouring cell along the left edge.
    tex->SetFilter(TextureFilter::Nearest);
    const SpriteFrame green = SpriteFrame::FromPixelRect(tex.get(), {2, 0, 2, 2});
    // The cell starts at pixel 2 of 4, hence 0.5.
    EXPECT_FLOAT_EQ(green.uv.x, 0.5f);
    EXPECT_FLOAT_EQ(green.PixelWidth(), 2.0f);
    glm::vec2 corners[4];
    RectCorners(0, 0, kW, kH, corners);
    m_Device->DrawSprite(green, corners, {255, 255, 255, 255}, BlendMode::Alpha);
    // Besides the middle, points close to two opposite corners are read, where colour from the
    // other cell would show first.
    for (auto [x, y] : {std::pair{1, 1}, {32, 24}, {62, 46}})
        EXPECT_TRUE(Near(Pixel(x, y), {0, 255, 0, 255}, 0)) << x << "," << y;
}

TEST_F(GfxTest, RenderTargetDrawsReadBackAndLeaveTheScreenAlone) {
    auto target = Texture::CreateRenderTarget(*m_Device, 16, 16, "mirror");
    EXPECT_TRUE(target->IsRenderTarget());
    EXPECT_TRUE(Near(target->ReadBack().At(3, 3), {0, 0, 0, 0}, 0)) << "new targets start transparent";

    m_Device->SetClearColor({0, 0, 0, 255});
    m_Device->Clear();
    m_Device->SetTarget(target.get());
    EXPECT_EQ(m_Device->TargetSize(), glm::ivec2(16, 16));
    // The clear colour belongs to the device, not to a target. The screen was cleared to black
    // before this change, so any green found there would have leaked from the target.
    m_Device->SetClearColor({0, 255, 0, 255});
    m_Device->Clear();
    // Covers the left half; the right half keeps the green of the clear.
    Rect(nullptr, 0, 0, 8, 16, {255, 0, 0, 255});
    m_Device->SetTarget(nullptr);

    const Image back = target->ReadBack();
    ASSERT_EQ(back.width, 16);
    ASSERT_EQ(back.height, 16);
    EXPECT_TRUE(Near(back.At(2, 8), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(Near(back.At(13, 8), {0, 255, 0, 255}, 0));
    EXPECT_EQ(m_Device->Target(), nullptr);
    // The same spot is red in the target, so black here shows that the draw went to the target
    // alone.
    EXPECT_TRUE(Near(Pixel(2, 8), {0, 0, 0, 255}, 0)) << "the screen saw none of it";

    // The target drawn onto the screen, and a snapshot of it, look the same.
    auto snapshot = target->Snapshot("mirror copy");
    EXPECT_FALSE(snapshot->IsRenderTarget());
    target->SetFilter(TextureFilter::Nearest);
    snapshot->SetFilter(TextureFilter::Nearest);
    // The target goes to x 0 and its copy to x 32, so screen pixel 34,8 is 2,8 of the copy and
    // 45,8 is 13,8.
    Rect(target.get(), 0, 0, 16, 16, {255, 255, 255, 255});
    Rect(snapshot.get(), 32, 0, 16, 16, {255, 255, 255, 255});
    EXPECT_TRUE(Near(Pixel(2, 8), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(Near(Pixel(34, 8), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(Near(Pixel(45, 8), {0, 255, 0, 255}, 0));
}

TEST_F(GfxTest, ReadBackKeepsTheCurrentTargetAndViewport) {
    auto a = Texture::CreateRenderTarget(*m_Device, 8, 8, "a");
    auto b = Texture::CreateRenderTarget(*m_Device, 8, 8, "b");
    // Target a stays current with a viewport set while b is read, so the read must put both back
    // if it changes them.
    m_Device->SetTarget(a.get());
    m_Device->SetViewport(SDL_Rect{4, 4, 4, 4});
    (void)b->ReadBack();
    EXPECT_EQ(m_Device->Target(), a.get());
    // Has to be fatal, because the viewport is optional and is dereferenced next.
    ASSERT_TRUE(m_Device->Viewport());
    EXPECT_EQ(m_Device->Viewport()->x, 4);
    Rect(nullptr, 0, 0, 2, 2, {255, 255, 255, 255}); // lands at 4..5 in target pixels
    const Image img = a->ReadBack();
    EXPECT_TRUE(Near(img.At(4, 4), {255, 255, 255, 255}, 0));
    // With the viewport lost, the quad would have covered this pixel.
    EXPECT_TRUE(Near(img.At(1, 1), {0, 0, 0, 0}, 0));
}

TEST_F(GfxTest, ViewportMovesTheOriginAndClipCuts) {
    m_Device->Clear();
    m_Device->SetViewport(SDL_Rect{32, 16, 32, 32});
    // Counted from the viewport's origin, so it leaves target columns 32 to 39. The quad would
    // reach column 47, which is why 43,17 lies within the quad but stays black.
    m_Device->SetClipRect(SDL_Rect{0, 0, 8, 32}); // viewport pixels
    Rect(nullptr, 0, 0, 16, 16, {255, 255, 255, 255});
    m_Device->Flush();
    // Read rects are in target pixels whatever the viewport.
    EXPECT_TRUE(Near(Pixel(33, 17), {255, 255, 255, 255}, 0));
    EXPECT_TRUE(Near(Pixel(43, 17), {0, 0, 0, 255}, 0)) << "clipped";
    EXPECT_TRUE(Near(Pixel(1, 1), {0, 0, 0, 255}, 0)) << "outside the viewport";
    // A viewport with no area is refused with a warning and the earlier one stays, so x is still
    // 32.
    m_Device->SetViewport(SDL_Rect{0, 0, 0, 5});
    EXPECT_TRUE(LogCapture::Contains("viewport 0,0 0x5 is empty"));
    EXPECT_EQ(m_Device->Viewport()->x, 32);
}

TEST_F(GfxTest, NonTargetTexturesCannotBeTargets) {
    auto plain = Texture::FromImage(*m_Device, "wallpaper", Image::Filled(2, 2, {1, 2, 3, 255}));
    // The refused call leaves the screen as the target.
    m_Device->SetTarget(plain.get());
    EXPECT_EQ(m_Device->Target(), nullptr);
    EXPECT_TRUE(LogCapture::Contains("'wallpaper' is not a render target"));
    // Only render targets can be read back; a plain texture gives an empty image.
    EXPECT_TRUE(plain->ReadBack().Empty());
}

TEST_F(GfxTest, MissingOrBrokenPngIsAMagentaPlaceholderReportedOnce) {
    const std::string broken = TempPath("gfx_broken_lamp.png");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load. The file exists but does not decode, unlike the other case, where there is no file.
    std::ofstream(broken) << "this is not a png";
    struct {
        std::string path;
        std::string name;
    } cases[] = {{TempPath("no_such_dir/missing_door.png"), "missing_door"}, {broken, "gfx_broken_lamp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared for each path, so the counts below belong to this one alone.
        LogCapture::Clear();
        auto first = Texture::LoadPng(*m_Device, c.path);
        // The second load must give a placeholder too, but without a second warning.
        auto again = Texture::LoadPng(*m_Device, c.path);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(first->IsPlaceholder());
        // The name is the file name without directory and extension, also when the load fails.
        EXPECT_EQ(first->Name(), c.name);
        EXPECT_EQ(first->Path(), c.path);
        EXPECT_EQ(first->Width(), kPlaceholderSize);
        EXPECT_EQ(first->Height(), kPlaceholderSize);
        EXPECT_EQ(LogCapture::Count(c.path), 1);
        ASSERT_EQ(LogCapture::Lines().size(), 1u);
        EXPECT_EQ(LogCapture::Lines()[0].level, LogLevel::Warning);

        m_Device->Clear();
        Rect(first.get(), 0, 0, kW, kH, {255, 255, 255, 255});
        EXPECT_TRUE(Near(Pixel(20, 20), {255, 0, 255, 255}, 0));
    }
}

TEST_F(GfxTest, PngLoadsWithItsSizeNameAndPixels) {
    Image img = Image::Filled(5, 3, {10, 120, 230, 255});
    // One odd pixel in the corner shows that the picture is neither flipped nor shifted.
    img.Set(0, 0, {255, 255, 0, 255});
    const std::string path = TempPath("gfx_sofa.png");
    ASSERT_TRUE(SaveImagePng(img, path));
    auto tex = Texture::LoadPng(*m_Device, path);
    EXPECT_FALSE(tex->IsPlaceholder());
    EXPECT_EQ(tex->Name(), "gfx_sofa");
    EXPECT_EQ(tex->Width(), 5);
    EXPECT_EQ(tex->Height(), 3);
    tex->SetFilter(TextureFilter::Nearest);
    // Each texel becomes a 10x10 block: pixel 25,15 falls in texel 2,1 and pixel 3,3 in the yellow
    // texel 0,0.
    Rect(tex.get(), 0, 0, 50, 30, {255, 255, 255, 255});
    EXPECT_TRUE(Near(Pixel(25, 15), {10, 120, 230, 255}, 0));
    EXPECT_TRUE(Near(Pixel(3, 3), {255, 255, 0, 255}, 0));
    EXPECT_TRUE(LogCapture::Lines().empty());
}

TEST_F(GfxTest, ShortPixelBufferGivesAPlaceholder) {
    // 4x4 pixels of four bytes need 64 bytes, so 10 fall short.
    const std::vector<uint8_t> few(10, 255);
    auto tex = Texture::FromPixels(*m_Device, "rug", 4, 4, few);
    EXPECT_TRUE(tex->IsPlaceholder());
    EXPECT_TRUE(LogCapture::Contains("texture 'rug' is 4x4 but has 10 bytes"));
}

TEST_F(GfxTest, SavePngWritesAScreenshotThatLoadsBack) {
    // A little scene of turned, tinted and blended quads; open the PNG to look at it.
    auto big = GfxDevice::CreateHeadless(320, 200);
    Image checker = Image::Filled(8, 8, {255, 255, 255, 255});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2) checker.Set(x, y, {90, 70, 60, 255});
    auto tex = Texture::FromImage(*big, "checker", checker);
    big->SetClearColor({247, 230, 196, 255});
    big->Clear();
    for (int i = 0; i < 6; ++i) {
        const float angle = float(i) * 0.3f;
        const glm::vec2 centre{40.0f + 48.0f * float(i), 70.0f};
        const glm::vec2 ax{std::cos(angle) * 20.0f, std::sin(angle) * 20.0f};
        // ax turned by a quarter, so the quad stays square at every angle.
        const glm::vec2 ay{-ax.y, ax.x};
        const glm::vec2 c[4] = {centre - ax - ay, centre + ax - ay, centre + ax + ay, centre - ax + ay};
        // At i = 5 green is 255 - 150 = 105 and blue is 200, so both fit in a byte.
        big->DrawQuad(tex.get(), c, kFullUv, {255, uint8_t(255 - 30 * i), uint8_t(40 * i), 255},
                      BlendMode::Alpha);
    }
    glm::vec2 c[4];
    RectCorners(20, 120, 200, 50, c);
    big->DrawQuad(nullptr, c, kFullUv, {239, 111, 108, 255}, BlendMode::Alpha);
    RectCorners(120, 100, 180, 60, c);
    big->DrawQuad(nullptr, c, kFullUv, {127, 179, 213, 128}, BlendMode::Alpha);
    RectCorners(60, 140, 60, 50, c);
    big->DrawQuad(nullptr, c, kFullUv, {143, 209, 158, 255}, BlendMode::Multiply);

    const std::string path = TempPath("gfx_test_scene.png");
    // Removes any older picture, so the load below can only succeed on a file written by this run.
    std::filesystem::remove(path);
    ASSERT_TRUE(big->SavePng(path));
    // Loaded through SDL_image directly first, so the size check does not depend on the engine's
    // own loader.
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->w, 320);
    EXPECT_EQ(loaded->h, 200);
    SDL_FreeSurface(loaded);
    auto back = LoadImageFile(path);
    ASSERT_TRUE(back);
    // 22,150 is inside the first flat quad but left of the two drawn over it, at x 120 and x 60,
    // so its colour is exact. 5,5 was touched by no quad and shows the clear colour.
    EXPECT_TRUE(Near(back->At(22, 150), {239, 111, 108, 255}, 0));
    EXPECT_TRUE(Near(back->At(5, 5), {247, 230, 196, 255}, 0));
}

TEST_F(GfxTest, SavePngToAnUnwritablePathWarns) {
    // The directory does not exist, so the file cannot be created.
    EXPECT_FALSE(m_Device->SavePng(TempPath("no_such_dir/shot.png")));
    EXPECT_TRUE(LogCapture::Contains("screenshot not saved"));
}

TEST_F(GfxTest, TexturesOutlivingTheirDeviceGoInert) {
    auto tex = Texture::FromImage(*m_Device, "orphan", Image::Filled(2, 2, {255, 255, 255, 255}));
    auto target = Texture::CreateRenderTarget(*m_Device, 4, 4);
    m_Device->SetTarget(target.get());
    Rect(tex.get(), 0, 0, 2, 2, {255, 255, 255, 255}); // still pending when the device goes
    // Destroys the device before its textures, the reverse of the usual order. It must let go of
    // the queued quad and the current target and detach both textures, whose own destructors run
    // later, at the end of the test.
    m_Device.reset();
    EXPECT_EQ(tex->Handle(), nullptr);
    EXPECT_EQ(tex->Device(), nullptr);
    // With no device left there is nothing to read, so the result is an empty image.
    EXPECT_TRUE(target->ReadBack().Empty());
}

TEST_F(GfxTest, DestroyingTheCurrentTargetFallsBackToTheScreen) {
    auto target = Texture::CreateRenderTarget(*m_Device, 4, 4);
    m_Device->SetTarget(target.get());
    // A texture cannot be read and written in the same draw, so the quad is refused with a
    // warning.
    Rect(target.get(), 0, 0, 4, 4, {255, 255, 255, 255});
    EXPECT_TRUE(LogCapture::Contains("cannot be drawn into itself"));
    // The device has to forget the target as it is destroyed, or its pointer would dangle; the
    // clear below then reaches the screen.
    target.reset();
    EXPECT_EQ(m_Device->Target(), nullptr);
    m_Device->SetClearColor({9, 8, 7, 255});
    m_Device->Clear();
    EXPECT_TRUE(Near(Pixel(1, 1), {9, 8, 7, 255}, 0));
}

} // namespace
} // namespace engine
