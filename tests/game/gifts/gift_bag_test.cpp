/*
 * Tests what a bag and a recycling bin do with things let go over them, and which things the gift
 * machine, the bag and the bin accept at all. Each touch test builds its props on the rig's test
 * house, runs the scene until they stand, and moves them with a simulated finger. It then steps
 * the clock past the prop's own move time before it looks at parents, counters, sprites and played
 * clips. Two tests hide the floor in mid-move instead, where the prop has to finish its work at
 * once. The doll cases skip touch and time and ask the props' static acceptance functions
 * directly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/image_io.h"
#include "engine/render/sprite.h"
#include "game/gifts/gifts_rig.h"
#include "game/wardrobe/clothes_item.h"

namespace kivo {
namespace {

using test::GiftsTest;

class BagTest : public GiftsTest {
protected:
    // A place and a turn in the bag's local space. The turn of 20 degrees differs from the 0 that
    // a thing has before packing and after it is pulled out, so the tests can tell the packed pose
    // from the thing's own.
    static constexpr glm::vec3 kInBag{0.1f, 0.05f, 0};
    static constexpr glm::vec3 kInBagTurn{0, 0, 20};

    void SetUp() override {
        GiftsTest::SetUp();
        // The tests tell these two sprites apart by pointer, so each must stay a separate object
        // that lives as long as the fixture.
        m_Empty =
            engine::Sprite::Create("bag_empty", engine::Image::Filled(8, 8, SDL_Color{255, 255, 255, 255}));
        m_Full = engine::Sprite::Create("bag_full", engine::Image::Filled(8, 8, SDL_Color{255, 0, 0, 255}));
    }

    // The 1.2 x 1.2 trigger is wider than the 0.8 x 0.8 body. With the bag's middle at y 0.9 it
    // reaches from 0.3 to 1.5, so a thing let go 0.3 above the middle, at y 1.2, is inside it. The
    // children are added after the GiftBag component, so a test should run its first frame only
    // once this has returned.
    GiftBag* MakeBag() {
        auto* bag = test::BoxProp<GiftBag>(W(), "Bag", kBagAt, m_House.floors[0], {0.8f, 0.8f});
        bag->m_PickOffset = glm::vec3(0);
        bag->Owner()->AddComponent<engine::SpriteRenderer>()->SetSprite(m_Empty);
        bag->m_FullSprite = m_Full;
        bag->m_FullSpriteBackground = m_Full;
        engine::SceneObject* bg = W().CreateObject("Background", bag->Owner());
        bg->AddComponent<engine::SpriteRenderer>()->SetSprite(m_Empty);
        W().CreateObject("MovePosition", bag->Owner())->SetLocalPosition({0, 0.2f, 0});
        Trigger(W(), bag->Owner(), {1.2f, 1.2f});
        return bag;
    }
    /// A 0.4 x 0.4 block that sits `dx` right of kInBag inside a bag.
    GravityObject* MakePackable(const std::string& name, float x, float dx = 0) {
        // With dx of -0.2 and 0.2 the two packed centres lie at x -0.1 and 0.3. That is 0.4 apart,
        // enough for each centre to stay clear of the other block even when both are turned.
        GravityObject* g = MakeBlock(name, x, {0.4f, 0.4f});
        auto* place = g->Owner()->AddComponent<InBagPosition>();
        place->m_Position = kInBag + glm::vec3(dx, 0, 0);
        place->m_Rotation = kInBagTurn;
        return g;
    }
    /// Finger 0 pulls a packed thing out of the bag and lets go of it at `to`.
    void PullOut(const GravityObject* g, glm::vec3 to) { Drop(g, to); }
    // Two moves of kMoveSeconds and 0.1 s to spare, so the checks that follow see the packed thing
    // at rest and not on its way.
    void Packs() { R().StepSeconds(2 * GiftBag::kMoveSeconds + 0.1f); }
    // Both the bag's own renderer and its Background must show the full sprite; if only one of
    // them has switched, the result is false.
    static bool ShowsFull(const GiftBag* bag) {
        return bag->GetComponent<engine::SpriteRenderer>()->m_Sprite.Get() == bag->m_FullSprite.Get() &&
               bag->Owner()->Find("Background")->GetComponent<engine::SpriteRenderer>()->m_Sprite.Get() ==
                   bag->m_FullSpriteBackground.Get();
    }

    std::shared_ptr<engine::Sprite> m_Empty, m_Full;
};

TEST_F(BagTest, TwoThingsArePackedWithOneSoundAndGivenBackWithOne) {
    GiftBag* bag = MakeBag();
    GravityObject* a = MakePackable("A", 0, -0.2f);
    GravityObject* b = MakePackable("B", 1, 0.2f);
    Frames(1);
    Drop(a, kBagAt + glm::vec3(0, 0.3f, 0));
    Packs();
    Drop(b, kBagAt + glm::vec3(0, 0.3f, 0));
    Packs();
    EXPECT_EQ(bag->m_Counter, 2);
    EXPECT_TRUE(ShowsFull(bag));
    EXPECT_EQ(test::CountClip(W(), "ClothesPick"), 1) << "only the first one in";
    // Both are checked after the second went in, so a second packing that shifted or locked the
    // first would show here.
    for (const GravityObject* g : {a, b}) {
        EXPECT_EQ(g->Owner()->Parent(), bag->Owner());
        EXPECT_NEAR(glm::distance(g->Owner()->LocalPosition(), g->GetComponent<InBagPosition>()->m_Position),
                    0, 1e-4f);
        EXPECT_NEAR(g->Owner()->LocalEulerAngles().z, kInBagTurn.z, 1e-3f);
        EXPECT_TRUE(g->m_CanInteract);
    }

    // x 2 is far from the bag, whose trigger spans x -3.6 to -2.4, so the thing drops to the floor
    // and is not packed again.
    PullOut(a, {2, 2, 0});
    Rest();
    EXPECT_EQ(a->Owner()->Parent(), m_House.floors[0]);
    EXPECT_NEAR(test::BottomY(*a), 0.5f, 0.05f) << "fallen onto the boards";
    EXPECT_NEAR(a->Owner()->LocalEulerAngles().z, 0, 1e-3f) << "its own turn back";
    EXPECT_EQ(test::CountClip(W(), "DropClothes"), 0);
    // One thing is still inside, so the full look stays and the closing sound has not been played
    // yet.
    EXPECT_TRUE(ShowsFull(bag));
    PullOut(b, {3, 2, 0});
    Rest();
    EXPECT_EQ(bag->m_Counter, 0);
    EXPECT_EQ(test::CountClip(W(), "DropClothes"), 1) << "once, when the bag is empty";
    // Comparing with m_Empty says more than a false ShowsFull, which would also come from a
    // missing or a third sprite.
    EXPECT_EQ(bag->GetComponent<engine::SpriteRenderer>()->m_Sprite.Get(), m_Empty.get());
}

TEST_F(BagTest, APackedGarmentShowsItsFoldedLook) {
    // The clothes list is replaced by a single entry that bears the same name as the block made
    // below.
    m_House.app->m_Clothes->m_Clothes = {[] {
        ClothesParameter p;
        p.m_Name = "Shirt";
        return p;
    }()};
    GiftBag* bag = MakeBag();
    GravityObject* g = MakePackable("Shirt", 0);
    g->Owner()->AddComponent<engine::PolygonCollider2D>()->SetPoints(
        {{-0.3f, -0.2f}, {0.3f, -0.2f}, {0.3f, 0.4f}, {-0.3f, 0.4f}});
    // The test never sets m_PackedObject or m_Parts itself, so these children must stand before
    // the snapper's first frame.
    W().CreateObject("ClothesPacked", g->Owner());
    W().CreateObject("Parts", g->Owner());
    auto* shirt = g->Owner()->AddComponent<ClothesSnapper>();
    Frames(1);
    Drop(g, kBagAt + glm::vec3(0, 0.3f, 0));
    Packs();
    EXPECT_EQ(g->Owner()->Parent(), bag->Owner());
    EXPECT_TRUE(shirt->m_PackedObject->ActiveSelf());
    EXPECT_FALSE(shirt->m_Parts->ActiveSelf());
}

TEST_F(BagTest, ABagCarriedOverThingsPacksNothing) {
    GiftBag* bag = MakeBag();
    GravityObject* a = MakePackable("A", 1);
    GravityObject* b = MakePackable("B", 1.5f);
    Frames(1);
    // At x 1.2 the bag's trigger spans 0.6 to 1.8 and covers both blocks, at 1 and 1.5. Only the
    // fact that the bag is being carried keeps them out.
    Carry(bag, {1.2f, 1.0f, 0});
    // While it is carried, the bag must not leave an Up entry under its own key on a thing it
    // passes over.
    EXPECT_FALSE(a->IsKeyExists(ActionType::Up, bag->Owner()));
    LetGo({1.2f, 1.0f, 0});
    Packs();
    EXPECT_EQ(bag->m_Counter, 0);
    EXPECT_EQ(a->Owner()->Parent(), m_House.floors[0]);
    EXPECT_EQ(b->Owner()->Parent(), m_House.floors[0]);
    // Lying still now, the bag takes what is let go over it.
    Rest();
    // The bag no longer stands at kBagAt, so the drop point is taken from where it lies now.
    Drop(a, bag->Owner()->Position() + glm::vec3(0, 0.3f, 0));
    Packs();
    EXPECT_EQ(a->Owner()->Parent(), bag->Owner());
}

TEST_F(BagTest, LeavingTheFloorPacksWhatIsOnItsWayIn) {
    GiftBag* bag = MakeBag();
    GravityObject* a = MakePackable("A", 0);
    Frames(1);
    Drop(a, kBagAt + glm::vec3(0, 0.3f, 0));
    R().StepSeconds(0.1f);
    // No Packs() follows. The thing must be at its place in the bag as soon as the floor is back,
    // so leaving has to complete the move.
    LeaveAndReturn();
    EXPECT_EQ(a->Owner()->Parent(), bag->Owner());
    EXPECT_EQ(bag->m_Counter, 1);
    EXPECT_EQ(bag->PendingCount(), 0);
    EXPECT_NEAR(glm::distance(a->Owner()->LocalPosition(), kInBag), 0, 1e-4f);
    EXPECT_TRUE(a->m_CanInteract);
    // Pulling it out again shows that a packing finished this way is counted like an ordinary one.
    PullOut(a, {2, 2, 0});
    Rest();
    EXPECT_EQ(bag->m_Counter, 0);
    EXPECT_NEAR(test::BottomY(*a), 0.5f, 0.05f);
}

// ---- recycling -----------------------------------------------------------------------------------

class BinTest : public GiftsTest {
protected:
    // The two move points lie at world y 1.8 and 1.0, one above the bin's middle and one below it.
    // The bounce tween starts switched off, so it does not play before something enables it.
    RecyclingBin* MakeBin() {
        engine::SceneObject* o = W().CreateObject("RecyclingBin", m_House.floors[0]);
        o->SetPosition(kBinAt);
        Trigger(W(), o, {1.4f, 1.4f});
        o->AddComponent<ObjectBottom>();
        auto* bin = o->AddComponent<RecyclingBin>();
        bin->m_CanOrder = false;
        W().CreateObject("MovePosition", o)->SetLocalPosition({0, 0.6f, 0});
        W().CreateObject("MovePosition2", o)->SetLocalPosition({0, -0.2f, 0});
        auto* bounce = o->AddComponent<engine::TweenScale>();
        bounce->from = glm::vec3(1.1f);
        bounce->to = glm::vec3(1);
        bounce->duration = 0.3f;
        bounce->SetEnabled(false);
        return bin;
    }
};

TEST_F(BinTest, TheBinSwallowsOnlyWhatMayBeRecycled) {
    MakeBin();
    GravityObject* paper = MakeBlock("Paper", -2);
    GravityObject* keepsake = MakeBlock("Keepsake", -3);
    // This flag is what sets the keepsake apart from the paper, which is dropped at the same
    // point.
    keepsake->m_CanRecycle = false;
    Frames(1);
    Drop(keepsake, kBinAt);
    Rest();
    EXPECT_FALSE(keepsake->Owner()->IsDestroying());
    EXPECT_NEAR(test::BottomY(*keepsake), 0.5f, 0.05f) << "fallen past the bin";
    // Taken before the drop, because the bin destroys the object and the raw pointer must not be
    // used after that. The reference reads null once the object is gone.
    const engine::Ref<engine::SceneObject> gone(paper->Owner());
    Drop(paper, kBinAt);
    // The sound is due after the first move, the destruction after the second, so the time is
    // stepped in two halves.
    R().StepSeconds(RecyclingBin::kMoveSeconds + 0.05f);
    EXPECT_EQ(test::CountClip(W(), "RecycleBin"), 1);
    R().StepSeconds(RecyclingBin::kMoveSeconds + 0.05f);
    EXPECT_EQ(gone.Get(), nullptr);
}

TEST_F(BinTest, LeavingTheFloorFinishesWhatIsOnItsWayIn) {
    RecyclingBin* bin = MakeBin();
    GravityObject* paper = MakeBlock("Paper", -2);
    Frames(1);
    const engine::Ref<engine::SceneObject> gone(paper->Owner());
    Drop(paper, kBinAt);
    R().StepSeconds(0.1f);
    // Only a few frames pass from here to the check, so the paper has to be destroyed by the
    // leaving itself.
    LeaveAndReturn();
    EXPECT_EQ(gone.Get(), nullptr);
    EXPECT_EQ(bin->PendingCount(), 0);
}

// ---- dolls ---------------------------------------------------------------------------------------

/// Whether each prop takes a thing, asked of the prop's own test.
struct DollCase {
    // Also becomes the test's name suffix, so it must be unique and free of blanks.
    const char* name;
    /// Makes the thing offered; `doll` is a doll standing on the floor.
    std::function<engine::SceneObject*(GiftsTest&, Character* doll)> make;
    // One answer for all three props; a thing that only some of them take cannot be described by a
    // case.
    bool taken;
};

// The case lambdas are not members and cannot reach the protected MakeBlock and m_House, so these
// public functions pass them on. The lambdas cast GiftsTest& down to this class, which is valid
// because the test body hands them *this.
class DollSafetyTest : public GiftsTest, public ::testing::WithParamInterface<DollCase> {
public:
    GravityObject* Block(const std::string& name, float x) { return MakeBlock(name, x); }
    engine::SceneObject* Floor() { return m_House.floors[0]; }
};

TEST_P(DollSafetyTest, DollsAndWhatHoldsOneAreNeverWrappedPackedOrRecycled) {
    Character* doll = MakeDoll(-9);
    engine::SceneObject* thing = GetParam().make(*this, doll);
    // Everything offered gets a place in the bag, so that a refusal by Packable cannot come from
    // the lack of one.
    if (!thing->GetComponent<InBagPosition>()) thing->AddComponent<InBagPosition>();
    Frames(1);
    EXPECT_EQ(GiftMashine::Wrappable(thing) != nullptr, GetParam().taken);
    EXPECT_EQ(GiftBag::Packable(thing) != nullptr, GetParam().taken);
    EXPECT_EQ(RecyclingBin::Recyclable(thing) != nullptr, GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(
    Things, DollSafetyTest,
    ::testing::Values(DollCase{"APlainBlock",
                               [](GiftsTest& t, Character*) {
                                   return static_cast<DollSafetyTest&>(t).Block("Block", 2)->Owner();
                               },
                               true},
                      DollCase{"ADoll", [](GiftsTest&, Character* doll) { return doll->Owner(); }, false},
                      DollCase{"ATrayCarryingADoll",
                               [](GiftsTest& t, Character* doll) {
                                   engine::SceneObject* tray =
                                       static_cast<DollSafetyTest&>(t).Block("Tray", 2)->Owner();
                                   doll->Owner()->SetParent(tray);
                                   return tray;
                               },
                               false},
                      DollCase{"ABoxWithADollHiddenInside",
                               [](GiftsTest& t, Character* doll) {
                                   // The doll is inactive here, so a search that looks only at
                                   // active children would miss it and let the box through.
                                   engine::SceneObject* box =
                                       static_cast<DollSafetyTest&>(t).Block("Box", 2)->Owner();
                                   doll->Owner()->SetParent(box);
                                   doll->Owner()->SetActive(false);
                                   return box;
                               },
                               false}),
    [](const ::testing::TestParamInfo<DollCase>& i) { return std::string(i.param.name); });

TEST_F(GiftsTest, ADollLetGoOverTheMashineStaysADoll) {
    MakeMashine();
    Character* doll = MakeDoll(-2);
    Settle();
    Drop(doll, kMashineAt);
    // Long enough for a wrap to have finished. A wrapped thing would then be an inactive child of
    // a gift with its gravity off, which the three checks rule out.
    Wrap();
    Rest();
    EXPECT_EQ(doll->Owner()->Parent(), m_House.floors[0]);
    EXPECT_TRUE(doll->Owner()->ActiveInHierarchy());
    EXPECT_TRUE(doll->m_UseGravity);
}

} // namespace
} // namespace kivo
