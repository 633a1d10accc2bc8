/*
 * Checks dough rolling and oven baking by building a small scene for each test, stepping it frame
 * by frame and reading the components' state. The dough part moves a pin over a dough and looks at
 * what gets switched on and off. The oven part is a chain: logs raise the fire's multiplier, which
 * sizes the flame, and the oven bakes while it is above 1 and the slot holds a pizza. The fire
 * level changes with time, so the order and length of the waits matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/particles/particle_system.h"
#include "engine/tween/tween_transform.h"
#include "game/attachments/snapper.h"
#include "game/characters/character_mouth.h"
#include "game/kitchen/kitchen_rig.h"
#include "game/kitchen/pizza.h"
#include "game/props/supplies.h"
#include "game/tweens/tween_sprite_color.h"

namespace kivo {
namespace {

using test::KitchenTest;

// ---- dough and rolling pin -------------------------------------------------------------------------

class DoughTest : public KitchenTest {
protected:
    // Builds a dough copy with the pin already on it. The tint and both children start switched
    // off, so finding them on later means the rolling did it. The closing frames let the contact
    // register.
    void SetUp() override {
        KitchenTest::SetUp();
        engine::SceneObject* d = W().CreateObject("Dough", Floor0());
        d->SetPosition({0, 1.5f, 0});
        d->SetLocalScale({0.8f, 0.8f, 1});
        Picture(d, {1, 0.5f});
        Area(d, {1.5f, 0.8f});
        auto* tint = d->AddComponent<TweenSpriteColor>();
        tint->SetEnabled(false);
        d->AddComponent<ObjectInstanceCreator>()->m_Dublicated = true;
        m_Dough = d->AddComponent<Dough>();
        W().CreateObject("Pizza", d)->SetActive(false);
        W().CreateObject("Particle_Puff", d)->SetActive(false);

        m_Pin = test::BoxProp<RollingPin>(W(), "Pin", {0, 1.5f, -0.1f}, Floor0(), {0.8f, 0.15f});
        engine::SceneObject* dust = W().CreateObject("Particle", m_Pin->Owner());
        dust->AddComponent<engine::ParticleSystem>();
        Frames(2);
    }
    engine::ParticleSystem* Dust() const { return m_Pin->Owner()->Find("Particle")->GetComponent<engine::ParticleSystem>(); }
    /// Moves the pin to and fro over the dough (or holds it still) for `seconds`.
    void Roll(float seconds, bool moving) {
        // A second counts as 60 frames, so 1.0 s gives 60 steps and 1.4 s gives 84. The pin hops
        // between x 0 and 0.06; the first step sets the x 0 it starts from, so 84 steps hold 83
        // hops, about 4.98 units of travel.
        const int frames = int(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            if (moving) m_Pin->Owner()->SetPosition({(i % 2) ? 0.06f : 0.0f, 1.5f, -0.1f});
            Frames(1);
        }
    }
    Dough* m_Dough = nullptr;
    RollingPin* m_Pin = nullptr;
};

struct RollCase {
    const char* name;
    bool moving;
    float seconds;
    bool rolled;
};

class DoughRollTest : public DoughTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(DoughRollTest, OnlyAPinMovedOverTheDoughForLongEnoughRollsIt) {
    const RollCase& c = GetParam();
    ASSERT_EQ(m_Dough->m_Pin.Get(), m_Pin);
    EXPECT_TRUE(m_Pin->m_InRollTrigger);
    EXPECT_TRUE(Dust()->EmissionEnabled()) << "flour dust while the pin lies on the dough";
    Roll(c.seconds, c.moving);
    EXPECT_EQ(m_Dough->m_Rolled, c.rolled);
    engine::SceneObject* d = m_Dough->Owner();
    EXPECT_EQ(d->Find("Pizza")->ActiveSelf(), c.rolled);
    EXPECT_EQ(d->Find("Particle_Puff")->ActiveSelf(), c.rolled);
    EXPECT_EQ(d->GetComponent<engine::SpriteRenderer>()->Enabled(), !c.rolled);
    if (c.rolled) {
        EXPECT_EQ(d->LocalScale(), glm::vec3(1));
        EXPECT_TRUE(d->GetComponent<TweenSpriteColor>()->Enabled());
        EXPECT_FALSE(Dust()->EmissionEnabled());
    }
    // Two more seconds of rolling: whatever came before, it is rolled now, and only once.
    Roll(2, true);
    // Two seconds are 120 frames, more than the 84 that suffice, so even the still-pin case gets
    // there from nothing. One Bling in total also shows that a dough rolled earlier does not
    // finish a second time.
    EXPECT_TRUE(m_Dough->m_Rolled);
    EXPECT_EQ(test::CountClip(W(), "Bling"), 1);
}

// The two moved cases bracket the time needed: 60 frames are too few, 84 are enough.
INSTANTIATE_TEST_SUITE_P(Cases, DoughRollTest,
                         ::testing::Values(RollCase{"StillPinForSeconds", false, 4, false},
                                           RollCase{"MovedForASecond", true, 1.0f, false},
                                           RollCase{"MovedForLongEnough", true, 1.4f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DoughTest, TheDoughPileItselfIsNeverRolledAndALiftedPinStopsDusting) {
    m_Dough->GetComponent<ObjectInstanceCreator>()->m_Dublicated = false;
    // Long enough to roll a copy, so the cleared m_Dublicated has to be what stops it.
    Roll(2, true);
    EXPECT_FALSE(m_Dough->m_Rolled);
    m_Dough->GetComponent<ObjectInstanceCreator>()->m_Dublicated = true;
    // Taken off the dough: the contact ends and the dust stops.
    m_Pin->Owner()->SetPosition({4, 1.5f, 0});
    Frames(2);
    EXPECT_EQ(m_Dough->m_Pin.Get(), nullptr);
    EXPECT_FALSE(m_Pin->m_InRollTrigger);
    EXPECT_FALSE(Dust()->EmissionEnabled());
}

// ---- fire and oven ---------------------------------------------------------------------------------

// The fire at x -3 (its take area 1 x 1), a flame pulsing between 0.5 and 1.0, the oven beside it with
// its steam, its crackling sound and its pizza slot.
class OvenTest : public KitchenTest {
protected:
    void SetUp() override {
        KitchenTest::SetUp();
        engine::SceneObject* fire = W().CreateObject("Fire", Floor0());
        fire->SetPosition({-3, 1.0f, 0});
        Area(fire, {1, 1});
        engine::SceneObject* flame = W().CreateObject("Flame", fire);
        auto* pulse = flame->AddComponent<engine::TweenScale>();
        // These ends are what the multiplier scales: at 1.4 the pulse runs from 0.5 x 1.4 = 0.7 to
        // 1.0 x 1.4 = 1.4.
        pulse->from = glm::vec3(0.5f);
        pulse->to = glm::vec3(1.0f);
        pulse->style = engine::TweenStyle::PingPong;
        m_Flames = fire->AddComponent<FlameResizer>();

        engine::SceneObject* oven = W().CreateObject("Oven", Floor0());
        oven->SetPosition({-3, 2.5f, 0});
        m_Audio = oven->AddComponent<engine::AudioSource>();
        m_Audio->m_Loop = true;
        m_Audio->SetEnabled(false);
        engine::SceneObject* slot = W().CreateObject("Slot", oven);
        slot->SetPosition({-3, 2.5f, 0});
        m_Slot = slot->AddComponent<SnapperHolder>();
        m_Slot->m_CanOrder = false;
        m_Slot->m_SnapName = "Pizza";
        m_Steam = W().CreateObject("Steam", oven)->AddComponent<engine::ParticleSystem>();
        m_Steam->SetEmissionEnabled(false);
        m_Oven = oven->AddComponent<PicaBake>();
        m_Oven->m_Flames = m_Flames;
        m_Oven->m_Snapper = m_Slot;
        m_Oven->m_Particle = m_Steam;
        Frames(1);
    }
    /// A log thrown into the fire from the boards.
    void ThrowLog(int i) {
        // Each log adds 0.4, so three logs take 0.2 to 1.4. The tag is set before the log's first
        // frame, and the log is let go at y 1.2, inside the fire's take area around y 1.0.
        GravityObject* log = MakeFood("Log" + std::to_string(i), 2, {0.5f, 0.2f});
        log->Owner()->SetTag("Log");
        Frames(1);
        Drop(log, {-3, 1.2f, 0});
    }
    // Hands the snapper straight to the slot in place of a drop; 0.6 s let the snapping finish
    // before the slot is checked.
    void PizzaInTheSlot() {
        GravityObject* pizza = MakeFood("Pizza", 3, {0.6f, 0.1f});
        Snapper* s = pizza->Owner()->AddComponent<Snapper>();
        Frames(1);
        m_Slot->SnapDelegate(s, false);
        Rest(0.6f);
        ASSERT_TRUE(m_Slot->m_HoldingObject);
    }
    // Baking and Cold are not opposites: with steam on and sound off both are false. Checking both
    // therefore catches an oven whose flag, steam and sound disagree.
    bool Baking() const { return m_Oven->m_Emision && m_Steam->EmissionEnabled() && m_Audio->Enabled(); }
    bool Cold() const { return !m_Oven->m_Emision && !m_Steam->EmissionEnabled() && !m_Audio->Enabled(); }

    FlameResizer* m_Flames = nullptr;
    PicaBake* m_Oven = nullptr;
    SnapperHolder* m_Slot = nullptr;
    engine::ParticleSystem* m_Steam = nullptr;
    engine::AudioSource* m_Audio = nullptr;
};

TEST_F(OvenTest, TheFireStartsAlmostOutGrowsWithEachLogAndDiesDownAgain) {
    // The starting value lies under the lowest level; without any log the fire comes up to 0.2
    // within the next 5.1 s.
    EXPECT_FLOAT_EQ(m_Flames->m_Multiplier, 0.1f);
    Rest(5.1f);
    EXPECT_FLOAT_EQ(m_Flames->m_Multiplier, FlameResizer::kLowest);
    for (int i = 0; i < 3; ++i)
        ThrowLog(i);
    EXPECT_FLOAT_EQ(m_Flames->m_Multiplier, 1.4f);
    // The flames grow toward their size at 1.4 by a frame time (as a distance of scales) a frame.
    Rest(2.4f);
    engine::TweenScale* pulse = m_Flames->m_Tweens.at(0).Get();
    EXPECT_NEAR(pulse->to.y, 1.4f, 1e-3f);
    EXPECT_NEAR(pulse->from.y, 0.7f, 1e-3f);
    // It holds for 3 s after the last log, then loses 0.1 a second down to 0.2.
    Rest(0.9f);
    // About 3.3 s after the last log one whole step of 0.1 is gone. A smooth loss would read about
    // 1.37 here.
    EXPECT_NEAR(m_Flames->m_Multiplier, 1.3f, 1e-4f);
    // From 1.3 down to 0.2 takes eleven steps, about 11 s, so 20 s also shows that the loss stops
    // there.
    Rest(20);
    EXPECT_FLOAT_EQ(m_Flames->m_Multiplier, FlameResizer::kLowest);
}

struct BakeCase {
    const char* name;
    int logs;
    bool pizza;
    bool bakes;
};

class OvenBakeTest : public OvenTest, public ::testing::WithParamInterface<BakeCase> {};

TEST_P(OvenBakeTest, TheOvenBakesOnlyWhileTheFireIsAboveOneAndItsSlotHoldsAPizza) {
    const BakeCase& c = GetParam();
    if (c.pizza) PizzaInTheSlot();
    // The wait fixes the starting level: the boundary case needs 0.2 + 2 x 0.4 to be exactly 1.0.
    Rest(5.1f); // down to 0.2
    for (int i = 0; i < c.logs; ++i)
        ThrowLog(i);
    Frames(2);
    EXPECT_EQ(Baking(), c.bakes);
    EXPECT_EQ(Cold(), !c.bakes);
    // The fire dies down below 1 again: steam and sound stop.
    Rest(3 + 4.5f);
    // Four steps of 0.1 after the hold bring 1.4 to 1.0, and exactly 1.0 is already too low to
    // bake.
    EXPECT_LE(m_Flames->m_Multiplier, 1.0f);
    EXPECT_TRUE(Cold());
}

// From 0.2, two logs make exactly 1.0, which does not bake; three make 1.4.
INSTANTIATE_TEST_SUITE_P(Cases, OvenBakeTest,
                         ::testing::Values(BakeCase{"HighFireAndPizza", 3, true, true},
                                           BakeCase{"HighFireEmptySlot", 3, false, false},
                                           BakeCase{"FireOfExactlyOne", 2, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OvenTest, AnOvenPutToSleepWhileBakingIsColdAndBakesAgainWhenItWakes) {
    PizzaInTheSlot();
    for (int i = 0; i < 3; ++i)
        ThrowLog(i);
    Frames(2);
    ASSERT_TRUE(Baking());
    // Only the oven and its children sleep; the fire stays awake and above 1, so no new log is
    // needed for baking to resume.
    m_Oven->Owner()->SetActive(false);
    Frames(1);
    EXPECT_FALSE(m_Steam->EmissionEnabled());
    EXPECT_FALSE(m_Audio->Enabled());
    m_Oven->Owner()->SetActive(true);
    Frames(2);
    EXPECT_TRUE(Baking());
}


TEST_F(OvenTest, ABakingOvenMakesThePizzaEatableAndAPizzaWithoutEatingRulesBakesAsWell) {
    PizzaInTheSlot();
    engine::SceneObject* pizza = m_Slot->m_SnapObject->Owner();
    auto* rules = pizza->AddComponent<CanEatFood>();
    rules->m_Eatable = false; // raw
    for (int i = 0; i < 3; ++i)
        ThrowLog(i);
    Frames(2);
    EXPECT_TRUE(rules->m_Eatable);
    // Without rules the oven bakes on and nothing breaks.
    engine::Destroy(rules);
    // The pointer must not be used past Destroy. This extra second stays within the fire's 3 s
    // hold, so the oven is still hot enough.
    Rest(1);
    EXPECT_TRUE(Baking());
    EXPECT_FALSE(MakeEatable(*pizza));
}

} // namespace
} // namespace kivo
