// A small scene built in code, drawn headless and saved as build/screenshots/engine_test_scene.png,
// so a person can look at what the renderer makes of sprites, turns, meshes, lines and textures.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_module.h"
#include "engine/ui/ui.h"

#include <gtest/gtest.h>

#include "support/draw_fixture.h"

#include <cmath>
#include <filesystem>

namespace engine {
namespace {

constexpr int kW = 1280;
constexpr int kH = 720;

// Drawn and expected colours are parsed by this one path, so the comparisons test the renderer and
// not two different colour conversions.
SDL_Color Hex(const char* hex) {
    Color c;
    Color::FromHex(hex, c);
    return ToSdlColor(c);
}

::testing::AssertionResult Near(SDL_Color got, SDL_Color want, int tolerance = 6) {
    // Each channel is compared by itself and alpha is left out. The bytes are promoted to int
    // before the subtraction, so a smaller got value gives a negative number and does not wrap.
    const bool ok = std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
                    std::abs(got.b - want.b) <= tolerance;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want (" << int(want.r)
           << "," << int(want.g) << "," << int(want.b) << ")";
}

// A soft disc with the house outline and a highlight, like the props.
Image Disc(int size, SDL_Color fill) {
    const SDL_Color outline = Hex("#5b4636");
    Image img = Image::Filled(size, size, {0, 0, 0, 0});
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distances are measured from the middle of the pixel, which keeps the disc symmetric
            // when size is even.
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Pixels past r - 1 keep the transparent fill, so the disc ends a pixel short of the
            // image edge.
            if (d > r - 1) continue;
            // The ring takes 4 percent of the size: for size 200, r is 100 and the outline covers
            // distances above 91 up to 99.
            SDL_Color c = d > r - size * 0.04f - 1 ? outline : fill;
            // Rows count downwards, so adding to both offsets puts the highlight up-left of the
            // centre. For size 200 it sits 35 pixels left and up, with a radius of 18.
            const float hx = dx + r * 0.35f, hy = dy + r * 0.35f;
            if (std::sqrt(hx * hx + hy * hy) < r * 0.18f) c = {255, 255, 255, 255};
            img.Set(x, y, c);
        }
    return img;
}

Image Halves(int w, int h, SDL_Color left, SDL_Color right) {
    Image img = Image::Filled(w, h, left);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            img.Set(x, y, right);
    return img;
}

Image Planks() {
    Image img = Image::Filled(64, 16, Hex("#c98f5e"));
    // The split is uneven on purpose of the loop bounds: columns 0 to 29 stay light and 30 to 63
    // turn dark.
    for (int y = 0; y < 16; ++y)
        for (int x = 30; x < 64; ++x)
            img.Set(x, y, Hex("#a86b43"));
    return img;
}

std::shared_ptr<Mesh> Quad(glm::vec2 lo, glm::vec2 hi, glm::vec2 uvMax) {
    auto mesh = std::make_shared<Mesh>();
    // The corners run lower left, upper left, upper right, lower right, which is clockwise for a
    // camera looking along +z. The texture coordinates and the triangle indices below rely on this
    // order.
    mesh->SetVertices({{lo.x, lo.y, 0}, {lo.x, hi.y, 0}, {hi.x, hi.y, 0}, {hi.x, lo.y, 0}});
    // Values of uvMax above 1 make the texture repeat, and v is 0 along the bottom edge.
    mesh->SetUv({{0, 0}, {0, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

class RenderScreenshotTest : public DrawWorldTest<kW, kH> {
protected:
    SceneObject* Object(const std::string& name, glm::vec3 pos) {
        SceneObject* o = m_World->CreateObject(name);
        o->SetPosition(pos);
        return o;
    }
    // The parameter type is written engine::Sprite because inside this class the plain name finds
    // this method. Before a double colon only types and namespaces are looked up, so
    // Sprite::Create still works in the test body.
    SpriteRenderer* Sprite(const std::string& name, std::shared_ptr<engine::Sprite> s, glm::vec3 pos) {
        auto* r = Object(name, pos)->AddComponent<SpriteRenderer>();
        r->SetSprite(std::move(s));
        return r;
    }
    SDL_Color At(const Image& shot, const Camera& cam, glm::vec3 world) {
        const glm::vec3 s = cam.WorldToScreenPoint(world);
        // Screen points count y from the bottom and image rows count from the top. World (0, 0)
        // under the main camera is screen (640, 360), which is row 719 - 360 = 359.
        return shot.At(int(std::floor(s.x)), kH - 1 - int(std::floor(s.y)));
    }
};

TEST_F(RenderScreenshotTest, TestSceneLooksRight) {
    // The main camera as the house uses it: one floor (7 units) tall.
    SceneObject* camObj = Object("Main Camera", {0, 0, -10});
    // Three cameras live in this scene, and Camera::Main prefers the tagged one over the one made
    // first.
    camObj->SetTag("MainCamera");
    auto* cam = camObj->AddComponent<Camera>();
    // This is half the visible height, so a unit is 720 / 7, about 103 pixels, and the view
    // reaches about 6.22 units to each side.
    cam->m_OrthographicSize = 3.5f;
    Color::FromHex("#f7e6c4", cam->m_BackgroundColor);

    // Floor: a mesh repeating a plank texture six times.
    SceneObject* floor = Object("Floor", {0, 0, 2});
    // At 12.8 units the strip is wider than the view, and its lower edge meets the bottom of the
    // screen. Each of the six repeats is about 2.13 units wide.
    floor->AddComponent<MeshFilter>()->SetSharedMesh(Quad({-6.4f, -3.5f}, {6.4f, -2.3f}, {6, 1}));
    floor->AddComponent<MeshRenderer>()->GetMaterial()->SetMainTexture(
        Texture2D::FromImage("planks", Planks()));

    // A mesh with a colour per corner.
    SceneObject* fan = Object("Fan", {-4.6f, 1.6f, 1});
    auto fanMesh = std::make_shared<Mesh>();
    fanMesh->SetVertices({{0, 0, 0}, {-1, -0.9f, 0}, {0, 1.3f, 0}, {1, -0.9f, 0}});
    fanMesh->SetColors({Color(1, 1, 1, 1), Color(0.94f, 0.44f, 0.42f, 1), Color(0.5f, 0.7f, 0.84f, 1),
                        Color(0.56f, 0.82f, 0.62f, 1)});
    // All three triangles share vertex 0, and the last one goes back to vertex 1 to close the
    // ring.
    fanMesh->SetTriangles({0, 1, 2, 0, 2, 3, 0, 3, 1});
    fan->AddComponent<MeshFilter>()->SetSharedMesh(fanMesh);
    fan->AddComponent<MeshRenderer>();

    // Three discs overlapping: the nearest (smallest z) covers, whatever the creation order.
    const char* accents[] = {"#7fb3d5", "#f7b267", "#ef6f6c"};
    const float zs[] = {0.0f, 0.5f, 1.0f};
    // The nearest disc is made first. If creation order decided, the last and farthest one would
    // cover it.
    for (int k = 0; k < 3; ++k)
        Sprite("Disc" + std::to_string(k), Sprite::Create("disc", Disc(200, Hex(accents[k]))),
               {-1.6f + k * 0.55f, 0.9f - k * 0.2f, zs[k]});
    // Same z: sorting order decides.
    auto green = Sprite("Green", Sprite::Create("disc", Disc(160, Hex("#8fd19e"))), {1.6f, 1.2f, 0});
    auto purple = Sprite("Purple", Sprite::Create("disc", Disc(160, Hex("#b39ddb"))), {2.1f, 1.2f, 0});
    // Green is made before purple, and on a full tie the later one wins, so green is on top only
    // through this order.
    green->m_SortingOrder = 1;
    purple->m_SortingOrder = 0;

    // A flag, as made and turned half about y, and a card turned 30 degrees in the picture plane.
    auto flag = Sprite::Create("flag", Halves(120, 80, Hex("#ef6f6c"), Hex("#7fb3d5")));
    Sprite("Flag", flag, {-1.6f, -1.3f, 0});
    // Both flags share one sprite, so a difference between them can come only from the turn.
    Sprite("FlagTurned", flag, {0.0f, -1.3f, 0})->Owner()->SetEulerAngles({0, 180, 0});
    Sprite("Card", Sprite::Create("card", Halves(140, 90, Hex("#f7b267"), Hex("#8fd19e"))), {1.8f, -1.3f, 0})
        ->Owner()
        ->SetEulerAngles({0, 0, 30});

    // Real baked art from the house, if present: the toy car as drawn and mirrored.
    auto car = Sprite::Load("props/toy_car");
    Sprite("Car", car, {3.6f, -2.3f, 0.5f});
    Sprite("CarMirrored", car, {5.0f, -2.3f, 0.5f})->m_FlipX = true;

    // A rounded outline around the discs, closed.
    auto* outline = Object("Outline", {0, 0, -0.5f})->AddComponent<LineRenderer>();
    outline->SetPositions(
        std::vector<glm::vec3>{{-2.7f, -0.3f, 0}, {3.1f, -0.3f, 0}, {3.1f, 2.3f, 0}, {-2.7f, 2.3f, 0}});
    // Joins the last point to the first, which draws the left side of the frame.
    outline->m_Loop = true;
    outline->m_NumCornerVertices = 5;
    // A width of 0.06 is about 6 pixels here, so the outline check has to aim at the middle of the
    // bottom edge, y = -0.3.
    outline->SetWidth(0.06f, 0.06f);
    Color::FromHex("#5b4636", outline->m_StartColor);
    // A line blends from its start colour to its end colour, so equal ends give one plain colour.
    outline->m_EndColor = outline->m_StartColor;

    // A photo corner far away filmed into a render texture, shown on a quad in the scene.
    auto photo = RenderTexture::Create(128, 128, "PhotoCorner");
    SceneObject* filmObj = Object("Photo Camera", {40, 0, -10});
    auto* film = filmObj->AddComponent<Camera>();
    film->m_OrthographicSize = 1;
    film->SetTargetTexture(photo);
    Color::FromHex("#f5d3dc", film->m_BackgroundColor);
    // At x = 40 the subject is far outside the main view and can reach the screen only through the
    // photo.
    Sprite("Subject", Sprite::Create("subject", Disc(180, Hex("#b39ddb"))), {40, 0, 0});
    SceneObject* frame = Object("Photo", {4.6f, -0.2f, 0});
    frame->AddComponent<MeshFilter>()->SetSharedMesh(Quad({-0.6f, -0.6f}, {0.6f, 0.6f}, {1, 1}));
    // The quad gets the texture before anything has been filmed into it, and shows what the camera
    // draws there later.
    frame->AddComponent<MeshRenderer>()->GetMaterial()->SetMainTexture(photo);

    // A second screen camera with its own viewport, like the character panel.
    SceneObject* panelObj = Object("Panel Camera", {-40, 0, -10});
    auto* panel = panelObj->AddComponent<Camera>();
    panel->m_OrthographicSize = 1.2f;
    panel->m_Rect = {0.78f, 0.62f, 0.2f, 0.33f};
    // The panel lies inside the area the main camera fills, so it has to be drawn after that
    // camera to stay visible.
    panel->m_Depth = 1;
    Color::FromHex("#d9ecf2", panel->m_BackgroundColor);
    Sprite("PanelDisc", Sprite::Create("disc", Disc(200, Hex("#8fd19e"))), {-40, 0, 0});

    // A trail left by an object swept along a wave.
    SceneObject* comet = Object("Comet", {-6, -2, -1});
    auto* trail = comet->AddComponent<TrailRenderer>();
    // The sweep below lasts 41 steps, about 0.7 seconds, so no trail point grows old enough to
    // vanish before the picture is taken.
    trail->m_Time = 10;
    trail->m_StartWidth = 0.25f;
    trail->m_EndWidth = 0.02f;
    Color::FromHex("#ef6f6c", trail->m_StartColor);
    trail->m_EndColor = Color(1, 0.7f, 0.4f, 0.2f);
    for (int f = 0; f <= 40; ++f) {
        // The move comes before the step, so the step sees the new place. The object travels from
        // x = -6 to -2.8 over almost two waves.
        comet->SetPosition({-6.0f + f * 0.08f, -1.9f + 0.35f * std::sin(f * 0.3f), -1});
        m_World->Step(1 / 60.f);
    }

    // The UI canvas draws last, over the world: a title bar with Latin and CJK text.
    SceneObject* canvas = m_World->CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* bar = m_World->CreateObject("Bar", canvas);
    RectTransform* barRect = RectTransform::Of(bar);
    // The anchors span the whole top edge. With the pivot on the top and a size delta of (0, 47),
    // the bar is as wide as its parent and hangs 47 down.
    barRect->SetAnchors({0, 1}, {1, 1});
    barRect->SetPivot({0.5f, 1});
    barRect->SetSizeDelta({0, 47});
    barRect->SetAnchoredPosition({0, 0});
    bar->AddComponent<UIImage>()->SetColor({91 / 255.f, 70 / 255.f, 54 / 255.f, 0.85f});
    SceneObject* label = m_World->CreateObject("Label", bar);
    RectTransform* labelRect = RectTransform::Of(label);
    labelRect->SetAnchors({0, 0}, {1, 1});
    // Anchors in the parent's corners and no extra size make the label exactly as large as the
    // bar, so centred text is centred in the bar.
    labelRect->SetSizeDelta({0, 0});
    Text* title = label->AddComponent<Text>();
    title->SetText("Kivo House  娃娃屋");
    title->SetFontSize(30);
    title->SetColor({1, 1, 1, 1});
    title->SetAlignment(TextAnchor::MiddleCenter);
    // The steps in the loop ran before the canvas existed, so this is the first one that includes
    // it.
    m_World->Step(1 / 60.f);

    const std::filesystem::path dir = std::filesystem::path(KIVO_BUILD_ASSETS).parent_path() / "screenshots";
    const std::string path = (dir / "engine_test_scene.png").string();
    // Removes the picture of an earlier run, so that a failed save cannot pass by loading the old
    // file. A missing file is no error here.
    std::filesystem::remove(path);
    // These checks stop the test, because the code below dereferences the loaded image.
    ASSERT_TRUE(m_Module->Screenshot(path));
    auto shot = LoadImageFile(path);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, kW);

    // An orthographic view maps a point to the same pixel at any depth, so the z given to these
    // lookups does not matter.
    EXPECT_TRUE(Near(At(*shot, *cam, {-5.5f, 3.0f - 0.1f - 0.6f, 5}), Hex("#f7e6c4"))) << "background";
    const SDL_Color plank = At(*shot, *cam, {0.1f, -2.9f, 2});
    EXPECT_TRUE(Near(plank, Hex("#c98f5e")) || Near(plank, Hex("#a86b43"))) << "floor";
    EXPECT_TRUE(Near(At(*shot, *cam, {-1.25f, 0.8f, 0}), Hex("#7fb3d5"))) << "nearest disc on top";
    EXPECT_TRUE(Near(At(*shot, *cam, {1.8f, 1.2f, 0}), Hex("#8fd19e"))) << "higher sorting order on top";
    EXPECT_TRUE(Near(At(*shot, *cam, {-1.9f, -1.3f, 0}), Hex("#ef6f6c"))) << "flag left half";
    EXPECT_TRUE(Near(At(*shot, *cam, {-0.3f, -1.3f, 0}), Hex("#7fb3d5"))) << "turned flag left half";
    // The card turned 30 degrees: its orange half lies up-left of its centre.
    EXPECT_TRUE(Near(At(*shot, *cam, {1.8f - 0.2f, -1.3f + 0.12f, 0}), Hex("#f7b267"))) << "card";
    EXPECT_TRUE(Near(At(*shot, *cam, {0.2f, -0.3f, 0}), Hex("#5b4636"))) << "outline";
    EXPECT_TRUE(Near(At(*shot, *cam, {4.6f, -0.2f, 0}), Hex("#b39ddb"))) << "photo of the far subject";
    // The photo shows 2 units of world on a quad 1.2 wide, so this point, 0.5 left and up of its
    // centre, shows film space about 0.83 left and up of the subject.
    EXPECT_TRUE(Near(At(*shot, *cam, {4.1f, 0.3f, 0}), Hex("#f5d3dc"))) << "photo background";
    EXPECT_TRUE(Near(At(*shot, *panel, {-40, 0, 0}), Hex("#8fd19e"))) << "panel camera";
    EXPECT_TRUE(Near(At(*shot, *panel, {-41, 1, 0}), Hex("#d9ecf2"))) << "panel background";
    EXPECT_TRUE(Near(At(*shot, *cam, {-4.6f, 1.55f, 0}), {255, 255, 255, 255}, 40)) << "mesh centre vertex";
    // Missing art still leaves a picture to look at, since this check does not stop the test, but
    // the test then fails.
    EXPECT_FALSE(car->IsPlaceholder()) << "props/toy_car was not baked";
    EXPECT_FALSE(LogCapture::Contains("SDL could not draw")) << "a batch was refused";
    int textPixels = 0;
    // Counts bright pixels in the middle 480 columns, where the centred title lies. Red and blue
    // must both be high, which the brown bar never reaches.
    for (int y = 2; y < 45; ++y)
        for (int x = 400; x < 880; ++x)
            textPixels += shot->At(x, y).r > 200 && shot->At(x, y).b > 200;
    EXPECT_GT(textPixels, 200) << "the title text is drawn over the bar";
    // The bar is 85 percent opaque. Over the background (247, 230, 196) it comes to about (114,
    // 94, 75), which is why the tolerance is 30.
    EXPECT_TRUE(Near(shot->At(40, 20), {91, 70, 54, 255}, 30)) << "the bar covers the world";
}

} // namespace
} // namespace engine
