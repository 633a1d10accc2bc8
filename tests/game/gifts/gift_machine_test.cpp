/*
 * Follows a thing through the gift machine: it is let go over the opening, glides in, shrinks, is
 * wrapped, rides out on the belt and comes back when its gift bursts. A wrapped thing is an
 * inactive child of its gift, so the tests look at its parent to tell whether it is wrapped or
 * free. The waits are built from the machine's and the box's own time constants, each with a
 * little to spare. Some tests hide the floor in the middle of a wrap or a burst, and some call the
 * box directly to leave the touch handling out.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/gifts/gifts_rig.h"

namespace kivo {
namespace {

using test::GiftsTest;

TEST_F(GiftsTest, AThingLetGoOverTheMashineIsWrappedAndRidesOutOnTheRunningBelt) {
    GiftMashine* machine = MakeMashine();
    GravityObject* block = MakeBlock("Block", -1, {0.5f, 0.5f});
    // A scale other than 1 shows that the gift remembers the thing's size from before the shrink,
    // and not the shrunken or a default one.
    block->Owner()->SetLocalScale({1.5f, 1.5f, 1});
    Frames(1);
    DropOnMashine(block);
    EXPECT_FALSE(block->m_UseGravity) << "the machine's from the release";
    R().StepSeconds(GiftMashine::kApproachSeconds + 0.05f);
    EXPECT_EQ(test::CountClip(W(), "GiftMashine1"), 1);
    EXPECT_EQ(test::CountClip(W(), "Drop"), 1) << "its own drop sound, a little after the release";
    // The step before ended 0.05 s after the approach, so this one ends 0.05 s after the shrink,
    // just when the gift has been made.
    R().StepSeconds(GiftMashine::kShrinkSeconds);
    engine::SceneObject* gift = GiftOf(block);
    ASSERT_NE(gift, nullptr);
    EXPECT_FALSE(block->Owner()->ActiveSelf());
    EXPECT_EQ(block->Owner()->LocalPosition(), glm::vec3(0));
    EXPECT_EQ(gift->GetComponent<GiftBox>()->m_Scale, glm::vec3(1.5f, 1.5f, 1));
    EXPECT_EQ(gift->Parent(), machine->Owner());
    EXPECT_TRUE(machine->m_Track->Enabled());
    EXPECT_EQ(machine->m_Counter, 1);
    // The rig's ride lasts 1 s, so after 1.1 s the gift has arrived while the belt is still
    // running.
    R().StepSeconds(1.1f);
    EXPECT_NEAR(gift->LocalPosition().x, kGiftEnd.x, 1e-4f) << "carried out along the belt";
    // Together with the 1.1 s before, this makes a full kTrackSeconds since the gift was found, so
    // the belt's time has run out.
    R().StepSeconds(GiftMashine::kTrackSeconds - 1.1f);
    EXPECT_FALSE(machine->m_Track->Enabled());
}

TEST_F(GiftsTest, SuccessiveGiftsTakeSuccessiveShiftsAndStartOverAfterTheLast) {
    // Four gifts share three shifts. The third ends at x -1.5 + 0.8 = -0.7 and y -1.2 + 0.1 =
    // -1.1; the fourth has index 3 % 3 = 0 and ends at kGiftEnd again.
    const std::vector<glm::vec3> shifts = {{0, 0, 0}, {0.4f, 0, 0}, {0.8f, 0.1f, 0}};
    GiftMashine* machine = MakeMashine(shifts);
    Frames(1);
    std::vector<glm::vec3> ends;
    for (int i = 0; i < 4; ++i) {
        GravityObject* block = MakeBlock("Block" + std::to_string(i), -1);
        Frames(1);
        DropOnMashine(block);
        Wrap();
        ASSERT_NE(GiftOf(block), nullptr) << i;
        // The tween's target is read, not the gift's position, because the gift is still riding
        // out at this moment.
        ends.push_back(GiftOf(block)->GetComponent<engine::TweenLocalPosition>()->to);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ends[size_t(i)], kGiftEnd + shifts[size_t(i) % 3]) << "gift " << i;
    EXPECT_EQ(machine->m_Counter, 4);
}

TEST_F(GiftsTest, EachNewGiftPushesTheBeltsOneStopBack) {
    GiftMashine* machine = MakeMashine();
    GravityObject* first = MakeBlock("First", -1);
    GravityObject* second = MakeBlock("Second", -2);
    Frames(1);
    DropOnMashine(first);
    Wrap();
    // Must be saved now, since the second gift overwrites the stop time.
    const double firstMade = machine->m_TrackStopTime;
    R().StepSeconds(0.5f);
    DropOnMashine(second);
    Wrap();
    EXPECT_GT(machine->m_TrackStopTime, firstMade);
    // Steps to 0.1 s after the first stop: with a stop at 10 s and the clock at 8 s it steps 2.1
    // s. The subtraction is done in double and only the short difference becomes a float.
    R().StepSeconds(float(firstMade - engine::Time::Now()) + 0.1f);
    EXPECT_TRUE(machine->m_Track->Enabled()) << "the first gift's stop is gone";
    R().StepSeconds(float(machine->m_TrackStopTime - engine::Time::Now()) + 0.1f);
    EXPECT_FALSE(machine->m_Track->Enabled());
}

TEST_F(GiftsTest, AThingOnItsWayInCannotBeDraggedAway) {
    MakeMashine();
    GravityObject* block = MakeBlock("Block", -1);
    Frames(1);
    DropOnMashine(block);
    Frames(3);
    // The block is already moving, so the finger has to go down where it is now and not where it
    // was let go.
    const glm::vec3 grabbed = block->Owner()->Position();
    R().TouchDown(0, ScreenOf(grabbed));
    Frames(2);
    // Following the finger would take the block 4 to the left, to about x -1, well below the limit
    // of 2 checked next.
    R().TouchMove(0, ScreenOf(grabbed + glm::vec3(-4, 1, 0)));
    Frames(3);
    EXPECT_FALSE(block->m_IsDraggable);
    EXPECT_GT(block->Owner()->Position().x, 2) << "still going into the machine";
    R().TouchUp(0, ScreenOf(grabbed + glm::vec3(-4, 1, 0)));
    Wrap();
    EXPECT_NE(GiftOf(block), nullptr);
}

TEST_F(GiftsTest, ATapBurstsTheGiftAndTheThingFallsOutAtItsFormerScale) {
    MakeMashine();
    GravityObject* block = MakeBlock("Block", -1);
    block->Owner()->SetLocalScale({1.2f, 1.2f, 1});
    Frames(1);
    DropOnMashine(block);
    Wrap();
    // Past the 1 s ride, so the gift lies still at the belt's end before the finger takes it.
    R().StepSeconds(1.2f);
    engine::SceneObject* gift = GiftOf(block);
    ASSERT_NE(gift, nullptr);
    // Taken off the belt, put down on the boards and tapped there.
    const engine::Ref<engine::SceneObject> held(gift);
    // held a moment before it is let go: a quick press and release is a tap, and bursts it
    Carry(gift->GetComponent<ArmsUpMount>(), {1, 1.5f, 0});
    R().StepSeconds(0.6f);
    LetGo({1, 1.5f, 0});
    Rest();
    ASSERT_NE(held.Get(), nullptr) << "put down on the boards it is still the same gift";
    EXPECT_EQ(gift->Parent(), m_House.floors[0]) << "off the belt, onto its floor";
    Tap(gift->Position());
    EXPECT_EQ(test::CountClip(W(), "GiftBoxPopUp"), 1);
    // The thing is released only when the burst has run its time, not at the tap itself.
    R().StepSeconds(GiftBox::kBurstSeconds + 0.05f);
    EXPECT_EQ(GiftOf(block), nullptr);
    EXPECT_TRUE(block->Owner()->ActiveSelf());
    EXPECT_EQ(block->Owner()->Parent(), m_House.floors[0]);
    EXPECT_EQ(block->Owner()->LocalScale(), glm::vec3(1.2f, 1.2f, 1));
    EXPECT_TRUE(block->m_CanInteract);
    Rest();
    EXPECT_NEAR(test::BottomY(*block), 0.5f, 0.05f) << "fallen onto the boards";
    EXPECT_EQ(m_House.floors[0]->Find("GiftBox"), nullptr) << "the box is gone";
}

TEST_F(GiftsTest, AGiftADollHoldsUpDoesNotBurst) {
    Zones z = MakeZonedDoll(-1);
    MakeMashine();
    GravityObject* block = MakeBlock("Block", -3);
    Frames(1);
    DropOnMashine(block);
    Wrap();
    engine::SceneObject* gift = GiftOf(block);
    ASSERT_NE(gift, nullptr);
    auto* hold = gift->GetComponent<ArmsUpMount>();
    Drop(hold, At(z.right));
    // Stops here if the doll did not take the gift, as the rest would then be testing a loose one.
    ASSERT_TRUE(OnZone(hold, z.right));
    // The click is sent to the box directly, so the result rests on the box's own decision and not
    // on whether a touch would hit it.
    gift->GetComponent<GiftBox>()->ActionClick(glm::vec3(0));
    R().StepSeconds(1);
    EXPECT_EQ(test::CountClip(W(), "GiftBoxPopUp"), 0);
    EXPECT_EQ(GiftOf(block), gift);
    EXPECT_FALSE(gift->GetComponent<GiftBox>()->m_Bursting);
}

TEST_F(GiftsTest, AGiftLetGoWhereSomethingTookItDoesNotBurst) {
    MakeMashine();
    GravityObject* block = MakeBlock("Block", -1);
    Frames(1);
    DropOnMashine(block);
    Wrap();
    engine::SceneObject* gift = GiftOf(block);
    ASSERT_NE(gift, nullptr);
    // A receiver switches the gravity of what it takes off before the tap is looked at.
    gift->GetComponent<ArmsUpMount>()->EnableGravity(false);
    gift->GetComponent<GiftBox>()->ActionClick(glm::vec3(0));
    // A full second, so that a burst that began late would also be noticed, by its sound or by the
    // thing leaving the gift.
    R().StepSeconds(1);
    EXPECT_EQ(test::CountClip(W(), "GiftBoxPopUp"), 0);
    EXPECT_EQ(GiftOf(block), gift);
}

TEST_F(GiftsTest, TheThingComesOutOnTheFloorTheCameraShowsWithTheBoxsFloorIndex) {
    MakeMashine();
    GravityObject* block = MakeBlock("Block", -1);
    Frames(1);
    DropOnMashine(block);
    Wrap();
    engine::SceneObject* gift = GiftOf(block);
    ASSERT_NE(gift, nullptr);
    auto* box = gift->GetComponent<GiftBox>();
    EXPECT_EQ(box->m_PFloor, 0);
    // The camera has moved on to floor 1 (the box rode along in the cabin).
    m_House.floors[1]->SetActive(true);
    // The camera now says 1 while the box still says 0. The different numbers show which source
    // each result came from: the parent follows the camera, m_PFloor follows the box.
    m_House.camera->m_CurrentFloor = 1;
    box->Explode();
    R().StepSeconds(GiftBox::kBurstSeconds + 0.05f);
    EXPECT_EQ(block->Owner()->Parent(), m_House.floors[1]);
    EXPECT_EQ(block->m_PFloor, 0);
}

struct PaletteCase {
    const char* name;
    std::vector<engine::Color> palette;
};

class GiftPaletteTest : public GiftsTest, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(GiftPaletteTest, BoxAndRibbonDifferWheneverThePaletteAllows) {
    const std::vector<engine::Color>& palette = GetParam().palette;
    // The palette goes onto the gift template before anything is wrapped, so the gift made below
    // carries it.
    MakeMashine({}, palette);
    GravityObject* block = MakeBlock("Block", -1);
    Frames(1);
    DropOnMashine(block);
    Wrap();
    engine::SceneObject* gift = GiftOf(block);
    ASSERT_NE(gift, nullptr);
    auto* box = gift->GetComponent<GiftBox>();
    const auto* boxSprite = gift->GetComponent<engine::SpriteRenderer>();
    const auto* ribbon = gift->Find("Ribbon")->GetComponent<engine::SpriteRenderer>();
    std::set<std::pair<int, int>> seen;
    for (int draw = 0; draw < 24; ++draw) {
        // Draws new colours for the same gift each time, so one wrap is enough for all 24 draws.
        box->Colour();
        seen.insert({box->m_BoxIndex, box->m_RibbonIndex});
        if (palette.empty()) {
            EXPECT_EQ(boxSprite->m_Color, engine::Color::White()) << "left as drawn";
        } else if (palette.size() == 1) {
            EXPECT_EQ(ribbon->m_Color, palette[0]) << "the box's own colour";
        } else {
            // With two or more colours the indices must differ, and each renderer must show the
            // colour its index names.
            EXPECT_NE(box->m_BoxIndex, box->m_RibbonIndex);
            EXPECT_EQ(boxSprite->m_Color, palette[size_t(box->m_BoxIndex)]);
            EXPECT_EQ(ribbon->m_Color, palette[size_t(box->m_RibbonIndex)]);
        }
    }
    // Three colours give 3 * 2 = 6 ordered pairs of box and ribbon. The check asks for at least
    // four different ones, which a fixed ribbon for each box colour could not reach.
    if (palette.size() == 3) EXPECT_GT(seen.size(), 3u) << "every pairing comes up";
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, GiftPaletteTest,
    ::testing::Values(PaletteCase{"Empty", {}}, PaletteCase{"OneColour", {engine::Color{1, 0, 0, 1}}},
                      PaletteCase{"TwoColours", {engine::Color{1, 0, 0, 1}, engine::Color{0, 1, 0, 1}}},
                      PaletteCase{
                          "ThreeColours",
                          {engine::Color{1, 0, 0, 1}, engine::Color{0, 1, 0, 1}, engine::Color{0, 0, 1, 1}}}),
    [](const ::testing::TestParamInfo<PaletteCase>& i) { return std::string(i.param.name); });

TEST_F(GiftsTest, LeavingTheFloorWrapsWhatIsOnItsWayInAndStopsTheBelt) {
    GiftMashine* machine = MakeMashine();
    GravityObject* block = MakeBlock("Block", -1);
    Frames(1);
    DropOnMashine(block);
    R().StepSeconds(0.2f);
    LeaveAndReturn();
    engine::SceneObject* gift = GiftOf(block);
    ASSERT_NE(gift, nullptr) << "wrapped at once";
    EXPECT_EQ(machine->PendingCount(), 0);
    // LeaveAndReturn takes only a few frames, much less than the 1 s ride, so the gift must have
    // been put at the end directly.
    EXPECT_NEAR(gift->LocalPosition().x, kGiftEnd.x, 1e-4f) << "at the end of the belt";
    EXPECT_FALSE(machine->m_Track->Enabled());
    // The machine works as before.
    GravityObject* next = MakeBlock("Next", -2);
    Frames(1);
    DropOnMashine(next);
    Wrap();
    EXPECT_NE(GiftOf(next), nullptr);
    EXPECT_TRUE(machine->m_Track->Enabled());
}

TEST_F(GiftsTest, ABurstCutShortByLeavingTheFloorStartsOverAtTheNextTap) {
    MakeMashine();
    GravityObject* block = MakeBlock("Block", -1);
    Frames(1);
    DropOnMashine(block);
    Wrap();
    // This pointer stays good across the floor change because the interrupted burst keeps the box;
    // it is not used after the second burst.
    auto* box = GiftOf(block)->GetComponent<GiftBox>();
    box->Explode();
    R().StepSeconds(0.2f);
    LeaveAndReturn();
    // The cut-off burst has to be undone completely: flag cleared, scale back to 1 and the thing
    // still inside. Otherwise the second burst would start from a half-finished state.
    EXPECT_FALSE(box->m_Bursting);
    EXPECT_EQ(box->Owner()->LocalScale(), glm::vec3(1));
    EXPECT_EQ(GiftOf(block), box->Owner());
    box->Explode();
    // A whole kBurstSeconds is allowed again, since the 0.2 s before the interruption do not
    // count.
    R().StepSeconds(GiftBox::kBurstSeconds + 0.05f);
    EXPECT_EQ(GiftOf(block), nullptr);
    EXPECT_TRUE(block->Owner()->ActiveSelf());
}

} // namespace
} // namespace kivo
