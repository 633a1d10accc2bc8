/*
 * Builds small worlds on a 160 by 120 screen, draws them and compares single pixels read back from
 * the device with the expected colours. The fixture makes cameras and sprites, draws a frame, and
 * turns world points into pixels with the same camera that drew them, so a check needs no
 * hand-computed screen position. A test changes the scene, draws again and then reads, because a
 * pixel shows only the last drawn frame. Asset tests add a scratch folder as asset root, and
 * several tests also read the captured log for warnings.
 */
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/mesh.h"
#include "engine/render/render_module.h"

#include <gtest/gtest.h>

#include "support/draw_fixture.h"
#include "support/scratch_dir.h"
#include "support/temp_assets_fixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace engine {
namespace {

// With 10 pixels to a unit, the default camera at the origin sees x from -8 to 8 and y from -6 to
// 6.
constexpr int kW = 160;
constexpr int kH = 120;
// Orthographic size 6 on a 120 px tall screen: 10 px per world unit.
constexpr float kOrtho = 6.0f;
// The same scale as the default camera's screen, so one sprite pixel covers one screen pixel.
constexpr float kPpu = 10.0f;

constexpr SDL_Color kRed{255, 0, 0, 255};
constexpr SDL_Color kGreen{0, 255, 0, 255};
constexpr SDL_Color kBlue{0, 0, 255, 255};
constexpr SDL_Color kWhite{255, 255, 255, 255};
// Screen parts that no camera covers are black too, so a test that must tell the two apart passes
// another background colour.
constexpr Color kBackground{0, 0, 0, 1};

::testing::AssertionResult Near(SDL_Color got, SDL_Color want, int tolerance = 3) {
    // Alpha is not compared. The small default tolerance allows for rounding in blending, and
    // tests with colour gradients pass a larger one.
    const bool ok = std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
                    std::abs(got.b - want.b) <= tolerance;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want (" << int(want.r)
           << "," << int(want.g) << "," << int(want.b) << ")";
}

// w x h pixels: the left half `left`, the right half `right`.
Image Halves(int w, int h, SDL_Color left, SDL_Color right) {
    Image img = Image::Filled(w, h, left);
    // With an odd width the extra column goes to the right half, since w / 2 rounds down.
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            img.Set(x, y, right);
    return img;
}

std::shared_ptr<Sprite> Solid(SDL_Color c, int size = 20) {
    // The default 20 pixels at 10 per unit give a square of 2 by 2 units, reaching one unit to
    // each side of its object.
    return Sprite::Create("solid", Image::Filled(size, size, c), {0.5f, 0.5f}, kPpu);
}

// Tests share these helpers and the world, module and device of the base fixture. Cameras stand at
// z = -10 by default and look along +z, so a smaller z is nearer.
class RenderTest : public DrawWorldTest<kW, kH> {
protected:
    Camera* MakeCamera(glm::vec3 pos = {0, 0, -10}, float size = kOrtho, Color bg = kBackground) {
        // The camera gets no tag, so a test that wants it to be the main camera by tag must set
        // that itself.
        SceneObject* o = m_World->CreateObject("Camera");
        o->SetPosition(pos);
        auto* cam = o->AddComponent<Camera>();
        cam->m_OrthographicSize = size;
        cam->m_BackgroundColor = bg;
        return cam;
    }
    SpriteRenderer* MakeSprite(std::shared_ptr<Sprite> sprite, glm::vec3 pos,
                               const std::string& name = "Sprite") {
        SceneObject* o = m_World->CreateObject(name);
        o->SetPosition(pos);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->SetSprite(std::move(sprite));
        return r;
    }
    // Screen pixel under screen point (x, y) (bottom-left origin) of the last drawn frame.
    SDL_Color At(float x, float y) {
        // Pixel rows count from the top: the screen centre (80, 60) becomes column 80, row 119 -
        // 60 = 59.
        const int px = int(std::floor(x)), py = kH - 1 - int(std::floor(y));
        // Reads from the device and draws nothing, so a change to the scene is seen here only
        // after another Draw.
        return m_Device->ReadPixels(SDL_Rect{px, py, 1, 1}).At(0, 0);
    }
    // Screen pixel that shows world point `p` through `cam`.
    SDL_Color AtWorld(const Camera& cam, glm::vec3 p) {
        // The camera must still have the position, size and viewport it had at the draw, or the
        // point lands on the wrong pixel.
        const glm::vec3 s = cam.WorldToScreenPoint(p);
        return At(s.x, s.y);
    }
    // Draws without stepping the world, so no time passes and a component change alone explains a
    // new picture.
    void Draw() { m_Module->DrawFrame(); }
};

// ---- camera ---------------------------------------------------------------------------------------

struct CameraCase {
    // One camera setup: the viewport as fractions of the screen, then place, turn and orthographic
    // size. The name becomes part of the test's name.
    const char* name;
    Rect rect;
    glm::vec3 position;
    glm::vec3 euler;
    float size;
};

class RenderCameraTest : public RenderTest, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(RenderCameraTest, ScreenWorldScreenRoundTripsAndMatchesWhatIsDrawn) {
    const CameraCase& c = GetParam();
    // This is 0.2 of 255, the background set below. It differs from black, so the edge of the
    // viewport can be found.
    const SDL_Color grey{51, 51, 51, 255};
    Camera* cam = MakeCamera(c.position, c.size, Color(0.2f, 0.2f, 0.2f, 1));
    cam->Owner()->SetEulerAngles(c.euler);
    cam->m_Rect = c.rect;
    // The viewport in pixels with a bottom-left origin: the inset case gives x 40, y 12, width 80
    // and height 72.
    const Rect px = cam->PixelRect();

    for (glm::vec2 sp :
         {glm::vec2(px.x + 3, px.y + 5), px.Center(), glm::vec2(px.xMax() - 7, px.yMax() - 2)}) {
        // The third value is the distance ahead of the camera, which must come back unchanged from
        // the opposite conversion.
        const glm::vec3 world = cam->ScreenToWorldPoint({sp, 10});
        const glm::vec3 back = cam->WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, sp.x, 1e-3f);
        EXPECT_NEAR(back.y, sp.y, 1e-3f);
        EXPECT_NEAR(back.z, 10, 1e-4f);
        const glm::vec3 vp = cam->WorldToViewportPoint(world);
        const glm::vec3 w2 = cam->ViewportToWorldPoint(vp);
        EXPECT_NEAR(glm::distance(w2, world), 0, 1e-4f);
        const Ray ray = cam->ScreenPointToRay({sp, 0});
        // The ray starts on the near plane and not at the camera, so the point 10 ahead of the
        // camera is reached after 10 minus the near distance.
        EXPECT_NEAR(glm::distance(ray.GetPoint(10 - cam->m_NearClipPlane), world), 0, 1e-3f);
    }
    // The viewport's centre is straight ahead of the camera and its top edge one orthographic size up.
    const glm::vec3 centre = cam->ViewportToWorldPoint({0.5f, 0.5f, 10});
    const glm::vec3 top = cam->ViewportToWorldPoint({0.5f, 1.0f, 10});
    // The offset goes through TransformDirection, so this also holds for the camera turned by 30
    // degrees.
    EXPECT_NEAR(glm::distance(centre, c.position + cam->Owner()->TransformDirection({0, 0, 10})), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(top, centre), c.size, 1e-4f);

    // What the conversions say is where it is drawn: a small green square shows at its screen point.
    const glm::vec3 spot = cam->ScreenToWorldPoint({px.x + px.width * 0.7f, px.y + px.height * 0.3f, 10});
    // The square is 0.4 units wide and sits off the viewport's centre, at 70 and 30 percent, so
    // swapped or mirrored axes would miss it.
    SpriteRenderer* r = MakeSprite(Solid(kGreen, 4), spot);
    // Turns the square with the camera, so it is seen straight on and upright in the turned case.
    r->Owner()->SetRotation(cam->Owner()->Rotation());
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, spot), kGreen));
    // The background fills the viewport and nothing else.
    EXPECT_TRUE(Near(At(px.x + 1, px.y + 1), grey));
    // A viewport that starts at the screen edge has no pixel beside it to read. The full case
    // skips both checks, the turned one tests only the left side, and the inset one tests both.
    if (px.x >= 1) {
        EXPECT_TRUE(Near(At(px.x - 1, px.y + 1), {0, 0, 0, 255}));
    }
    if (px.y >= 1) {
        EXPECT_TRUE(Near(At(px.x + 1, px.y - 1), {0, 0, 0, 255}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Render, RenderCameraTest,
    ::testing::Values(CameraCase{"Full", {0, 0, 1, 1}, {0, 0, -10}, {0, 0, 0}, kOrtho},
                      CameraCase{"Inset", {0.25f, 0.1f, 0.5f, 0.6f}, {4, -2, -10}, {0, 0, 0}, 3},
                      CameraCase{"Turned", {0.5f, 0, 0.5f, 1}, {-3, 1, -5}, {0, 0, 30}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, MainCameraIsTheTaggedOneElseTheFirst) {
    // With no camera in the world the answer is null, so callers have to expect that.
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* first = MakeCamera();
    Camera* second = MakeCamera();
    EXPECT_EQ(Camera::Main(), first);
    second->Owner()->SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), second);
    // A disabled camera does not count even with the tag, and the choice falls back to the first
    // one.
    second->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first);
}

TEST_F(RenderTest, ScreenCameraWithPartialViewportLeavesTheRestBlack) {
    Camera* cam = MakeCamera({0, 0, -10}, kOrtho, Color(1, 1, 1, 1));
    // Only the right half, x from 80 to 160, belongs to the camera. The checks read the middle of
    // each half, at x = 120 and x = 40.
    cam->m_Rect = {0.5f, 0, 0.5f, 1};
    Draw();
    EXPECT_TRUE(Near(At(kW * 0.75f, kH * 0.5f), kWhite));
    EXPECT_TRUE(Near(At(kW * 0.25f, kH * 0.5f), {0, 0, 0, 255}));
}

// ---- sprites and order ----------------------------------------------------------------------------

TEST_F(RenderTest, HalfTurnAboutYMirrorsASprite) {
    // The field left is the colour expected one unit left of the centre. On the right the test
    // only asks that this colour is absent.
    struct Case {
        glm::vec3 euler;
        bool flipX;
        SDL_Color left;
    };
    const Case cases[] = {
        {{0, 0, 0}, false, kRed},  {{0, 180, 0}, false, kBlue}, {{0, 0, 0}, true, kBlue},
        {{0, 180, 0}, true, kRed}, {{0, 0, 180}, false, kBlue}, // a half turn in the picture plane puts the
                                                                // right half on the left
    };
    Camera* cam = MakeCamera();
    SpriteRenderer* r =
        MakeSprite(Sprite::Create("halves", Halves(40, 20, kRed, kBlue), {0.5f, 0.5f}, kPpu), {0, 0, 0});
    for (const Case& c : cases) {
        // One renderer serves all cases, so both the turn and the flip are written each time and
        // nothing carries over from the case before.
        r->Owner()->SetEulerAngles(c.euler);
        r->m_FlipX = c.flipX;
        Draw();
        SCOPED_TRACE(testing::Message()
                     << "euler y " << c.euler.y << " z " << c.euler.z << " flipX " << c.flipX);
        // After a half turn about y the camera looks at the sprite's back, so this also shows that
        // a sprite is drawn from both sides.
        EXPECT_TRUE(Near(AtWorld(*cam, {-1, 0.3f, 0}), c.left));
        EXPECT_FALSE(Near(AtWorld(*cam, {1, 0.3f, 0}), c.left));
    }
}

TEST_F(RenderTest, NearerCoversFartherThenSortingOrderThenRenderQueue) {
    struct Case {
        const char* what;
        float zRed, zBlue;
        int orderRed, orderBlue;
        int queueRed, queueBlue;
        bool blueFirst; // created first
        SDL_Color seen;
    };
    // The rules rank as render queue, depth, sorting order, creation. A case sets a weaker rule
    // against a stronger one: in the third, blue has order 5 but lies at z = 1, so red at z = 0
    // still covers it.
    const Case cases[] = {
        {"blue nearer", 1, 0, 0, 0, 3000, 3000, false, kBlue},
        {"blue nearer, made first", 1, 0, 0, 0, 3000, 3000, true, kBlue},
        {"red nearer despite order", 0, 1, 0, 5, 3000, 3000, true, kRed},
        {"same z: higher sorting order on top", 0, 0, 2, 1, 3000, 3000, true, kRed},
        {"same z and order: made last on top", 0, 0, 0, 0, 3000, 3000, true, kRed},
        {"later queue on top even when farther", 5, 0, 0, 0, 3100, 3000, false, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sprites of the previous case would cover or tie with the new ones, so each case starts
        // in an empty world.
        FreshWorld();
        Camera* cam = MakeCamera();
        // Creation order is part of the test. The table's flag decides which colour is made first,
        // and the pointers are sorted back into red and blue afterwards.
        SpriteRenderer* first =
            MakeSprite(Solid(c.blueFirst ? kBlue : kRed), {0, 0, c.blueFirst ? c.zBlue : c.zRed});
        SpriteRenderer* second =
            MakeSprite(Solid(c.blueFirst ? kRed : kBlue), {0, 0, c.blueFirst ? c.zRed : c.zBlue});
        SpriteRenderer* red = c.blueFirst ? second : first;
        SpriteRenderer* blue = c.blueFirst ? first : second;
        red->m_SortingOrder = c.orderRed;
        blue->m_SortingOrder = c.orderBlue;
        // GetMaterial gives the renderer its own material, so the queue set for red does not reach
        // blue.
        red->GetMaterial()->SetRenderQueue(c.queueRed);
        blue->GetMaterial()->SetRenderQueue(c.queueBlue);
        Draw();
        EXPECT_TRUE(Near(AtWorld(*cam, {0, 0, 0}), c.seen));
    }
}

// Two boxes at one depth, red (a child) made first: what is drawn on top must be what a touch ray finds.
TEST_F(RenderTest, OnADepthTieTheOneDrawnOnTopIsTheOneTheCameraRayPicks) {
    // The function after runs when both objects exist and before the draw, and is the place where
    // a case moves something in or out of the tie.
    struct Case {
        const char* what;
        float blueZ;
        std::function<void(SceneObject& red, SceneObject& redParent)> after;
        SDL_Color seen;
    };
    // At equal depth the object that came to that depth last is on top. Leaving and coming back
    // counts as a new arrival, also when a parent causes the move, while a move that keeps z does
    // not.
    const Case cases[] = {
        {"both made at the tie: made last on top", 0, [](SceneObject&, SceneObject&) {}, kBlue},
        {"red came back to the tie last", 0,
         [](SceneObject& red, SceneObject&) {
             red.SetPosition({0, 0, 1});
             red.SetPosition({0, 0, 0});
         },
         kRed},
        {"red's parent brought it to the tie last", 1,
         [](SceneObject&, SceneObject& parent) {
             parent.SetPosition({0, 0, 1});
         },
         kRed},
        {"a sideways move keeps its place", 0,
         [](SceneObject& red, SceneObject&) {
             red.SetPosition({0.1f, 0, 0});
         },
         kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshWorld();
        Camera* cam = MakeCamera();
        SceneObject* redParent = m_World->CreateObject("RedParent");
        SceneObject* red = MakeSprite(Solid(kRed), {0, 0, 0}, "Red")->Owner();
        // The parent stands at the origin, so taking it does not move red away from z = 0.
        red->SetParent(redParent);
        SceneObject* blue = MakeSprite(Solid(kBlue), {0, 0, c.blueZ}, "Blue")->Owner();
        // The boxes are as large as the sprites, 20 pixels at 10 per unit, so the ray meets what
        // the eye sees.
        for (SceneObject* o : {red, blue})
            o->AddComponent<BoxCollider2D>()->SetSize({2, 2});
        c.after(*red, *redParent);
        // The comparison is exact: with any difference in z the case would test plain depth order
        // and not the tie.
        ASSERT_EQ(red->Position().z, blue->Position().z);
        Draw();
        EXPECT_TRUE(Near(AtWorld(*cam, {0, 0, c.blueZ}), c.seen));
        // The ray leaves the camera through the centre of the view and passes through both boxes,
        // so the pick has to choose between them.
        const SceneObject* picked =
            Physics2D::GetRayIntersection(cam->Owner()->Position(), {0, 0, 1}).Object();
        // Only red has a full red channel, so the expected colour also tells which object the ray
        // must return.
        EXPECT_EQ(picked, c.seen.r == 255 ? red : blue);
    }
}

TEST_F(RenderTest, CullingMaskHidesALayerAndClipPlanesHideWhatIsBehind) {
    Camera* cam = MakeCamera();
    SpriteRenderer* r = MakeSprite(Solid(kGreen), {0, 0, 0});
    r->Owner()->SetLayer(8);
    // The mask has one bit for each layer. Clearing bit 8 hides layer 8 and leaves the others
    // visible.
    cam->m_CullingMask = ~(1 << 8);
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {0, 0, 0}), {0, 0, 0, 255}));
    // A renderer dropped by the mask is counted as culled, so the black pixel is known to come
    // from culling.
    EXPECT_EQ(m_Module->Stats().culled, 1);
    cam->m_CullingMask = 1 << 8;
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {0, 0, 0}), kGreen));
    // The camera stands at z = -10 and looks along +z, so z = -20 is ten units behind it although
    // x and y are still centred.
    r->Owner()->SetPosition({0, 0, -20}); // behind the camera
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {0, 0, 0}), {0, 0, 0, 255}));
}

TEST_F(RenderTest, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
    Camera* cam = MakeCamera();
    SpriteRenderer* r = MakeSprite(Solid(kGreen), {0, 0, 0});
    // Two separate switches can hide the sprite, the renderer's own and the object's, and both
    // must be on for the last draw to show it.
    r->SetEnabled(false);
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {0, 0, 0}), {0, 0, 0, 255}));
    r->SetEnabled(true);
    r->Owner()->SetActive(false);
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {0, 0, 0}), {0, 0, 0, 255}));
    r->Owner()->SetActive(true);
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {0, 0, 0}), kGreen));
    Destroy(r->Owner());
    // The world is stepped between the destroy and the check, and the module's list must then have
    // let go of the renderer.
    m_World->Step(1 / 60.f);
    EXPECT_TRUE(m_Module->Renderers().empty());
}

// ---- materials ------------------------------------------------------------------------------------

TEST_F(RenderTest, AlphaHalvesTheColourOverWhiteOnlyOnTheInstancedRenderer) {
    Camera* cam = MakeCamera({0, 0, -10}, kOrtho, Color(1, 1, 1, 1));
    auto shared = Material::Create("Sprite", "Shared");
    SpriteRenderer* a = MakeSprite(Solid(kRed), {-3, 0, 0});
    SpriteRenderer* b = MakeSprite(Solid(kRed), {3, 0, 0});
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    // GetMaterial gives this renderer a copy of the shared material, and the alpha goes into the
    // copy. The two checks below confirm that the shared one is a different object and has no such
    // property.
    a->GetMaterial()->SetFloat("_Alpha", 0.5f);
    EXPECT_NE(a->GetMaterial(), shared.get());
    EXPECT_FALSE(shared->HasProperty("_Alpha"));
    Draw();
    // Half red over white keeps red at 255 and leaves half of the white in green and blue, 127.5,
    // rounded to 128.
    EXPECT_TRUE(Near(AtWorld(*cam, {-3, 0, 0}), {255, 128, 128, 255}));
    EXPECT_TRUE(Near(AtWorld(*cam, {3, 0, 0}), kRed));
    // A change to the shared material reaches every renderer still sharing it.
    shared->SetColor(Color(0, 0, 0, 1));
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {3, 0, 0}), {0, 0, 0, 255}));
    // The left sprite took its copy before the shared colour changed, so it keeps its earlier
    // look.
    EXPECT_TRUE(Near(AtWorld(*cam, {-3, 0, 0}), {255, 128, 128, 255}));
}

TEST_F(RenderTest, TwoTextureDrawsTheLowerLayerInFrontWhenAsked) {
    Camera* cam = MakeCamera();
    SpriteRenderer* r = MakeSprite(Solid(kWhite), {0, 0, 0});
    // The pointer is kept, and later changes through it show at the next draw without being set on
    // the renderer again.
    Material* m = r->GetMaterial();
    m->SetShader("TwoTexture");
    // Upper garment covers the left half only, lower garment everything.
    m->SetTexture("_MainTex", Texture2D::FromImage("upper", Halves(20, 20, kRed, {0, 0, 0, 0})));
    m->SetTexture("_MainTex1", Texture2D::FromImage("lower", Image::Filled(20, 20, kBlue)));
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {-0.5f, 0, 0}), kRed));
    // The upper picture is transparent on this side, so the lower layer shows through.
    EXPECT_TRUE(Near(AtWorld(*cam, {0.5f, 0, 0}), kBlue));
    m->SetFloat("_LowerInFront", 1);
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {-0.5f, 0, 0}), kBlue));
    // A layer without a texture adds nothing, so with both removed the sprite's own white is left.
    m->SetTexture("_MainTex1", nullptr);
    m->SetTexture("_MainTex", nullptr);
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {-0.5f, 0, 0}), kWhite));
}

// A garment laid on a body keeps to the body: where the body picture is see-through, so is the
// layer; the order of the two garments follows "_LowerInFront", and changes show at the next draw.
TEST_F(RenderTest, TwoTextureLayersStayInsideTheSpritesOutline) {
    // Three pictures of equal size lie on one quad: the body opaque on the left, the upper garment
    // opaque in the top half, the lower one opaque everywhere. The probe points pick one
    // combination each.
    Camera* cam = MakeCamera();
    // The body covers the left half of its quad only.
    SpriteRenderer* r =
        MakeSprite(Sprite::Create("body", Halves(20, 20, kWhite, {0, 0, 0, 0}), {0.5f, 0.5f}, kPpu), {0, 0, 0});
    Material* m = r->GetMaterial();
    m->SetShader("TwoTexture");
    const glm::vec3 left{-0.5f, 0, 0}, right{0.5f, 0, 0}, top{-0.5f, 0.5f, 0}, bottom{-0.5f, -0.5f, 0};
    // The upper garment is drawn on the top half of its picture, the lower one covers all of it.
    Image upper = Image::Filled(20, 20, {0, 0, 0, 0});
    // Rows count from the top, so rows 0 to 9 are the upper half of the picture.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            upper.Set(x, y, kRed);
    m->SetTexture("_MainTex", Texture2D::FromImage("upper", upper));
    m->SetTexture("_MainTex1", Texture2D::FromImage("lower", Image::Filled(20, 20, kBlue)));
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, top), kRed));
    EXPECT_TRUE(Near(AtWorld(*cam, bottom), kBlue));
    // Both the body and the upper garment could be blamed for black here, but the lower garment is
    // opaque on this side, so only the body's outline can hide it.
    EXPECT_TRUE(Near(AtWorld(*cam, right), {0, 0, 0, 255})) << "the layers spill past the body";
    m->SetFloat("_LowerInFront", 1);
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, top), kBlue));
    EXPECT_TRUE(Near(AtWorld(*cam, right), {0, 0, 0, 255}));
    m->SetTexture("_MainTex1", nullptr);
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, top), kRed));
    // With the lower garment gone and the upper one empty in this half, the body itself shows.
    EXPECT_TRUE(Near(AtWorld(*cam, bottom), kWhite));
    EXPECT_TRUE(Near(AtWorld(*cam, left + glm::vec3(0, -0.2f, 0)), kWhite));
}

TEST_F(RenderTest, MaterialFileIsReadAndBadFieldsAreNamed) {
    const auto root = MakeScratchDir("kivo-render-materials");
    std::filesystem::create_directories(root / "materials");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the load below.
    std::ofstream(root / "materials" / "glass.json")
        << R"({ "shader": "Additive", "renderQueue": 2002, "colors": { "_Color": "#ff000080" },
               "floats": { "_Alpha": 0.25, "_Fill": "lots" }, "wobble": 1 })";
    // The roots are shared by all tests. They are put back before the first check, because a
    // failed ASSERT leaves the test at once and would keep the scratch folder in place.
    const auto roots = AssetDatabase::Roots();
    AssetDatabase::SetRoots({root.string()});
    // Load returns the general asset type. The cast is unchecked and relies on the kind passed to
    // it being the material kind.
    auto m = std::static_pointer_cast<Material>(AssetDatabase::Load(Material::kAssetKind, "glass"));
    AssetDatabase::SetRoots(roots);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Shader(), ShaderKind::Additive);
    EXPECT_EQ(m->Blend(), BlendMode::Additive);
    EXPECT_EQ(m->RenderQueue(), 2002);
    EXPECT_FLOAT_EQ(m->Alpha(), 0.25f);
    // The last two hex digits of the colour are alpha: 80 is 128 of 255, about 0.5.
    EXPECT_NEAR(m->GetColor().a, 128 / 255.0f, 1e-3f);
    // A text where a number belongs and an unknown key are both reported by name, while the fields
    // around them are still used.
    EXPECT_TRUE(LogCapture::Contains("floats._Fill"));
    EXPECT_TRUE(LogCapture::Contains("\"wobble\""));
    EXPECT_TRUE(LogCapture::Contains("glass.json"));
}

// ---- meshes, lines, trails ------------------------------------------------------------------------

std::shared_ptr<Mesh> QuadMesh(glm::vec2 lo, glm::vec2 hi, glm::vec2 uvMax) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{lo.x, lo.y, 0}, {lo.x, hi.y, 0}, {hi.x, hi.y, 0}, {hi.x, lo.y, 0}});
    // The corners start lower left and go clockwise, with v = 0 at the bottom. A uvMax of 2 lays
    // the picture twice along that side.
    mesh->SetUv({{0, 0}, {0, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

TEST_F(RenderTest, MeshDrawsWhereItsVerticesAreAndRepeatsItsTexture) {
    Camera* cam = MakeCamera();
    SceneObject* o = m_World->CreateObject("Floor");
    o->SetPosition({-6, -2, 0});
    // The vertices are local. With the object at (-6, -2) the mesh covers x from -6 to 2 and y
    // from -2 to 0 in the world.
    o->AddComponent<MeshFilter>()->SetSharedMesh(QuadMesh({0, 0}, {8, 2}, {2, 1}));
    auto* mr = o->AddComponent<MeshRenderer>();
    mr->GetMaterial()->SetMainTexture(Texture2D::FromImage("halves", Halves(8, 8, kRed, kBlue)));
    Draw();
    // u runs 0..2 across 8 units: red, blue, red, blue in 2-unit bands.
    const SDL_Color bands[] = {kRed, kBlue, kRed, kBlue};
    // The probes sit in the middle of the bands, at x = -5, -3, -1 and 1, away from the colour
    // borders.
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(Near(AtWorld(*cam, {-6 + 2 * k + 1, -1, 0}), bands[k])) << "band " << k;
    EXPECT_TRUE(Near(AtWorld(*cam, {-5, 0.5f, 0}), {0, 0, 0, 255})); // above the mesh
    // The bounds are in world space and so include the object's position.
    EXPECT_EQ(mr->GetBounds().Min(), glm::vec3(-6, -2, 0));

    // A texture offset of half a width shifts the bands by one.
    mr->GetMaterial()->SetMainTextureOffset({0.5f, 0});
    Draw();
    // Half a picture is one band, so band k now has the colour of band k + 1, and the last one
    // wraps round to red.
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(Near(AtWorld(*cam, {-6 + 2 * k + 1, -1, 0}), bands[(k + 1) % 4])) << "band " << k;
}

TEST_F(RenderTest, BadMeshIsReportedOnceAndNotDrawn) {
    MakeCamera();
    SceneObject* o = m_World->CreateObject("Broken");
    auto mesh = QuadMesh({0, 0}, {1, 1}, {1, 1});
    // The quad has four vertices, so the valid indices are 0 to 3, and 7 points past the end.
    mesh->SetTriangles({0, 1, 7});
    o->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    o->AddComponent<MeshRenderer>();
    // Two draws are needed to show that the warning is not repeated each frame. It has to name the
    // object and the bad index.
    Draw();
    Draw();
    EXPECT_EQ(LogCapture::Count("Broken"), 1);
    EXPECT_TRUE(LogCapture::Contains("index 7"));
}

TEST_F(RenderTest, LineDrawsABandOfItsWidthInWorldOrLocalSpace) {
    Camera* cam = MakeCamera();
    SceneObject* o = m_World->CreateObject("Line");
    o->SetPosition({0, 3, 0});
    auto* line = o->AddComponent<LineRenderer>();
    // The points are world positions by default. The object stands at y = 3, and the checks below
    // would miss if its place were added.
    line->SetPositions(std::vector<glm::vec3>{{-6, -3, 0}, {6, -3, 0}, {6, 2, 0}});
    line->SetWidth(1, 1);
    line->m_StartColor = line->m_EndColor = Color(0, 1, 0, 1);
    Draw();
    // A width of 1 puts half a unit on each side of the line at y = -3, so -3.3 is inside and -2.2
    // is outside.
    EXPECT_TRUE(Near(AtWorld(*cam, {0, -3.3f, 0}), kGreen));
    EXPECT_TRUE(Near(AtWorld(*cam, {0, -2.2f, 0}), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(AtWorld(*cam, {6.3f, 0, 0}), kGreen));
    EXPECT_TRUE(Near(AtWorld(*cam, {6.35f, -3.35f, 0}), kGreen)); // the mitred corner is filled

    line->m_UseWorldSpace = false; // now around the object at y = 3
    Draw();
    // The local y of -3 plus the object's 3 gives 0, so the band moves to the middle of the screen
    // and its old place is empty.
    EXPECT_TRUE(Near(AtWorld(*cam, {0, 0, 0}), kGreen));
    EXPECT_TRUE(Near(AtWorld(*cam, {0, -3, 0}), {0, 0, 0, 255}));

    // Colours blend from start to end along the length.
    line->m_UseWorldSpace = true;
    line->SetPositions(std::vector<glm::vec3>{{-6, 0, 0}, {6, 0, 0}});
    line->m_StartColor = Color(1, 0, 0, 1);
    line->m_EndColor = Color(0, 0, 1, 1);
    Draw();
    // This point lies 0.5 of 12 units along the line, about 4 percent: red is about 244 and blue
    // about 11.
    EXPECT_TRUE(Near(AtWorld(*cam, {-5.5f, 0, 0}), {244, 0, 11, 255}, 8));
    EXPECT_TRUE(Near(AtWorld(*cam, {0, 0, 0}), {128, 0, 128, 255}, 8));
}

TEST_F(RenderTest, TrailRecordsItsPathAndForgetsOldPoints) {
    Camera* cam = MakeCamera();
    SceneObject* o = m_World->CreateObject("Comet");
    auto* trail = o->AddComponent<TrailRenderer>();
    // The ten steps below take about 0.17 seconds, so none of their points is old enough to be
    // dropped.
    trail->m_Time = 0.5f;
    trail->m_StartWidth = trail->m_EndWidth = 0.6f;
    trail->m_StartColor = trail->m_EndColor = Color(0, 1, 0, 1);
    for (int f = 0; f < 10; ++f) {
        // The object moves before the step, and each step records the new place: ten steps, ten
        // points, from x = -5 to -0.5.
        o->SetPosition({-5 + f * 0.5f, 0, 0});
        m_World->Step(1 / 60.f);
    }
    EXPECT_EQ(trail->PositionCount(), 10);
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {-3, 0, 0}), kGreen));
    // The trail is 0.6 wide, so it reaches only 0.3 above its path.
    EXPECT_TRUE(Near(AtWorld(*cam, {-3, 1, 0}), {0, 0, 0, 255}));

    // With emitting off no new points are added, and 40 steps, about 0.67 seconds, are longer than
    // the half second a point lives.
    trail->m_Emitting = false;
    for (int f = 0; f < 40; ++f)
        m_World->Step(1 / 60.f);
    EXPECT_EQ(trail->PositionCount(), 0);

    trail->m_Emitting = true;
    m_World->Step(1 / 60.f);
    o->SetPosition({1, 1, 0});
    m_World->Step(1 / 60.f);
    // One point comes from the resting place and one from the place after the move. The points
    // that expired earlier do not return.
    EXPECT_EQ(trail->PositionCount(), 2);
    trail->Clear();
    EXPECT_EQ(trail->PositionCount(), 0);
}

// ---- render textures, assets, screenshots, overlays -----------------------------------------------

TEST_F(RenderTest, RenderTextureReadsBackWhatItsCameraSaw) {
    Camera* main = MakeCamera();
    // The subject is on layer 3, so the main camera could not show it directly, and blue on the
    // screen must have come through the photo.
    main->m_CullingMask = 1; // layer 0 only
    // A height of 3.2 units on 32 pixels gives 10 pixels to a unit.
    Camera* film = MakeCamera({50, 0, -10}, 1.6f, Color(1, 1, 1, 1));
    auto rt = RenderTexture::Create(32, 32, "Photo");
    film->SetTargetTexture(rt);
    SpriteRenderer* subject = MakeSprite(Solid(kBlue, 10), {50, 0.8f, 0});
    subject->Owner()->SetLayer(3);
    Draw();

    // The subject covers y from 0.3 to 1.3, which is rows 3 to 12 counted from the top, so row 8
    // is inside it and row 28 is background.
    const Image seen = rt->ReadPixels();
    ASSERT_EQ(seen.width, 32);
    EXPECT_TRUE(Near(seen.At(16, 8), kBlue));   // upper half: the sprite
    EXPECT_TRUE(Near(seen.At(16, 28), kWhite)); // bottom: background
    auto photo = rt->ToTexture2D("photo");
    // Texture pixels count y from the bottom, so row 8 from the top is y = 31 - 8 = 23.
    EXPECT_NEAR(photo->GetPixel(16, 23).b, 1.0f, 0.02f); // y up: the same upper pixel
    // The photo is a plain texture: a sprite of it draws on screen.
    MakeSprite(Sprite::Create("photo", photo, {}, {0.5f, 0.5f}, 10), {0, 0, 0});
    // At 10 pixels per unit the photo is as large on the screen as the scene it shows, so the
    // subject appears at y = 1 again.
    Draw();
    EXPECT_TRUE(Near(AtWorld(*main, {0, 1, 0}), kBlue));
    EXPECT_TRUE(Near(AtWorld(*main, {0, -1, 0}), kWhite));
}

class RenderAssetTest : public RenderTest {
protected:
    void SetUp() override {
        // The base fixture comes up first and goes down last, so the scratch asset root exists
        // only while the world and device do.
        RenderTest::SetUp();
        m_Assets.emplace("kivo-render-assets");
        m_Root = m_Assets->Dir();
        std::filesystem::create_directories(m_Root / "art" / "test");
    }
    void TearDown() override {
        // Resetting the optional ends the scratch root here, before the base teardown, and not
        // later when the fixture object is destroyed.
        m_Assets.reset();
        RenderTest::TearDown();
    }
    std::optional<ScratchAssetRoot> m_Assets;
    std::filesystem::path m_Root;
};

TEST_F(RenderAssetTest, MissingOrBrokenPngIsMagentaWithOneWarningNamingTheFile) {
    // The file exists but is no picture. The first name in the loop has no file at all, and both
    // must end in the same placeholder.
    std::ofstream(m_Root / "art" / "test" / "broken.png") << "not a png";
    Camera* cam = MakeCamera();
    for (const char* name : {"test/missing", "test/broken"}) {
        SCOPED_TRACE(name);
        // Empties the log for each name, so the count below belongs to this case alone.
        LogCapture::Clear();
        auto sprite = AssetRef<Sprite>();
        sprite.SetName(name);
        ASSERT_NE(sprite.Get(), nullptr);
        EXPECT_TRUE(sprite->IsPlaceholder());
        SpriteRenderer* r = MakeSprite(sprite.Shared(), {0, 0, 0});
        // A second reference with the same name must give the same sprite object, so the failed
        // load is not tried and reported again.
        AssetRef<Sprite> again;
        again.SetName(name);
        EXPECT_EQ(again.Get(), sprite.Get());
        // Drawing twice shows that the warning belongs to the load and not to the frame.
        Draw();
        Draw();
        EXPECT_TRUE(Near(AtWorld(*cam, {0, 0, 0}), {255, 0, 255, 255}));
        const std::string file = std::string(name) + ".png";
        EXPECT_EQ(LogCapture::Count(file), 1) << "warnings: " << LogCapture::Lines().size();
        EXPECT_GE(r->GetBounds().Size().x, 0.4f); // big enough to be seen
        // The sprite is removed before the next name, or its magenta would make that case pass as
        // well. A step of zero time is enough.
        Destroy(r->Owner());
        m_World->Step(0);
    }
}

TEST_F(RenderAssetTest, ManifestGivesPivotAndPixelsPerUnit) {
    // Two equal pictures, of which only the first has a manifest entry, so the second must fall
    // back to the defaults.
    SaveImagePng(Image::Filled(40, 20, kGreen), (m_Root / "art" / "test" / "bar.png").string());
    SaveImagePng(Image::Filled(40, 20, kGreen), (m_Root / "art" / "test" / "plain.png").string());
    std::ofstream(m_Root / "art" / "sprites.json")
        << R"({ "test/bar": { "pivot": [0, 0], "ppu": 10 }, "test/odd": { "pivot": "middle" } })";
    auto bar = Sprite::Load("test/bar");
    EXPECT_EQ(bar->Pivot(), glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(bar->PixelsPerUnit(), 10);
    // The size in units is pixels divided by pixels per unit: 40 / 10 by 20 / 10.
    EXPECT_EQ(bar->Size(), glm::vec2(4, 2));
    auto plain = Sprite::Load("test/plain");
    EXPECT_EQ(plain->Pivot(), Sprite::kDefaultPivot);
    EXPECT_FLOAT_EQ(plain->PixelsPerUnit(), Sprite::kDefaultPixelsPerUnit);
    // The faulty entry is reported although no sprite of that name is loaded here.
    EXPECT_TRUE(LogCapture::Contains("\"test/odd\", field \"pivot\""));

    // Drawn from its pivot: the bottom-left corner sits on the object.
    Camera* cam = MakeCamera();
    // With the pivot in the corner the bar covers x from 1 to 5 and y from 1 to 3. A centred pivot
    // would also cover x = 0.8, which is checked to be empty.
    MakeSprite(bar, {1, 1, 0});
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {1.2f, 1.2f, 0}), kGreen));
    EXPECT_TRUE(Near(AtWorld(*cam, {0.8f, 1.2f, 0}), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(AtWorld(*cam, {4.8f, 2.8f, 0}), kGreen));
}

TEST_F(RenderTest, SpritesLoadAndWorkWithoutAnyDevice) {
    // A second world without a device. It has to be current while it is used, and the fixture's
    // world is made current again at the end, before this one is destroyed.
    World w;
    w.MakeCurrent();
    SceneObject* o = w.CreateObject("NoScreen");
    auto* r = o->AddComponent<SpriteRenderer>();
    r->SetSprite(Solid(kRed));
    // The size comes from the image and its scale, 20 / 10, so bounds work with no texture on a
    // device.
    EXPECT_EQ(r->GetBounds().Size(), glm::vec3(2, 2, 0));
    w.Step(1 / 60.f); // no device: nothing drawn, nothing reported
    EXPECT_FALSE(
        RenderModule::Of(w).Screenshot((MakeScratchDir("kivo-no-screen") / "x.png").string()));
    EXPECT_TRUE(LogCapture::Contains("no graphics device"));
    m_World->MakeCurrent();
}

TEST_F(RenderTest, ScreenshotDrawsTheWorldWhenTheFrameWasNotDrawn) {
    MakeCamera({0, 0, -10}, kOrtho, Color(1, 1, 1, 1));
    MakeSprite(Solid(kRed), {0, 0, 0});
    const std::string path =
        (MakeScratchDir("kivo-render-shot") / "sub" / "shot.png").string();
    // Nothing has been drawn or stepped before this call, so the picture can only come from a draw
    // made by Screenshot. The sub folder does not exist yet either.
    ASSERT_TRUE(m_Module->Screenshot(path));
    auto image = LoadImageFile(path);
    ASSERT_TRUE(image);
    // The image's centre lies inside the red square of 20 pixels, and the pixel near the corner is
    // background.
    EXPECT_TRUE(Near(image->At(kW / 2, kH / 2), kRed));
    EXPECT_TRUE(Near(image->At(2, 2), kWhite));
}

TEST_F(RenderTest, OverlaysDrawAfterTheWorldInOrderWhileTheirHandleLives) {
    MakeCamera({0, 0, -10}, kOrtho, Color(1, 1, 1, 1));
    // The callbacks hold a reference to this list. It is declared before the handles and so
    // outlives them.
    std::vector<int> calls;
    // This one is added first but has the higher order, so the expected sequence 1, 2 cannot come
    // from the order of adding.
    auto late = m_Module->AddOverlay([&](GfxDevice&) { calls.push_back(2); }, 10);
    auto early = m_Module->AddOverlay(
        [&](GfxDevice& d) {
            calls.push_back(1);
            const glm::vec2 c[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
            // The corners are in pixels with y going down, so the quad fills the top-left 10 by
            // 10. With no texture it is plain blue.
            d.DrawQuad(nullptr, c, SDL_FRect{0, 0, 1, 1}, kBlue);
        },
        -5);
    m_World->Step(1 / 60.f);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_TRUE(Near(At(5, kH - 5), kBlue)); // over the camera's white, top-left corner
    // The two handles end in different ways: this one by Reset, the other by being moved into a
    // local that dies at its closing brace. Either must unregister the callback.
    late.Reset();
    { OverlayHandle moved = std::move(early); }
    calls.clear();
    m_World->Step(1 / 60.f);
    EXPECT_TRUE(calls.empty());
}

TEST(MeshTest, ClockwiseTrianglesFaceTheCamera) {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}); // clockwise seen from the camera (y up)
    m.SetTriangles({0, 1, 2});
    // For edges (0, 1, 0) and (1, 0, 0) the cross product is (0, 0, -1), which points back at a
    // camera looking along +z.
    m.RecalculateNormals();
    // Stops on a wrong count, because an empty list would let the loop below pass without checking
    // anything.
    ASSERT_EQ(m.Normals().size(), 3u);
    for (const glm::vec3& n : m.Normals())
        EXPECT_NEAR(n.z, -1.f, 1e-6f) << "the camera looks along +z";
}

} // namespace
} // namespace engine
