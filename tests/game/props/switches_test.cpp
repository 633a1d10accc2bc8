// Switches, doors and lights on the small test house, touched with a finger the way a child does:
// timed pictures and pop-ups, lamps, the ceiling light, the disco ball, curtains with their sill,
// drawers, a toy car's back doors and a prop that turns while pressed. Each thing that moves or waits
// is also sent to sleep halfway (its floor deactivated, as on every elevator ride) and must work again.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/render/renderers.h"
#include "engine/tween/tween_transform.h"
#include "game/interaction/test_house.h"
#include "game/props/effects.h"
#include "game/props/switches.h"
#include "game/props/switches_doors.h"
#include "game/world/gravity_test_scene.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

// A quaternion and its negative describe the same rotation, hence the absolute value. For unit
// quaternions the dot product is the cosine of half the angle between them, so 0.9999 lets
// rotations about 1.6 degrees apart pass as equal.
bool SameRotation(const glm::quat& a, const glm::quat& b) {
    return std::abs(glm::dot(a, b)) > 0.9999f;
}

// Base of all the fixtures here: a house whose props hang under its first floor, so that putting
// this floor to sleep puts every prop to sleep with it. Derived fixtures call this SetUp() first
// and then build their own prop.
class SwitchTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_House = test::BuildHouse(W());
        test::SeeAllDepths(m_House);
        Frames(2);
        // Cleared after the first frames, so a test's list of sounds holds nothing that the house
        // started on its own.
        engine::AudioModule::Of(W()).ClearStarted();
    }

    SceneObject* Floor() const { return m_House.floors[0]; }
    glm::vec2 ScreenOf(glm::vec3 world) const { return m_House.Screen(world); }

    /// A finger down and up again on `o` a frame later: a click.
    void Tap(const SceneObject* o) {
        // The point is read once and used for both press and release. A prop that starts to move
        // on the press would otherwise drag the release along with it.
        const glm::vec2 at = ScreenOf(o->Position());
        R().TouchDown(0, at);
        // Two frames pass in every tap, so a timer or tween started by it has already run a little
        // when the test goes on. Checks made right after a tap need some slack for that.
        Frames(1);
        R().TouchUp(0, at);
        Frames(1);
    }
    /// The floor goes to sleep (as on an elevator ride) and wakes again.
    void SleepFloor() {
        // A frame runs in each state, so a prop gets to handle both going to sleep and waking.
        // Whatever it had halfway must be settled when this returns, as the tests check right
        // afterwards.
        Floor()->SetActive(false);
        Frames(1);
        Floor()->SetActive(true);
        Frames(1);
    }
    std::shared_ptr<engine::AudioClip> Clip(SoundType t) { return m_House.sounds->GetClip(t); }
    std::vector<std::string> Sounds() { return test::StartedClips(W()); }
    /// The clips started whose names begin with `prefix`, in order.
    std::vector<std::string> Sounds(const std::string& prefix) {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start of the name, so this is
        // a test for the prefix: "Doors1" passes for "Doors", "Drop" does not.
        for (const std::string& c : Sounds())
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }

    test::House m_House;
};

// ---- timed tap props -------------------------------------------------------------------------------

class SpriteSwitchTest : public SwitchTest {
protected:
    void SetUp() override {
        SwitchTest::SetUp();
        // The two sprites stay blank because the tests only compare which object is shown, never
        // what is in it.
        m_Idle = std::make_shared<engine::Sprite>();
        m_Clicked = std::make_shared<engine::Sprite>();
        m_Picture = test::MakeProp<SwitchSpriteOnClick>(W(), "Picture", {1, 4, 0}, Floor());
        m_Renderer = m_Picture->Owner()->AddComponent<engine::SpriteRenderer>();
        // The renderer starts with the idle picture, the same one the prop is told to return to.
        m_Renderer->SetSprite(m_Idle);
        m_Picture->m_IdleSprite = m_Idle;
        m_Picture->m_ClickedSprite = m_Clicked;
        m_Picture->m_DeactivateTime = 2;
        Frames(1);
    }
    // A plain pointer, to be compared with m_Idle or m_Clicked. It owns nothing.
    const engine::Sprite* Shown() const { return m_Renderer->GetSprite(); }

    std::shared_ptr<engine::Sprite> m_Idle, m_Clicked;
    SwitchSpriteOnClick* m_Picture = nullptr;
    engine::SpriteRenderer* m_Renderer = nullptr;
};

TEST_F(SpriteSwitchTest, StaysUntilTwoSecondsAfterTheLastTap) {
    Tap(m_Picture->Owner());
    EXPECT_EQ(Shown(), m_Clicked.get());
    R().StepSeconds(1.0f);
    Tap(m_Picture->Owner());
    R().StepSeconds(1.9f); // 2.9 s after the first tap, 1.9 s after the second
    EXPECT_EQ(Shown(), m_Clicked.get()) << "the second tap starts the time again";
    // That makes 2.1 s since the second tap, just past the 2 s set in SetUp().
    R().StepSeconds(0.2f);
    EXPECT_EQ(Shown(), m_Idle.get());
    // The picture being back is not enough: no timer may be left that would fire again later.
    EXPECT_FALSE(m_Picture->IsPending());
}

// A time of 0 means no return at all, not an immediate one. Five seconds are well past the 2 s
// used elsewhere.
TEST_F(SpriteSwitchTest, WithoutATimeTheClickedPictureStays) {
    m_Picture->m_DeactivateTime = 0;
    Tap(m_Picture->Owner());
    R().StepSeconds(5);
    EXPECT_EQ(Shown(), m_Clicked.get());
}

// The floor sleeps about half a second into the 2 s, so the idle picture after waking comes from
// the sleep and not from the timer running out.
TEST_F(SpriteSwitchTest, AFloorThatSleepsBeforeTheTimeIsUpComesBackIdleAndTapsAgain) {
    Tap(m_Picture->Owner());
    R().StepSeconds(0.5f);
    SleepFloor();
    EXPECT_EQ(Shown(), m_Idle.get());
    EXPECT_FALSE(m_Picture->IsPending());
    Tap(m_Picture->Owner());
    EXPECT_EQ(Shown(), m_Clicked.get());
    // The new tap gets its full 2 s; nothing is left over from the interrupted one.
    R().StepSeconds(2.1f);
    EXPECT_EQ(Shown(), m_Idle.get());
}

class PopUpTest : public SwitchTest {
protected:
    void SetUp() override {
        SwitchTest::SetUp();
        m_Clock = test::MakeProp<EnableObjectOnClick>(W(), "Clock", {1, 4, 0}, Floor());
        m_Bird = W().CreateObject("Bird", m_Clock->Owner());
        // Hidden at the start, so that a visible bird can only come from a tap.
        m_Bird->SetActive(false);
        m_Clock->m_Target = m_Bird;
        m_Clock->m_DeactivateTime = 1.5f;
        Frames(1);
    }
    EnableObjectOnClick* m_Clock = nullptr;
    SceneObject* m_Bird = nullptr;
};

TEST_F(PopUpTest, ShowsTheTargetUntilItsTimeAfterTheLastTap) {
    Tap(m_Clock->Owner());
    EXPECT_TRUE(m_Bird->ActiveSelf());
    R().StepSeconds(1.0f);
    Tap(m_Clock->Owner());
    // 2.4 s after the first tap but 1.4 s after the second, so the bird is still out only if the
    // second tap restarted the 1.5 s. The next step brings it to 1.6 s and the bird must be gone.
    R().StepSeconds(1.4f);
    EXPECT_TRUE(m_Bird->ActiveSelf()) << "the second tap starts the time again";
    R().StepSeconds(0.2f);
    EXPECT_FALSE(m_Bird->ActiveSelf());
}

// Sleeping ends the pop-up early: the bird is hidden and the wait dropped, but the clock must not
// be stuck and shows the bird again on the next tap.
TEST_F(PopUpTest, AFloorThatSleepsWhileShownHidesItAndTapsAgain) {
    Tap(m_Clock->Owner());
    SleepFloor();
    EXPECT_FALSE(m_Bird->ActiveSelf());
    EXPECT_FALSE(m_Clock->IsPending());
    Tap(m_Clock->Owner());
    EXPECT_TRUE(m_Bird->ActiveSelf());
}

TEST_F(SwitchTest, ATweenPropReplaysFromTheStartAndASleepFinishesIt) {
    auto* pendulum = test::MakeProp<EnableTweenOnClick>(W(), "Pendulum", {1, 4, 0}, Floor());
    auto* swing = pendulum->Owner()->AddComponent<engine::TweenRotation>();
    swing->from = {0, 0, 0};
    swing->to = {0, 0, 30};
    swing->duration = 1;
    // Switched off so that the swing does not play until it is tapped.
    swing->SetEnabled(false);
    Frames(1);
    Tap(pendulum->Owner());
    R().StepSeconds(0.5f);
    // Half of the one-second swing has passed; the bound leaves room for the frames of the tap.
    EXPECT_GT(swing->TweenFactor(), 0.4f);
    Tap(pendulum->Owner());
    // Not exactly 0, because the tween has already moved during the tap's own frames. Going on
    // from the middle would give more than 0.4.
    EXPECT_LT(swing->TweenFactor(), 0.1f) << "a tap plays it again from its start";
    // The replay has hardly begun, so the 30 degrees found after waking show that a sleep jumps to
    // the end pose and does not freeze the swing or reset it.
    SleepFloor();
    EXPECT_FALSE(swing->Enabled());
    EXPECT_TRUE(SameRotation(pendulum->Owner()->LocalRotation(), engine::QuatFromEuler({0, 0, 30})));
}

// ---- lamps ---------------------------------------------------------------------------------------

struct LampCase {
    const char* name;
    bool startsOn;
    // GoogleTest finds this function through the argument's type and uses it to print the
    // parameter, so a failure shows the case's name and not its raw bytes.
    friend void PrintTo(const LampCase& c, std::ostream* os) { *os << c.name; }
};

class LampTest : public SwitchTest, public ::testing::WithParamInterface<LampCase> {};

// Run from both starting states, because a lamp that ignored its initial state would pass from one
// of them and be inverted in the other.
TEST_P(LampTest, TappedTwiceItPlaysBothSoundsAndEndsAsItBegan) {
    const bool on = GetParam().startsOn;
    auto* lamp = test::MakeProp<ToggleLamp>(W(), "Lamp", {1, 2, 0}, Floor());
    SceneObject* light = W().CreateObject("Light", lamp->Owner());
    light->SetActive(on);
    // The flag and the light's real state are set together; if they disagreed, the first tap would
    // switch the wrong way.
    lamp->m_Enabled = on;
    lamp->m_Target = light;
    Frames(1);

    Tap(lamp->Owner());
    EXPECT_EQ(light->ActiveSelf(), !on);
    Tap(lamp->Owner());
    EXPECT_EQ(light->ActiveSelf(), on);
    EXPECT_EQ(lamp->m_Enabled, on);
    // The order depends on the start: a lamp that begins lit goes off first, so it plays
    // "LightOff" and then "LightOn".
    const std::vector<std::string> expected = on ? std::vector<std::string>{"LightOff", "LightOn"}
                                                 : std::vector<std::string>{"LightOn", "LightOff"};
    EXPECT_EQ(Sounds(), expected);
}

INSTANTIATE_TEST_SUITE_P(Lamps, LampTest,
                         ::testing::Values(LampCase{"StartsOff", false}, LampCase{"StartsOn", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwitchTest, TheCeilingLightStartsOffAndSweepsExactlyWhileItsBeamShows) {
    auto* ceiling = test::MakeProp<LightsClick>(W(), "CeilingLight", {1, 5, 0}, Floor());
    // The head carries the sweep and the beam is its child. A tap shows and hides the beam, while
    // the head itself stays.
    SceneObject* head = W().CreateObject("Head", ceiling->Owner());
    auto* sweep = head->AddComponent<engine::TweenRotation>();
    // A ping-pong tween has no end of its own, so the sweep stops only when it is switched off.
    sweep->style = engine::TweenStyle::PingPong;
    SceneObject* beam = W().CreateObject("Beam", head); // left on, as while editing the scene
    ceiling->m_Light = head;
    Frames(1);
    // The beam was left on in the scene, so it is off here because the prop put it out at the
    // start.
    EXPECT_FALSE(beam->ActiveSelf());
    EXPECT_FALSE(sweep->Enabled());
    EXPECT_TRUE(Sounds().empty()) << "the start is silent";

    Tap(ceiling->Owner());
    EXPECT_TRUE(beam->ActiveSelf());
    EXPECT_TRUE(sweep->Enabled());
    Tap(ceiling->Owner());
    EXPECT_FALSE(beam->ActiveSelf());
    EXPECT_FALSE(sweep->Enabled());
    // The list is put in parentheses because the preprocessor would otherwise take the comma
    // inside the braces as separating macro arguments.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Light2On", "Light2Off"}));
}

TEST_F(SwitchTest, TheDiscoBallStartsDarkAndStillAndTheFirstTapLightsSpinsAndSounds) {
    auto* disco = test::MakeProp<DiscoBallClick>(W(), "Disco", {1, 5, 0}, Floor());
    SceneObject* ball = W().CreateObject("Ball", disco->Owner());
    auto* sprite = ball->AddComponent<engine::SpriteRenderer>();
    auto* spin = ball->AddComponent<Rotate>();
    spin->SetEnabled(false); // left off in the scene: the ball must still spin when lit
    SceneObject* spots = W().CreateObject("Spots", ball);
    // The ball is the target, but it is only tinted, not hidden: what is shown and hidden is its
    // child, the spots.
    disco->m_Light = ball;
    disco->m_EnabledColor = engine::Color{1, 1, 1, 1};
    disco->m_DisabledColor = engine::Color{0.3f, 0.3f, 0.4f, 1};
    Frames(1);
    // Neither the colour nor the spots were set to the dark state above, so these checks cover
    // what the prop does by itself at the start.
    EXPECT_FALSE(disco->m_Enabled);
    EXPECT_FALSE(spin->Enabled());
    EXPECT_FALSE(spots->ActiveSelf());
    EXPECT_EQ(sprite->GetMaterial()->GetColor(), disco->m_DisabledColor);
    EXPECT_TRUE(Sounds().empty());

    Tap(disco->Owner());
    EXPECT_TRUE(disco->m_Enabled);
    EXPECT_TRUE(spin->Enabled());
    EXPECT_TRUE(spots->ActiveSelf());
    EXPECT_EQ(sprite->GetMaterial()->GetColor(), disco->m_EnabledColor);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"DiscoOn"});
    // The switch being on does not prove motion, so the rotation is compared across half a second
    // as well.
    const glm::quat before = ball->Rotation();
    R().StepSeconds(0.5f);
    EXPECT_FALSE(SameRotation(ball->Rotation(), before)) << "it spins";
}

// ---- curtains --------------------------------------------------------------------------------------

class CurtainTest : public SwitchTest {
protected:
    static constexpr float kSillTop = 3.0f;

    void SetUp() override {
        SwitchTest::SetUp();
        test::GroundBox(W(), "Boards", -18, 0, 18, 0.5f, Floor());
        // The sill is a separate piece of ground, 0.1 thick, 2.5 above the boards. Switching it
        // off leaves nothing between the block and the boards.
        m_Sill = test::GroundBox(W(), "Sill", -2, kSillTop - 0.1f, 2, kSillTop, Floor());
        // The curtains cover x -2.25 to -0.75 and the block falls at x 1, so the block neither
        // hides the curtains from the finger nor gets pressed in their place.
        m_Curtains = test::MakeProp<Curtains>(W(), "Curtains", {-1.5f, 4.5f, 1}, Floor(), {1.5f, 2.5f});
        SceneObject* o = m_Curtains->Owner();
        m_Tween = o->AddComponent<engine::TweenScale>();
        m_Tween->duration = 0.4f;
        // Left off, so that the curtains keep their full scale until a tap starts the tween.
        m_Tween->SetEnabled(false);
        o->AddComponent<engine::AudioSource>();
        m_Curtains->m_GroundCollider = m_Sill;
        m_Curtains->m_ShrinkedScale = {0.3f, 1, 1};
        m_Curtains->m_OpenSound = Clip(SoundType::Doors1);
        m_Curtains->m_CloseSound = Clip(SoundType::Doors2);
        m_Block = test::BoxProp<GravityObject>(W(), "Block", {1, 5, 0}, Floor(), {0.4f, 0.4f});
        Frames(1);
    }

    /// The block let go high over the sill, falling.
    void DropBlockOverSill() {
        // The position is set anew because the block has been in the scene since SetUp() and may
        // have moved since.
        m_Block->Owner()->SetPosition({1, 5, 0});
        m_Block->ApplyGravity(false);
    }

    SceneObject* m_Sill = nullptr;
    Curtains* m_Curtains = nullptr;
    engine::TweenScale* m_Tween = nullptr;
    GravityObject* m_Block = nullptr;
};

TEST_F(CurtainTest, SpreadAtStartTheSillIsGoneAndGatheringBringsItWithTheOpenSound) {
    EXPECT_FALSE(m_Sill->ActiveSelf());
    Tap(m_Curtains->Owner());
    EXPECT_TRUE(m_Curtains->m_IsShrinked);
    // The sill is back right after the tap, before the 0.4 s of gathering are over.
    EXPECT_TRUE(m_Sill->ActiveSelf());
    R().StepSeconds(0.5f);
    EXPECT_NEAR(m_Curtains->Owner()->LocalScale().x, 0.3f, 1e-4f);
    // Filtered by name, so a sound from the block would not upset the check.
    EXPECT_EQ(Sounds("Doors"), std::vector<std::string>{"Doors1"});
}

TEST_F(CurtainTest, WhatStandsOnTheGatheredCurtainsSillFallsWhenTheySpread) {
    Tap(m_Curtains->Owner());
    // The curtains have to be gathered first: while they are spread there is no sill for the block
    // to land on.
    DropBlockOverSill();
    R().StepSeconds(1);
    // Fatal on purpose, since a block that missed the sill would reach the boards anyway and the
    // rest would prove nothing.
    ASSERT_NEAR(test::BottomY(*m_Block), kSillTop, 1e-3f) << "it rests on the sill";

    Tap(m_Curtains->Owner());
    // The ground goes as soon as the curtains start to spread, not at the end of the tween.
    EXPECT_FALSE(m_Sill->ActiveSelf());
    R().StepSeconds(1);
    EXPECT_NEAR(test::BottomY(*m_Block), 0.5f, 1e-3f) << "it fell to the boards";
    EXPECT_FALSE(m_Block->m_IsFalling);
    EXPECT_NEAR(m_Curtains->Owner()->LocalScale().x, 1, 1e-4f);
    // A single "Drop", after both door sounds: the landing on the boards is heard, the one on the
    // sill is not.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Doors1", "Doors2", "Drop"}));
}

TEST_F(CurtainTest, WhatIsFallingOntoTheSillWhenTheySpreadFallsOnToTheBoards) {
    Tap(m_Curtains->Owner());
    DropBlockOverSill();
    // Three frames leave the block in the air above the sill, which the next check confirms. The
    // sill then vanishes under a falling block and not a resting one.
    Frames(3);
    ASSERT_TRUE(m_Block->m_IsFalling);
    Tap(m_Curtains->Owner());
    R().StepSeconds(2);
    EXPECT_NEAR(test::BottomY(*m_Block), 0.5f, 1e-3f);
}

TEST_F(CurtainTest, AFloorThatSleepsMidGatherWakesGatheredAndTheyStillSpread) {
    Tap(m_Curtains->Owner());
    // A quarter of the 0.4 s tween. Waking at the full 0.3 scale shows that the sleep finished the
    // movement.
    R().StepSeconds(0.1f);
    SleepFloor();
    EXPECT_NEAR(m_Curtains->Owner()->LocalScale().x, 0.3f, 1e-4f);
    EXPECT_TRUE(m_Sill->ActiveSelf());
    Tap(m_Curtains->Owner());
    R().StepSeconds(0.5f);
    // The state must have survived the sleep too, or this tap would gather the curtains again and
    // not spread them.
    EXPECT_NEAR(m_Curtains->Owner()->LocalScale().x, 1, 1e-4f);
    EXPECT_FALSE(m_Sill->ActiveSelf());
}

// ---- drawers ---------------------------------------------------------------------------------------

class DrawerTest : public SwitchTest {
protected:
    // Both places are local to the floor. They lie (0, -0.4, -0.2) apart, about 0.45, which gives
    // the scale for the tolerances below.
    static constexpr glm::vec3 kShut{1, 1, 0};
    static constexpr glm::vec3 kOpen{1, 0.6f, -0.2f};

    void SetUp() override {
        SwitchTest::SetUp();
        m_Drawer = test::MakeProp<Drawer>(W(), "Drawer", kShut, Floor(), {1.2f, 0.4f});
        SceneObject* o = m_Drawer->Owner();
        m_Slide = o->AddComponent<engine::TweenLocalPosition>();
        m_Slide->duration = 0.4f;
        m_Slide->SetEnabled(false);
        o->AddComponent<engine::AudioSource>();
        m_Contents = W().CreateObject("HoldParent", o);
        m_Contents->SetActive(false);
        // Only the open place is handed over. The tests expect the drawer to close to where it
        // stood at the start, so it must be put at kShut before its first frame.
        m_Drawer->m_OpenPosition = kOpen;
        m_Drawer->m_OpenSound = Clip(SoundType::CashOpen);
        m_Drawer->m_CloseSound = Clip(SoundType::CashClose);
        Frames(1);
    }
    glm::vec3 Where() const { return m_Drawer->Owner()->LocalPosition(); }

    Drawer* m_Drawer = nullptr;
    engine::TweenLocalPosition* m_Slide = nullptr;
    SceneObject* m_Contents = nullptr;
};

TEST_F(DrawerTest, ItsContentsShowAtOnceWhenOpeningAndHideOnlyAfterTheClosingSlide) {
    Tap(m_Drawer->Owner());
    // Shown before the slide begins, so the contents are seen coming out with the drawer.
    EXPECT_TRUE(m_Contents->ActiveSelf());
    R().StepSeconds(0.5f);
    EXPECT_NEAR(glm::distance(Where(), kOpen), 0, 1e-4f);

    Tap(m_Drawer->Owner());
    // About half of the 0.4 s slide. With the next 0.3 s it is over, and only then may the
    // contents disappear.
    R().StepSeconds(0.2f);
    EXPECT_TRUE(m_Contents->ActiveSelf()) << "still sliding shut";
    R().StepSeconds(0.3f);
    EXPECT_FALSE(m_Contents->ActiveSelf());
    EXPECT_NEAR(glm::distance(Where(), kShut), 0, 1e-4f);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"CashOpen", "CashClose"}));
}

TEST_F(DrawerTest, OpenedAgainWhileSlidingShutItKeepsItsContentsShownAndDoesNotJump) {
    Tap(m_Drawer->Owner());
    R().StepSeconds(0.5f);
    Tap(m_Drawer->Owner());
    R().StepSeconds(0.2f);
    const glm::vec3 halfway = Where();
    Tap(m_Drawer->Owner());
    // The allowance covers the slide during the tap's two frames. A restart from either end would
    // be a jump of roughly 0.22 from the middle and fail.
    EXPECT_LT(glm::distance(Where(), halfway), 0.05f) << "it turns back from where it is";
    R().StepSeconds(0.5f);
    // The interrupted closing must not hide the contents later on, when its own time would have
    // been up.
    EXPECT_TRUE(m_Contents->ActiveSelf());
    EXPECT_NEAR(glm::distance(Where(), kOpen), 0, 1e-4f);
}

// Sleeping in the middle of the closing has to do everything its end would have done: reach the
// shut place, hide the contents and stop the tween.
TEST_F(DrawerTest, AFloorThatSleepsMidCloseWakesWithTheDrawerShutAndHiddenAndItOpensAgain) {
    Tap(m_Drawer->Owner());
    R().StepSeconds(0.5f);
    Tap(m_Drawer->Owner());
    R().StepSeconds(0.1f);
    SleepFloor();
    EXPECT_NEAR(glm::distance(Where(), kShut), 0, 1e-4f);
    EXPECT_FALSE(m_Contents->ActiveSelf());
    EXPECT_FALSE(m_Slide->Enabled());
    // Opening again shows that the drawer also counts as shut, not just that it looks so.
    Tap(m_Drawer->Owner());
    R().StepSeconds(0.5f);
    EXPECT_TRUE(m_Drawer->m_IsOpened);
    EXPECT_TRUE(m_Contents->ActiveSelf());
    EXPECT_NEAR(glm::distance(Where(), kOpen), 0, 1e-4f);
}

// ---- the toy car's back doors ------------------------------------------------------------------------

class CarDoorsTest : public SwitchTest {
protected:
    void SetUp() override {
        SwitchTest::SetUp();
        test::GroundBox(W(), "Boards", -18, 0, 18, 0.5f, Floor());
        // Centre 0.8 and height 0.6 put the car's underside at 0.5, so it stands on the boards
        // from the start.
        m_Car = test::BoxProp<InertableObject>(W(), "ToyCar", {0, 0.8f, 0}, Floor(), {1.2f, 0.6f});
        SceneObject* car = m_Car->Owner();
        car->AddComponent<engine::AudioSource>();
        // The component gets the sounds but no pointer to the doors or the boot, so it has to find
        // them among the car's children by itself. Keep the children's names and components as
        // they are when changing this setup.
        m_Doors = car->AddComponent<CarBackdoors>();
        m_Doors->m_OpenSound = Clip(SoundType::Doors1);
        m_Doors->m_CloseSound = Clip(SoundType::Doors2);
        m_Hatch = W().CreateObject("BackDoors", car);
        // The doors cover x -1.05 to -0.75 and the car ends at -0.6, so a finger on the middle of
        // the doors is not on the car's own box.
        m_Hatch->SetLocalPosition({-0.9f, 0.3f, -0.05f});
        m_Hatch->SetLocalEulerAngles(CarBackdoors::kShutRotation);
        m_Hatch->AddComponent<engine::BoxCollider2D>()->SetSize({0.3f, 0.4f});
        m_Hatch->AddComponent<InteractableObject>()->m_CanOrder = false;
        auto* swing = m_Hatch->AddComponent<engine::TweenRotation>();
        swing->duration = 0.3f;
        swing->SetEnabled(false);
        SceneObject* boot = W().CreateObject("Collider", car);
        boot->SetLocalPosition({-0.3f, 0.3f, -0.02f});
        m_Boot = boot->AddComponent<engine::BoxCollider2D>();
        m_Boot->SetSize({0.6f, 0.6f});
        // A trigger, so that the boot notices what is let go over it without acting as solid
        // ground.
        m_Boot->SetTrigger(true);
        boot->AddComponent<HoldingObject>()->m_Width = 0.4f;
        Frames(2);
        // Cleared again, because the base fixture did so before the car existed and the car has
        // had two frames since.
        engine::AudioModule::Of(W()).ClearStarted();
    }
    bool HatchAt(glm::vec3 euler) const {
        return SameRotation(m_Hatch->LocalRotation(), engine::QuatFromEuler(euler));
    }

    InertableObject* m_Car = nullptr;
    CarBackdoors* m_Doors = nullptr;
    SceneObject* m_Hatch = nullptr;
    engine::BoxCollider2D* m_Boot = nullptr;
};

TEST_F(CarDoorsTest, ATapOnTheCarSwingsTheDoorsAndTheBootTakesThingsOnlyWhileOpen) {
    // The collider was created switched on, so finding it off shows that the shut doors closed the
    // boot at the start.
    EXPECT_FALSE(m_Boot->Enabled());
    Tap(m_Car->Owner());
    EXPECT_TRUE(m_Doors->m_IsOpened);
    // The boot opens with the tap itself, before the 0.3 s swing is over, and shuts just as early
    // further down.
    EXPECT_TRUE(m_Boot->Enabled());
    R().StepSeconds(0.4f);
    EXPECT_TRUE(HatchAt(CarBackdoors::kOpenRotation));
    Tap(m_Car->Owner());
    EXPECT_FALSE(m_Boot->Enabled());
    R().StepSeconds(0.4f);
    EXPECT_TRUE(HatchAt(CarBackdoors::kShutRotation));
    EXPECT_EQ(Sounds("Doors"), (std::vector<std::string>{"Doors1", "Doors2"}));
}

TEST_F(CarDoorsTest, APressOnTheDoorsSwingsThemAtOnceWithoutPressingTheCar) {
    // Press and release are sent apart and not through Tap(), because what counts is the state
    // between the two.
    R().TouchDown(0, ScreenOf(m_Hatch->Position()));
    Frames(1);
    EXPECT_TRUE(m_Doors->m_IsOpened) << "on the press, before any release";
    EXPECT_FALSE(m_Car->m_Pressed);
    R().TouchUp(0, ScreenOf(m_Hatch->Position()));
    Frames(1);
    EXPECT_TRUE(m_Doors->m_IsOpened) << "the release of the doors is no tap on the car";
    EXPECT_EQ(Sounds("Doors"), std::vector<std::string>{"Doors1"});
}

TEST_F(CarDoorsTest, AFloorThatSleepsMidSwingWakesWithTheDoorsOpen) {
    Tap(m_Car->Owner());
    // A third of the swing has passed; the sleep must bring the doors fully open, and the next tap
    // must then shut them.
    R().StepSeconds(0.1f);
    SleepFloor();
    EXPECT_TRUE(HatchAt(CarBackdoors::kOpenRotation));
    Tap(m_Car->Owner());
    R().StepSeconds(0.4f);
    EXPECT_TRUE(HatchAt(CarBackdoors::kShutRotation));
}

struct BootCase {
    const char* name;
    bool open;
    friend void PrintTo(const BootCase& c, std::ostream* os) { *os << c.name; }
};

class CarBootTest : public CarDoorsTest, public ::testing::WithParamInterface<BootCase> {};

TEST_P(CarBootTest, APlaneLetGoOverTheBootRidesInItNoseUpOnlyWhileTheDoorsAreOpen) {
    const bool open = GetParam().open;
    if (open) {
        Tap(m_Car->Owner());
        // Longer than the 0.3 s swing, so the doors stand still before the plane arrives.
        R().StepSeconds(0.4f);
    }
    auto* plane = test::BoxProp<GravityObject>(W(), "Plane", {3, 0.7f, 0}, Floor(), {0.4f, 0.4f});
    auto* turn = plane->Owner()->AddComponent<RotateOnDown>();
    // Turning back is on, so the plane keeps its 18 degrees only if something takes it on release.
    // The final pose therefore shows whether the boot did.
    turn->m_RotateBack = true;
    turn->m_Rotation = {0, 0, 18};
    Frames(2);

    // the lifted plane hangs above the finger, over the boot
    const glm::vec3 from = plane->Owner()->Position(), to(-0.3f, 0.75f, 0);
    R().TouchDown(0, ScreenOf(from));
    Frames(1);
    for (int i = 1; i <= 8; ++i) {
        // The finger's target, y 0.75, lies just under the boot's box, which starts at 0.8. Held
        // above the finger, the plane comes to be in it.
        R().TouchMove(0, ScreenOf(from + (to - from) * (float(i) / 8)));
        Frames(1);
    }
    Frames(2);
    R().TouchUp(0, ScreenOf(to));
    R().StepSeconds(1);

    // Asks for any depth of parenthood, since the boot that takes the plane is itself a child of
    // the car.
    const bool riding = plane->Owner()->IsChildOf(m_Car->Owner());
    EXPECT_EQ(riding, open);
    // Taken, the plane keeps the pressed pose; not taken, it turns back to its level start and
    // falls past the car.
    const glm::vec3 pose = open ? glm::vec3(0, 0, 18) : glm::vec3(0);
    EXPECT_TRUE(SameRotation(plane->Owner()->LocalRotation(), engine::QuatFromEuler(pose)));
    if (!open) EXPECT_NEAR(test::BottomY(*plane), 0.5f, 1e-3f) << "past the shut car onto the boards";
}

INSTANTIATE_TEST_SUITE_P(Boot, CarBootTest,
                         ::testing::Values(BootCase{"Open", true}, BootCase{"Shut", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- turning while pressed ---------------------------------------------------------------------------

struct TurnCase {
    const char* name;
    bool rotateBack;
    bool overReceiver;
    // The expected outcome: true when the prop was not asked to turn back, or when it was but a
    // receiver took it.
    bool keepsPressedPose;
    friend void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
};

class TurnTest : public SwitchTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnTest, LetGoItTurnsBackOnlyWhenAskedToAndNothingTakesIt) {
    const TurnCase& c = GetParam();
    auto* plane = test::MakeProp<RotateOnDown>(W(), "Plane", {1, 2, 0}, Floor());
    // The start is not level, so turning back to the earlier pose can be told apart from a reset
    // to zero.
    plane->Owner()->SetLocalEulerAngles({0, 0, 5});
    plane->m_RotateBack = c.rotateBack;
    plane->m_Rotation = {0, 0, 25};
    bool taken = false;
    SceneObject* receiver = W().CreateObject("Hand", Floor());
    // The receiver is either 0.3 away, where the release must reach it, or 3 away, where it must
    // not.
    receiver->SetPosition(c.overReceiver ? glm::vec3(1.3f, 2, 0) : glm::vec3(4, 2, 0));
    // The callback writes to a local variable by reference, so the release that fires it has to
    // come before the test body ends.
    plane->AddEvent(
        ActionType::Up, receiver, [&] { taken = true; }, 1);
    Frames(1);

    const glm::vec2 at = ScreenOf(plane->Owner()->Position());
    R().TouchDown(0, at);
    Frames(1);
    // After one frame the pose is exactly 25 degrees: the turn is immediate, and it replaces the 5
    // degrees of the start where adding would give 30.
    EXPECT_TRUE(SameRotation(plane->Owner()->LocalRotation(), engine::QuatFromEuler({0, 0, 25})));
    R().TouchUp(0, at);
    Frames(1);
    EXPECT_EQ(taken, c.overReceiver);
    const glm::vec3 expected = c.keepsPressedPose ? glm::vec3(0, 0, 25) : glm::vec3(0, 0, 5);
    EXPECT_TRUE(SameRotation(plane->Owner()->LocalRotation(), engine::QuatFromEuler(expected)));
}

// The first two cases differ only in the receiver, so they show that being taken is what stops the
// turn back. The third has no receiver near and keeps the pose because turning back is off.
INSTANTIATE_TEST_SUITE_P(Turns, TurnTest,
                         ::testing::Values(TurnCase{"BackInTheOpen", true, false, false},
                                           TurnCase{"KeptOverAReceiver", true, true, true},
                                           TurnCase{"KeptWhenNotTurningBack", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kivo
