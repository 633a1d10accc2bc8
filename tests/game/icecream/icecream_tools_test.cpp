// The parlour's tools: the shaker's tilt and pour, the sprinkles once per visit, the broom's strokes
// and its sweep volume.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/tween_transform.h"
#include "game/icecream/parlour_rig.h"

namespace kivo {
namespace {

using engine::Color;
using engine::SceneObject;

constexpr Color kChocolate{0.48f, 0.29f, 0.18f, 1};
// Differs from the chocolate and from the ball colours, so a sprinkle painted with it shows
// whether it has been coloured again.
constexpr Color kMarker{0, 1, 1, 1};

class ParlourToolsTest : public test::ParlourTest {
protected:
    /// A shaker standing on the boards at x, with its pour 0.4 above its bottom.
    template <class T> T* MakeShaker(float x, Color color = kChocolate) {
        T* s = test::BoxProp<T>(W(), "Shaker", {x, kBoardsTop + 0.2f, 0}, Floor(), {0.25f, 0.4f});
        s->m_PickOffset = glm::vec3(0);
        SceneObject* pour = W().CreateObject("Particle", s->Owner());
        pour->SetLocalPosition({0, 0.2f, 0});
        pour->AddComponent<engine::ParticleSystem>();
        // Compiled for Sift alone, so a Tomato shaker ignores `color` and needs no m_Color member.
        if constexpr (std::is_same_v<T, Sift>) s->m_Color = color;
        return s;
    }

    /// A splat lying on the boards at x, as a fallen ball leaves one.
    SceneObject* MakeSplat(float x, const std::string& name = IceCream::kFallenName) {
        SceneObject* o = W().CreateObject(name, Floor());
        o->SetPosition({x, kBoardsTop, 0});
        o->AddComponent<engine::SpriteRenderer>();
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->SetSize({0.5f, 0.16f});
        // Half the box height, so the box stands on the object's position, which lies at the top
        // of the boards.
        box->SetOffset({0, 0.08f});
        return o;
    }

    /// A broom standing on the boards at x: its mover, then the broom, its brush a trigger at its foot.
    Broom* MakeBroom(float x) {
        auto* carrier =
            test::BoxProp<GravityObject>(W(), "Broom", {x, kBoardsTop + 0.75f, 0}, Floor(), {0.4f, 1.5f});
        carrier->m_PickOffset = glm::vec3(0);
        SceneObject* o = carrier->Owner();
        auto* brush = o->AddComponent<engine::BoxCollider2D>();
        brush->SetSize({0.4f, 0.4f});
        // The brush is 0.4 high, so it covers -0.75 to -0.35 from the centre: the lowest part of
        // the 1.5 high broom, flush with its foot.
        brush->SetOffset({0, -0.55f});
        brush->SetTrigger(true);
        auto* sweep = o->AddComponent<engine::AudioSource>();
        sweep->m_Loop = true;
        sweep->SetClip(test::Clip("Sweep", 1));
        // Added last, when the mover, the brush and the sound source it works with are already on
        // the object.
        auto* broom = o->AddComponent<Broom>();
        broom->m_CanOrder = false;
        return broom;
    }

    static float Alpha(const SceneObject* o) { return o->GetComponent<engine::SpriteRenderer>()->m_Color.a; }
    // An object marked for destruction can still be reached through its Ref for a while, so both
    // states count as gone. The null test comes first because the second test dereferences the
    // Ref.
    static bool Gone(const engine::Ref<SceneObject>& r) { return !r || r->IsDestroying(); }

    /// The held broom's brush moves over the splat at x and off it again, `strokes` times.
    void Strokes(int strokes, float x) {
        // One stroke is one move onto the splat and one off it. Brush and splat overlap up to 0.2
        // + 0.25 = 0.45 apart, so 1.2 clears the splat and the next pass is a new contact. Keeping
        // the finger's height keeps the brush down at the boards.
        for (int i = 0; i < strokes; ++i) {
            MoveTo({x, m_Finger.y, 0});
            MoveTo({x + 1.2f, m_Finger.y, 0});
        }
    }
};

// ---- the shaker ----------------------------------------------------------------------------------

TEST_F(ParlourToolsTest, AHeldShakerTiltsAndPoursAndStandsUpAgainWhenLetGo) {
    auto* shaker = MakeShaker<Tomato>(-2);
    Frames(1);
    engine::ParticleSystem* pour = shaker->m_Particles.Get();
    ASSERT_NE(pour, nullptr);
    EXPECT_FALSE(pour->EmissionEnabled());
    Press(shaker);
    MoveTo({-2, 2.5f, 0});
    Hold(0.1f);
    EXPECT_NEAR(shaker->Owner()->LocalEulerAngles().z, shaker->m_Angle, 0.01f);
    EXPECT_TRUE(pour->EmissionEnabled());
    LetGo();
    // The pour has to stop within the single frame LetGo runs, while the tilt gets half a second
    // to go back.
    EXPECT_FALSE(pour->EmissionEnabled());
    R().StepSeconds(0.5f);
    const float z = shaker->Owner()->LocalEulerAngles().z;
    // The angle may be given in 0 to 360, so a tilt of -0.005 can read as 359.995; the smaller of
    // z and 360 - z is 0.005 either way.
    EXPECT_NEAR(std::min(z, 360 - z), 0, 0.01f) << "upright again";
}

// ---- sprinkles once per visit --------------------------------------------------------------------

TEST_F(ParlourToolsTest, TheSprinklesGoOnOncePerVisitOfTheShakerOverTheCone) {
    Stack(m_Cone, 2, kPink);
    auto* sift = MakeShaker<Sift>(-2);
    Frames(1);
    SceneObject* sprinkle = Slot(m_Cone, 1)->Child(0);
    // Over the cone, the pour a little higher than the top ball (tilted, the pour swings left).
    const glm::vec3 over = kConeAt + glm::vec3(0.15f, 0.85f, 0);
    // Asks the shaker itself which cone its pour is over. Asserting this before the sprinkle
    // checks makes a badly placed finger fail as such and not as missing sprinkles.
    auto overCone = [&] { return sift->ConeUnderPour() == m_Cone; };

    Press(sift);
    MoveTo(over);
    Hold(0.3f);
    ASSERT_TRUE(overCone());
    EXPECT_TRUE(sprinkle->ActiveSelf());
    EXPECT_EQ(ColorOf(sprinkle), kChocolate);
    EXPECT_TRUE(sift->m_SiftAdded);

    // Staying over it decorates nothing more.
    sprinkle->GetComponent<engine::SpriteRenderer>()->m_Color = kMarker;
    // A second decoration during the same visit would paint chocolate over the marker.
    Hold(0.5f);
    EXPECT_EQ(ColorOf(sprinkle), kMarker);

    // Off the cone and back: a new visit.
    MoveTo(over + glm::vec3(-2, 0, 0));
    ASSERT_FALSE(overCone());
    // Leaving the cone must clear the flag, or the next visit would count as decorated already.
    EXPECT_FALSE(sift->m_SiftAdded);
    MoveTo(over);
    Hold(0.1f);
    EXPECT_EQ(ColorOf(sprinkle), kChocolate);
    LetGo();
}

// ---- the broom -----------------------------------------------------------------------------------

struct StrokeCase {
    const char* name;
    int strokes;
    bool gone;
};

class BroomStrokes : public ParlourToolsTest, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(BroomStrokes, FiveStrokesWipeASplatAway) {
    Broom* broom = MakeBroom(-4);
    const engine::Ref<SceneObject> splat(MakeSplat(-2.5f));
    Frames(1);
    Press(broom);
    Strokes(GetParam().strokes, -2.5f);
    LetGo();
    Frames(1);
    EXPECT_EQ(Gone(splat), GetParam().gone);
    if (!GetParam().gone) {
        // Strokes take equal amounts off an alpha that starts at 1, so four of them leave 1 - 4 *
        // kAlphaPerStroke. Checked only for a splat that survives, since Alpha needs a live
        // object.
        EXPECT_NEAR(Alpha(splat.Get()), 1 - Broom::kAlphaPerStroke * float(GetParam().strokes), 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Strokes, BroomStrokes,
                         ::testing::Values(StrokeCase{"OneLeavesItFainter", 1, false},
                                           StrokeCase{"FourLeaveAShadowOfIt", 4, false},
                                           StrokeCase{"FiveWipeItAway", 5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParlourToolsTest, TheBroomLeavesEverythingButASplatAlone) {
    Broom* broom = MakeBroom(-4);
    // Has the same sprite and box as a splat and differs just in its name, so the name must be
    // what spares it, even after one stroke more than wipes a splat.
    const engine::Ref<SceneObject> cookie(MakeSplat(-2.5f, "Cookie"));
    Frames(1);
    Press(broom);
    Strokes(Broom::kStrokesToWipe + 1, -2.5f);
    LetGo();
    ASSERT_FALSE(Gone(cookie));
    EXPECT_FLOAT_EQ(Alpha(cookie.Get()), 1);
}

TEST_F(ParlourToolsTest, TheSweepSoundPlaysWhileTheBroomIsHeldAndStopsWhenLetGo) {
    Broom* broom = MakeBroom(-4);
    Frames(1);
    engine::AudioSource* sweep = broom->m_AudioSource.Get();
    ASSERT_NE(sweep, nullptr);
    Press(broom);
    // Three units in eight frames is 0.375 a frame, or 22.5 a second at 60 frames. That is over
    // the speed of ten that counts as full, so the volume halves its distance to 1 frame by frame
    // and ends close to it.
    MoveTo({-1, m_Finger.y, 0});
    EXPECT_TRUE(sweep->IsPlaying());
    EXPECT_GT(sweep->m_Volume, 0.5f) << "a quick sweep is loud";
    // Holding for 0.3 s is 18 still frames. Halved in each, even a full volume falls to about
    // 0.000004.
    Hold(0.3f);
    EXPECT_LT(sweep->m_Volume, 0.01f) << "a still broom is quiet";
    LetGo();
    EXPECT_FALSE(sweep->IsPlaying());
}

TEST_F(ParlourToolsTest, TheSweepSoundStopsWhenTheBroomsFloorGoesToSleepMidSweep) {
    Broom* broom = MakeBroom(-4);
    Frames(1);
    Press(broom);
    MoveTo({-1, m_Finger.y, 0});
    ASSERT_TRUE(broom->m_AudioSource->IsPlaying());
    Floor()->SetActive(false);
    // The finger is still down and no frame has run since the floor went to sleep, so the stop
    // must come from the deactivation and not from a release or an update.
    EXPECT_FALSE(broom->m_AudioSource->IsPlaying());
}

struct VolumeCase {
    const char* name;
    float volume, distance, deltaTime, expected;
};

class BroomVolume : public ::testing::TestWithParam<VolumeCase> {};

// The target is the speed divided by ten, capped at 1, and the volume goes half way to it. For
// example 0.05 in 1/60 s is 3 units per second, a target of 0.3, so from silence the result is
// 0.15; 1.0 in the same time is 60 per second, capped to 1, giving 0.5.
TEST_P(BroomVolume, GoesHalfWayToTheSpeedOverTenAndAFrameOfNoTimeLeavesIt) {
    const VolumeCase& c = GetParam();
    const float v = Broom::NextVolume(c.volume, c.distance, c.deltaTime);
    // With a frame time of zero, a plain division gives NaN for 0 / 0 and infinity for 0.3 / 0.
    // Both cases must return the old 0.4, as a NaN volume would stay NaN in later frames.
    EXPECT_FALSE(std::isnan(v));
    EXPECT_NEAR(v, c.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Frames, BroomVolume,
                         ::testing::Values(VolumeCase{"StillInAFrameOfNoTime", 0.4f, 0, 0, 0.4f},
                                           VolumeCase{"MovedInAFrameOfNoTime", 0.4f, 0.3f, 0, 0.4f},
                                           VolumeCase{"ThreeUnitsASecond", 0, 0.05f, 1 / 60.0f, 0.15f},
                                           VolumeCase{"FasterThanTenIsFull", 0, 1.0f, 1 / 60.0f, 0.5f},
                                           VolumeCase{"StandingStillFades", 0.8f, 0, 1 / 60.0f, 0.4f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kivo
