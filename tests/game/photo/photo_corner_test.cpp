// The photo corner on the small test house: a camera whose film camera looks at a coloured card far
// off the house, a roller backdrop with five pictures, and the flash.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/gfx.h"
#include "engine/render/render_module.h"
#include "engine/render/renderers.h"
#include "game/interaction/test_house.h"
#include "game/photo/photo_corner.h"
#include "game/world/gravity_object.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

constexpr SDL_Color kBlue{40, 80, 220, 255};
constexpr SDL_Color kRed{220, 40, 40, 255};
constexpr glm::vec3 kSubject{20, 3, 0}; // far off the house: only the film camera sees it

// Searches the whole captured log, so the result is a running total and not the number since the
// last call. Each comparison adds 0 or 1.
int Warnings(const std::string& text) {
    int n = 0;
    for (const engine::LogLine& l : engine::LogCapture::Lines())
        n += l.level == engine::LogLevel::Warning && l.text.find(text) != std::string::npos;
    return n;
}

// Builds a film camera aimed at a coloured card, a photo camera with its print template, and a
// flash. The card's colour is the signal: a print whose middle pixel matches it shows what the
// film camera saw.
class PhotoCameraTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_TRUE(engine::EnsureSdlInitialised(false));
        m_Device = engine::GfxDevice::CreateHeadless(64, 48);
        auto& render = engine::RenderModule::Of(W());
        // The render module receives a plain pointer while the fixture keeps ownership, which is
        // why TearDown has to release the device last.
        render.SetDevice(m_Device.get());
        render.SetDrawEachFrame(false);
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui());
        SceneObject* floor = m_House.floors[0];

        SceneObject* film = W().CreateObject("Film", floor);
        film->SetPosition({kSubject.x, kSubject.y, -10});
        m_Film = film->AddComponent<engine::Camera>();
        m_Film->m_OrthographicSize = 1;
        m_Film->m_NearClipPlane = -50;
        // The 32 by 24 target and the 84 by 63 blank picture on the print have the same 4:3 shape.
        m_Film->SetTargetTexture(engine::RenderTexture::Create(32, 24, "corner"));
        m_Film->SetEnabled(false); // films only when asked

        SceneObject* subject = W().CreateObject("Card", floor);
        subject->SetPosition(kSubject);
        m_Card = subject->AddComponent<engine::SpriteRenderer>();
        Paint(kBlue);

        m_Camera = test::MakeProp<PhotoCamera>(W(), "PhotoCamera", {3, 1.5f, -1}, floor, {1, 1});
        m_Camera->m_FilmCamera = m_Film;
        SceneObject* body = W().CreateObject("Camera2", m_Camera->Owner());
        body->SetLocalPosition({0, 0, 0});
        auto* bob = body->AddComponent<engine::TweenLocalPosition>();
        bob->duration = 0.2f;
        bob->SetEnabled(false);
        SceneObject* print = W().CreateObject("PhotoReference", m_Camera->Owner());
        print->SetLocalPosition({0, -0.9f, -0.05f});
        print->AddComponent<engine::BoxCollider2D>()->SetSize({1, 0.9f});
        print->AddComponent<ObjectBottom>();
        auto* paper = print->AddComponent<GravityObject>();
        // The template starts without gravity, so a fresh print stays in the camera; the pick-up
        // test expects gravity to be on once the photo is let go.
        paper->m_UseGravity = false;
        paper->m_CanOrder = false;
        SceneObject* picture = W().CreateObject("Photo", print);
        // Grey 200 is far from both card colours in at least one channel, so an unfilled print
        // cannot pass for a blue or red one.
        picture->AddComponent<engine::SpriteRenderer>()->SetSprite(
            engine::Sprite::Create("blank", engine::Image::Filled(84, 63, {200, 200, 200, 255}), {0.5f, 0.5f}, 100));
        // The template itself stays hidden, while the prints made from it must be active.
        print->SetActive(false);

        SceneObject* flash = W().CreateObject("Blitz", m_House.house);
        SceneObject* white = W().CreateObject("White", flash);
        white->AddComponent<TweenTextColor>()->SetEnabled(false);
        // Hidden at the start, so finding it active after a tap shows that the flash was fired.
        white->SetActive(false);
        m_Flash = flash->AddComponent<BlitzEffect>();
        Frames(2);
    }
    void TearDown() override {
        // The base teardown runs while the device still exists; resetting the device first would
        // leave the render module with a dangling pointer.
        HeadlessTest::TearDown();
        m_Device.reset();
    }

    void Paint(SDL_Color c) {
        m_Card->SetSprite(engine::Sprite::Create("card", engine::Image::Filled(40, 40, c), {0.5f, 0.5f}, 10));
    }
    /// The middle pixel of a printed photo's own picture.
    static SDL_Color Middle(const SceneObject* photo) {
        const engine::Sprite* s = photo->Find("Photo")->GetComponent<engine::SpriteRenderer>()->GetSprite();
        const engine::Image& img = s->GetTexture()->GetImage();
        // Integer halves pick the centre: (16, 12) in a 32 by 24 picture, (42, 31) in the 84 by 63
        // blank.
        return img.At(img.width / 2, img.height / 2);
    }
    // Allows a difference of up to 11 in each colour channel and ignores alpha. Blue and red are
    // 180 apart in the red channel alone, so they cannot be confused.
    static bool Near(SDL_Color a, SDL_Color b) {
        return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12;
    }
    /// Taps the camera and waits for the bob to end.
    SceneObject* TapAndPrint() {
        // The print appears some time after the tap, so the count from before the tap shows when a
        // new one has arrived. A null result means that the list is still empty.
        const size_t before = m_Camera->m_Photos.size();
        m_Camera->ActionClick(glm::vec3(0));
        R().StepUntil([&] { return m_Camera->m_Photos.size() > before; }, 60);
        return m_Camera->m_Photos.empty() ? nullptr : m_Camera->m_Photos.back().Get();
    }

    std::unique_ptr<engine::GfxDevice> m_Device;
    test::House m_House;
    engine::Camera* m_Film = nullptr;
    engine::SpriteRenderer* m_Card = nullptr;
    PhotoCamera* m_Camera = nullptr;
    BlitzEffect* m_Flash = nullptr;
};

TEST_F(PhotoCameraTest, EachPhotoShowsWhatTheCornerSawWhenTheBobEnded) {
    SceneObject* first = TapAndPrint();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Near(Middle(first), kBlue));
    EXPECT_EQ(first->Parent(), m_Camera->Body()) << "it waits in the camera until picked up";
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_TRUE(m_Flash->m_Tween->Owner()->ActiveSelf()) << "the flash";

    // Repainting the card after the first print separates a stored picture from a live view: the
    // first must stay blue while the second comes out red.
    Paint(kRed);
    SceneObject* second = TapAndPrint();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(Near(Middle(second), kRed));
    EXPECT_TRUE(Near(Middle(first), kBlue)) << "every photo keeps its own picture";
}

// Five photos are made against a limit of three, so two have to go. The held one is the oldest of
// all, yet the first loose one is removed in its place.
TEST_F(PhotoCameraTest, PhotosStayFewAndTheOnesThatGoFreeTheirPictures) {
    m_Camera->m_MaxPhotos = 3;
    SceneObject* held = m_Camera->CreatePhoto();
    held->GetComponent<GravityObject>()->SetPressed(true); // in a finger
    // A weak pointer lets the test watch the texture without keeping it alive, so expired() proves
    // that the last owner released it.
    std::weak_ptr<engine::Texture2D> secondPicture;
    for (int i = 0; i < 4; ++i) {
        SceneObject* p = m_Camera->CreatePhoto();
        if (i == 0) secondPicture = p->Find("Photo")->GetComponent<engine::SpriteRenderer>()->GetSprite()->GetTexture();
    }
    Frames(1);
    EXPECT_EQ(m_Camera->LiveCount(), 3);
    EXPECT_FALSE(held->IsDestroying()) << "the one in a finger stays";
    EXPECT_TRUE(secondPicture.expired()) << "the oldest loose photo went, with its picture";
}

TEST_F(PhotoCameraTest, APhotoPickedUpBelongsToTheFloorAndFalls) {
    SceneObject* photo = TapAndPrint();
    ASSERT_NE(photo, nullptr);
    // The touch point is worked out from the photo's world position while it still sits in the
    // camera. Pressing there must already move it to the floor, before the finger lifts.
    const glm::vec2 at = m_House.Screen(photo->Position());
    R().TouchDown(0, at);
    Frames(2);
    EXPECT_EQ(photo->Parent(), m_House.floors[0]);
    R().TouchUp(0, at);
    Frames(2);
    EXPECT_TRUE(photo->GetComponent<GravityObject>()->m_UseGravity);
}

TEST_F(PhotoCameraTest, NoTemplateOrNoFlashIsAWarningNotACrash) {
    W().Destroy(m_Flash->Owner());
    Frames(1);
    ASSERT_NE(TapAndPrint(), nullptr);
    // A second photo without a flash must not log again, so the count below stays at 1.
    m_Camera->CreatePhoto();
    EXPECT_EQ(Warnings("no BlitzEffect"), 1) << "said once";

    // With the template gone there is nothing to copy, and CreatePhoto answers with null.
    W().Destroy(m_Camera->m_PhotoReference.Get());
    Frames(1);
    EXPECT_EQ(m_Camera->CreatePhoto(), nullptr);
}

// A photo is still made, but its middle must not be blue although the card is. The absence of a
// ReadPixels warning means that no failed read was logged on the way.
TEST_F(PhotoCameraTest, WithoutADeviceThePhotoIsPlainPaper) {
    engine::RenderModule::Of(W()).SetDevice(nullptr);
    SceneObject* photo = m_Camera->CreatePhoto();
    ASSERT_NE(photo, nullptr);
    EXPECT_FALSE(Near(Middle(photo), kBlue));
    EXPECT_EQ(Warnings("ReadPixels"), 0);
}

// ---- the backdrop -----------------------------------------------------------------------------

struct Speeds {
    const char* name;
    float roll, bar;
};

class PhotoBackgroundTest : public HeadlessTest, public ::testing::WithParamInterface<Speeds> {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui());
        m_Back = test::MakeProp<PhotoBackground>(W(), "PhotoBackground", {0, 4, 5}, m_House.floors[0], {3, 2});
        SceneObject* photos = W().CreateObject("Photos", m_Back->Owner());
        for (int i = 1; i <= 5; ++i) {
            SceneObject* pic = W().CreateObject("Photo" + std::to_string(i), photos);
            auto* t = pic->AddComponent<engine::TweenScale>();
            t->duration = GetParam().roll;
            t->SetEnabled(false);
            // Picture names count from 1 and m_Index from 0, so the starting index 0 belongs to
            // Photo1.
            pic->SetActive(i == 1);
        }
        SceneObject* bar = W().CreateObject("PhotoBackgroundBottom", m_Back->Owner());
        auto* t = bar->AddComponent<engine::TweenLocalPosition>();
        t->duration = GetParam().bar;
        t->SetEnabled(false);
        Frames(2);
    }
    void Change() {
        m_Back->ActionClick(glm::vec3(0));
        // A change is over when both flags are true again; waiting for one alone could return
        // while the other part is still moving.
        R().StepUntil([&] { return m_Back->m_CanTween && m_Back->m_Opened; }, 200);
    }
    // Takes the 1-based picture number and reads the picture's own active flag, which does not
    // depend on its parents.
    bool Shown(int i) const { return m_Back->Owner()->Find("Photos/Photo" + std::to_string(i))->ActiveSelf(); }
    SceneObject* Bar() const { return m_Back->Owner()->Find("PhotoBackgroundBottom"); }

    test::House m_House;
    PhotoBackground* m_Back = nullptr;
};

TEST_P(PhotoBackgroundTest, FiveChangesComeBackToTheFirstPicture) {
    for (int i = 1; i <= 5; ++i) {
        Change();
        EXPECT_EQ(m_Back->m_Index, i % 5);
        // Checks all five pictures, so exactly one may be visible. After change 1 the index is 1
        // and picture 2 shows; after change 5 the index wraps to 0 and picture 1 is back.
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(Shown(k), k == i % 5 + 1) << "change " << i << ", picture " << k;
        EXPECT_NEAR(Bar()->LocalPosition().y, PhotoBackground::kBarDown.y, 1e-4) << "the bar is down again";
    }
}

TEST_P(PhotoBackgroundTest, ATapWhileChangingDoesNothing) {
    m_Back->ActionClick(glm::vec3(0));
    // Three frames are about 0.05 seconds, less than the shorter tween of 0.2, so the second tap
    // falls inside the change. Had it counted, the index would end at 2 and picture 3 would show.
    Frames(3);
    m_Back->ActionClick(glm::vec3(0));
    R().StepUntil([&] { return m_Back->m_CanTween && m_Back->m_Opened; }, 200);
    EXPECT_EQ(m_Back->m_Index, 1);
    EXPECT_TRUE(Shown(2));
}

TEST_P(PhotoBackgroundTest, LeftMidChangeItShowsTheNextPictureAndWorksAgain) {
    m_Back->ActionClick(glm::vec3(0));
    Frames(3);
    // Switching the floor off and on interrupts the change, and no frame runs before the checks.
    // The backdrop must therefore settle at once on the next picture with both flags set, or later
    // taps would be refused.
    m_House.floors[0]->SetActive(false);
    m_House.floors[0]->SetActive(true);
    EXPECT_TRUE(m_Back->m_CanTween);
    EXPECT_TRUE(m_Back->m_Opened);
    EXPECT_TRUE(Shown(2));
    EXPECT_FALSE(Shown(1));
    // A full change from the recovered state moves on to index 2, which shows that the interrupted
    // one was counted once.
    Change();
    EXPECT_EQ(m_Back->m_Index, 2);
    EXPECT_TRUE(Shown(3));
}

// Runs the three backdrop tests once per speed set, six runs in total. The lambda turns the set's
// name into the test suffix.
INSTANTIATE_TEST_SUITE_P(RollAndBar, PhotoBackgroundTest,
                         ::testing::Values(Speeds{"RollFaster", 0.2f, 0.4f}, Speeds{"BarFaster", 0.4f, 0.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kivo
