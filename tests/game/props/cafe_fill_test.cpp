// The juice press and the coffee machine filling vessels on the small test house.
#include <gtest/gtest.h>

#include "engine/tween/tween_transform.h"
#include "game/props/cafe_rig.h"

namespace kivo {
namespace {

using engine::Ref;
using engine::SceneObject;
using test::CutCase;

/// A glass that counts what the machines pour into it.
class CountingGlass : public FillableWaterGlass {
public:
    int raises = 0;
    void SetWaterLevel(float delta) override {
        // Adds 1 for a positive delta and 0 for a zero or negative one, so draining the glass
        // leaves the count alone. The call is passed on to the base, so the glass still fills as
        // usual. What is counted is calls, not the rise in level: a raise that reaches a full
        // glass still counts.
        raises += delta > 0;
        FillableWaterGlass::SetWaterLevel(delta);
    }
};

// Compares red, green and blue within 1e-4 and ignores alpha. A vessel without a liquid colour
// comes out of ColorOf as black with zero alpha, which still differs from the colours used here in
// all three channels.
bool SameColor(const engine::Color& a, const engine::Color& b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f;
}

constexpr engine::Color kRed{0.94f, 0.44f, 0.42f, 1};
constexpr engine::Color kGreen{0.56f, 0.82f, 0.62f, 1};

// ---- the juice press -----------------------------------------------------------------------------

class JuiceTest : public test::CafeTest {
protected:
    // The glass under the spout spans y 0.5 to 0.9 and the spout is at 1.5, so it stands clear of
    // the stream's start on the press's own x.
    static constexpr glm::vec3 kPress{-7, 2.2f, 0};
    static constexpr glm::vec3 kSpout{-7, 1.5f, 0};
    /// The glass's bottom under the spout: the spout's ray reaches 0.9.
    static constexpr glm::vec3 kUnderSpout{-7, kBoards, 0};
    /// From the release to the end of the longest fill, with room.
    static constexpr float kWholeJuice = 0.8f + 1 + 51.0f / 60 + 0.5f;

    void SetUp() override {
        CafeTest::SetUp();
        // The children are in place before JuiceMashine is added and before the first frame runs,
        // so a lookup by name at either moment finds them. Renaming or reordering them here
        // changes what the machine sees.
        SceneObject* o = Child(Floor0(), "Press", kPress);
        Trigger(o, {1, 0.8f});
        o->AddComponent<ObjectBottom>();
        Child(o, "Pivot", kPress)->AddComponent<engine::Animator>();
        Child(o, "MovePosition", kPress + glm::vec3(0, 0.4f, 0));
        Child(o, "MovePosition2", kPress + glm::vec3(0, 0, 0.1f));
        m_Stream = Stream(o, "Particle", kSpout);
        m_Press = o->AddComponent<JuiceMashine>();
        m_Press->m_CanOrder = false;
        Frames(1);
    }

    // The colour travels on an ObjectColor component beside the GravityObject. The sprite gets no
    // picture, so the expected juice colour can come only from this component.
    GravityObject* Fruit(const std::string& name, float x, engine::Color c) {
        GravityObject* f = Food(name, x, "Fruit");
        f->Owner()->AddComponent<ObjectColor>()->m_Color = c;
        return f;
    }

    JuiceMashine* m_Press = nullptr;
    engine::ParticleSystem* m_Stream = nullptr;
};

TEST_F(JuiceTest, TwoFruitsInQuickSuccessionBothJuiceInTheColourOfTheLast) {
    auto* glass = MakeGlass<CountingGlass>("Glass", kUnderSpout);
    // Held as Ref because the press destroys the fruit. A raw pointer would dangle by the time the
    // test asks whether it is gone.
    Ref<SceneObject> apple(Fruit("Apple", -10, kRed)->Owner());
    Ref<SceneObject> pear(Fruit("Pear", -11, kGreen)->Owner());
    Drop(apple->GetComponent<GravityObject>(), kPress);
    Drop(pear->GetComponent<GravityObject>(), kPress);
    int most = 0;
    // Steps one frame at a time, about 189 for 3.15 s, because the number of streams must be
    // sampled while they run. After the loop it is back to 0, and only the peak kept in `most`
    // shows that the two fills overlapped.
    for (int i = 0; i < int(kWholeJuice * 60); ++i) {
        Frames(1);
        most = std::max(most, m_Press->Streams());
    }
    EXPECT_FALSE(apple);
    EXPECT_FALSE(pear);
    EXPECT_EQ(most, 2) << "both were squeezed";
    // Each fruit gives its full set of raises even though they share one glass, so the total is
    // double although the level can rise no further than full.
    EXPECT_EQ(glass->raises, 2 * JuiceMashine::kJuiceRaises);
    EXPECT_TRUE(glass->IsFull());
    EXPECT_TRUE(SameColor(ColorOf(*glass), kGreen));
    EXPECT_EQ(m_Press->Streams(), 0);
    EXPECT_FALSE(m_Stream->EmissionEnabled());
}

struct FillCase {
    const char* name;
    float startLevel;
};

// JuiceTest is a plain fixture, so the parameter comes in through WithParamInterface. The same
// shape is used for the other parameterised fixtures of the cafe.
class JuiceFillTest : public JuiceTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(JuiceFillTest, AGlassGetsFiftyOneRaisesAndStopsAtFull) {
    auto* glass = MakeGlass<CountingGlass>("Glass", kUnderSpout, GetParam().startLevel);
    Drop(Fruit("Apple", -10, kRed), kPress);
    R().StepSeconds(kWholeJuice);
    // The same count is expected from an empty and from a half full glass: the press does not stop
    // early when the glass fills up. The half full case reaches 1 before the last raise, and the
    // next check shows that the level is held there.
    EXPECT_EQ(glass->raises, 51);
    EXPECT_FLOAT_EQ(glass->m_Value, 1);
    EXPECT_TRUE(SameColor(ColorOf(*glass), kRed));
}

INSTANTIATE_TEST_SUITE_P(Cafe, JuiceFillTest,
                         ::testing::Values(FillCase{"Empty", 0}, FillCase{"HalfFull", 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Away { MovedAside, Destroyed, PickedUp };
struct AwayCase {
    const char* name;
    Away how;
};

class JuiceGlassLeavesTest : public JuiceTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(JuiceGlassLeavesTest, TheFillStopsWhenTheGlassLeavesTheSpout) {
    auto* glass = MakeGlass<CountingGlass>("Glass", kUnderSpout);
    // In the Destroyed case `glass` dangles after the switch, so from there on the glass is
    // reached through this Ref, which then gives null.
    Ref<CountingGlass> ref(glass);
    Drop(Fruit("Apple", -10, kRed), kPress);
    // Into the press (0.8 s), pressing (1 s), then ten frames of juice.
    R().StepSeconds(1.8f);
    Frames(10);
    // Guards the rest of the test: had no juice flowed yet, the checks below would pass without
    // any fill having been stopped.
    ASSERT_GT(glass->raises, 0);
    const int before = glass->raises;
    switch (GetParam().how) {
    case Away::MovedAside:
        // SetPosition takes the centre, so half the item size is added to stand the glass on the
        // boards: 0.5 + 0.2 = 0.7. Two units to the left is well outside the spout's reach.
        glass->Owner()->SetPosition({-9, kBoards + kItemSize / 2, 0});
        break;
    case Away::Destroyed:
        engine::Destroy(glass->Owner());
        break;
    case Away::PickedUp:
        // The finger goes down and is not lifted, so the glass stays held during the frames that
        // follow.
        R().TouchDown(0, ScreenOf(glass->Owner()->Position()));
        break;
    }
    // About ten of the 51 raises have been given by now, so roughly 41 are left. Sixty frames are
    // enough for a fill that failed to stop to give them all and be noticed.
    Frames(60);
    if (CountingGlass* g = ref.Get()) {
        // One raise more is allowed, for a step that was already due in the frame in which the
        // glass left.
        EXPECT_LE(g->raises, before + 1);
        EXPECT_LT(g->m_Value, 1);
    }
    EXPECT_EQ(m_Press->Streams(), 0) << "the stream stops with it";
}

INSTANTIATE_TEST_SUITE_P(Cafe, JuiceGlassLeavesTest,
                         ::testing::Values(AwayCase{"MovedAside", Away::MovedAside},
                                           AwayCase{"Destroyed", Away::Destroyed},
                                           AwayCase{"PickedUp", Away::PickedUp}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JuiceTest, ALeftFloorStopsTheStreamAndThePressWorksAgain) {
    auto* glass = MakeGlass<CountingGlass>("Glass", kUnderSpout);
    Drop(Fruit("Apple", -10, kRed), kPress);
    // The drop into the press takes 0.8 s and the pressing 1 s, so 1.9 s falls about six frames
    // into the pouring, with one stream running.
    R().StepSeconds(1.9f);
    ASSERT_EQ(m_Press->Streams(), 1);
    RideAway();
    EXPECT_EQ(m_Press->Streams(), 0);
    EXPECT_FALSE(m_Stream->EmissionEnabled());
    EXPECT_FALSE(m_Press->m_Animator->Enabled());

    // Empties the glass so that the second fill starts from nothing. The negative delta is not
    // counted as a raise, but those of the interrupted fill are, so the counter is reset as well.
    glass->SetWaterLevel(-1);
    glass->raises = 0;
    Drop(Fruit("Pear", -10, kGreen), kPress);
    R().StepSeconds(kWholeJuice);
    EXPECT_EQ(glass->raises, 51);
    EXPECT_TRUE(SameColor(ColorOf(*glass), kGreen));
}

// ---- the coffee machine --------------------------------------------------------------------------

class CoffeeTest : public test::CafeTest {
protected:
    static constexpr glm::vec3 kMachine{10, 2, 0};
    static constexpr glm::vec3 kSpout{10, 1.4f, 0};
    /// The cup's place under the spout, relative to the machine, and where it slides in from.
    static constexpr glm::vec3 kCupAt{0, -1.3f, 0}, kCupFrom{0.6f, -1.3f, 0};
    static constexpr float kSlide = 0.3f;
    /// Click to full: the show, the slide, the wait for the stream and 101 frames.
    static constexpr float kWholeCup = 1.5f + kSlide + 0.4f + 101.0f / 60 + 0.3f;
    static constexpr engine::Color kCoffee{0.45f, 0.27f, 0.16f, 1};

    void SetUp() override {
        CafeTest::SetUp();
        // Coordinates below are given in world space from kMachine, while the slide and the
        // button's pressed place are in the machine's local space. Each local value is therefore
        // read after its object has become a child of the machine.
        m_MachineObject = Child(Floor0(), "CoffeeMachine", kMachine);
        m_Limiter = m_MachineObject->AddComponent<ObjectInstanceLimiter>();
        Stream(m_MachineObject, "Particle", kSpout);
        // MakeGlass takes the bottom and adds half the height back, so 0.2 is subtracted first.
        // The bottom lands at 2 - 1.3 - 0.2 = 0.5, which is the boards, and the centre at kMachine
        // + kCupAt.
        FillableWaterGlass* tpl = MakeGlass("CoffeCupReference", kMachine + kCupAt + glm::vec3(0, -0.2f, 0));
        tpl->Owner()->SetParent(m_MachineObject, true);
        // The reference cannot be dragged, and a new cup must start out the same way until it is
        // full.
        tpl->Owner()->GetComponent<GravityObject>()->m_CanDrag = false;
        auto* slide = tpl->Owner()->AddComponent<engine::TweenLocalPosition>();
        // The slide ends where the reference stands and starts 0.6 to the right of it, the
        // difference between kCupFrom and kCupAt. Both ends use LocalPosition, so they are valid
        // only under the machine.
        slide->from = tpl->Owner()->LocalPosition() + (kCupFrom - kCupAt);
        slide->to = tpl->Owner()->LocalPosition();
        slide->duration = kSlide;
        // Switched off before the first frame, so that the reference itself does not stand under
        // the spout as a vessel to fill.
        tpl->Owner()->SetActive(false);
        SceneObject* button = Child(m_MachineObject, "Button", kMachine + glm::vec3(0.4f, 0.3f, 0));
        button->AddComponent<engine::BoxCollider2D>()->SetSize({0.3f, 0.3f});
        button->AddComponent<ObjectBottom>();
        m_Button = button->AddComponent<CoffeBoxButton>();
        m_Button->m_CanOrder = false;
        m_Button->m_Color = kCoffee;
        m_Button->m_OnPosition = button->LocalPosition() + glm::vec3(0.05f, 0, 0);
        Frames(1);
    }

    // Holds the touch for two frames and gives one more after the release. A click therefore takes
    // three frames, about 0.05 s, which come on top of the seconds a test steps afterwards.
    void Click() {
        R().TouchDown(0, ScreenOf(m_Button->Owner()->Position()));
        Frames(2);
        R().TouchUp(0, ScreenOf(m_Button->Owner()->Position()));
        Frames(1);
    }
    // Reads the limiter's list and skips entries that are empty or about to be destroyed. The
    // list's order is kept, and the tests rely on it: front() is the oldest cup and back() the
    // newest.
    std::vector<SceneObject*> Cups() const {
        std::vector<SceneObject*> out;
        for (const auto& r : m_Limiter->m_FruitList)
            if (SceneObject* c = r.Get(); c && !c->IsDestroying()) out.push_back(c);
        return out;
    }
    static bool Draggable(const SceneObject* cup) { return cup->GetComponent<GravityObject>()->m_CanDrag; }
    static FillWaterToGlass* Vessel(const SceneObject* cup) { return cup->GetComponent<FillWaterToGlass>(); }

    SceneObject* m_MachineObject = nullptr;
    ObjectInstanceLimiter* m_Limiter = nullptr;
    CoffeBoxButton* m_Button = nullptr;
};

TEST_F(CoffeeTest, ACupCannotBeTakenUntilItIsFull) {
    Click();
    R().StepSeconds(1.4f);
    EXPECT_TRUE(Cups().empty()) << "the machine's show comes first";
    // Together with the click about 2.65 s have passed. The show ends at 1.5 s, the slide at 1.8 s
    // and the wait at 2.2 s, so the cup is some 0.45 s into a fill of about 1.7 s and must be
    // partly full.
    R().StepSeconds(1.2f);
    ASSERT_EQ(Cups().size(), 1u);
    SceneObject* cup = Cups().front();
    EXPECT_EQ(cup->Parent(), m_MachineObject);
    EXPECT_FALSE(Draggable(cup));
    EXPECT_GT(Vessel(cup)->m_Value, 0);
    EXPECT_LT(Vessel(cup)->m_Value, 1);
    // A press on it now does not carry it off.
    const glm::vec3 at = cup->Position();
    Carry(cup->GetComponent<GravityObject>(), at + glm::vec3(-2, 0.5f, 0));
    LetGo(at + glm::vec3(-2, 0.5f, 0));
    EXPECT_NEAR(glm::distance(cup->Position(), at), 0, 1e-4f);

    R().StepSeconds(kWholeCup);
    EXPECT_TRUE(Draggable(cup));
    EXPECT_TRUE(Vessel(cup)->IsFull());
    EXPECT_TRUE(SameColor(ColorOf(*Vessel(cup)), kCoffee));
    EXPECT_FALSE(m_Button->m_Particle->EmissionEnabled());
    Drop(cup->GetComponent<GravityObject>(), {7, 2.5f, 0});
    R().StepSeconds(1);
    // The cup was a child of the machine while it filled. Carrying it away has to hand it over to
    // the floor, or it would go on belonging to the machine.
    EXPECT_EQ(cup->Parent(), Floor0());
    EXPECT_NEAR(cup->Position().y - kItemSize / 2, kBoards, 1e-3f);
}

TEST_F(CoffeeTest, TheMachinesCupsStayUnderTheirLimit) {
    // With a limit of 2, the counts after the three rounds are 1, 2 and 2: the third cup pushes
    // out the first.
    m_Limiter->m_MaxCount = 2;
    std::vector<Ref<SceneObject>> cups;
    for (int i = 0; i < 3; ++i) {
        Click();
        R().StepSeconds(kWholeCup);
        ASSERT_EQ(Cups().size(), size_t(std::min(i + 1, 2)));
        SceneObject* cup = Cups().back();
        cups.emplace_back(cup);
        // Taken to a table, so the next one has the spout to itself.
        Drop(cup->GetComponent<GravityObject>(), {4.0f + float(i), 2.5f, 0});
        R().StepSeconds(1);
    }
    Frames(1);
    EXPECT_FALSE(cups[0]) << "the oldest cup went";
    EXPECT_TRUE(cups[1]);
    EXPECT_TRUE(cups[2]);
}

TEST_F(CoffeeTest, AGlassUnderTheSpoutIsFilledInsteadOfANewCup) {
    // The glass starts out spanning y 0.9 to 1.3, just below the spout at 1.4, so the machine
    // finds a vessel there when the button is clicked.
    auto* glass = MakeGlass<CountingGlass>("Glass", kSpout + glm::vec3(0, -0.5f, 0));
    Click();
    R().StepSeconds(kWholeCup);
    EXPECT_TRUE(Cups().empty());
    EXPECT_EQ(glass->raises, CoffeBoxButton::kCoffeeRaises);
    EXPECT_TRUE(glass->IsFull());
    EXPECT_TRUE(SameColor(ColorOf(*glass), kCoffee));
}

class CoffeeCutShortTest : public CoffeeTest, public ::testing::WithParamInterface<CutCase> {};

// Being cut short completes the cup instead of dropping it: it must be full, in its final place,
// under gravity and free to drag. A cup left halfway would stay undraggable for good, as nothing
// would resume its fill.
TEST_P(CoffeeCutShortTest, ALeftFloorFinishesTheCupAndTheMachineWorksAgain) {
    Click();
    R().StepSeconds(GetParam().after);
    ASSERT_EQ(Cups().size(), 1u);
    SceneObject* cup = Cups().front();
    RideAway();
    EXPECT_TRUE(Draggable(cup));
    EXPECT_TRUE(cup->GetComponent<GravityObject>()->m_UseGravity);
    EXPECT_TRUE(Vessel(cup)->IsFull());
    // Both are children of the machine, so their local positions can be compared directly. In the
    // sliding case this shows that the cup was put at the end of its slide.
    EXPECT_NEAR(glm::distance(cup->LocalPosition(), m_Button->m_CoffeCupReference->LocalPosition()), 0,
                1e-4f);
    EXPECT_FALSE(m_Button->m_Particle->EmissionEnabled());

    // Moved out of the way first, because a vessel under the spout is filled in place of a new
    // cup, and the count below expects a second one.
    Drop(cup->GetComponent<GravityObject>(), {6, 2.5f, 0});
    Click();
    R().StepSeconds(kWholeCup);
    ASSERT_EQ(Cups().size(), 2u);
    EXPECT_TRUE(Vessel(Cups().back())->IsFull());
    EXPECT_TRUE(Draggable(Cups().back()));
}

// With the click's 0.05 s added, 1.6 s falls inside the slide, which runs from 1.5 to 1.8 s, and
// 2.8 s falls inside the fill, which starts at about 2.2 s.
INSTANTIATE_TEST_SUITE_P(Cafe, CoffeeCutShortTest,
                         ::testing::Values(CutCase{"WhileSliding", 1.6f}, CutCase{"WhileFilling", 2.8f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kivo
