// The shop corner on the small test house: the cash machine's payouts, counts and stops, the till's
// price display and flash, and the drawer that keeps notes while it is open.
#include <gtest/gtest.h>

#include "engine/physics/collider2d.h"
#include "game/interaction/test_house.h"
#include "game/shop/money.h"
#include "game/shop/shop.h"
#include "game/world/gravity_object.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

constexpr float kWithdrawal = 2.7f; // stars, the wait and the result

// Builds an ATM on floor 0 with a text child for its display and an inactive note child as the
// model for its payouts. The tests either click and let game time pass, or call CreateMoney
// directly to get notes without the wait.
class AtmTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui());
        m_Atm = test::MakeProp<ATM>(W(), "ATM", {4, 3, 1}, m_House.floors[0], {1, 2});
        // The display and the note are made as children and not handed to the machine, which finds
        // them itself. They are therefore in place before the first frames run.
        SceneObject* text = W().CreateObject("Text", m_Atm->Owner());
        m_Text = text->AddComponent<engine::TextMesh>();
        SceneObject* note = W().CreateObject("Money", m_Atm->Owner());
        note->SetLocalPosition({0, -0.8f, 0});
        note->SetTag("Money");
        note->AddComponent<engine::BoxCollider2D>()->SetSize({0.6f, 0.3f});
        note->AddComponent<ObjectBottom>();
        note->AddComponent<GravityObject>();
        // The model stays inactive, so it neither falls nor shows.
        note->SetActive(false);
        Frames(2);
    }
    // Steps 2.8 seconds, a little beyond the full withdrawal, so the note is out on return. On a
    // stopped machine the click pays nothing and only the time passes.
    void Withdraw() {
        m_Atm->ActionClick(glm::vec3(0));
        R().StepSeconds(kWithdrawal + 0.1f);
    }
    std::vector<SceneObject*> Notes() const {
        std::vector<SceneObject*> out;
        for (int i = 0; i < m_House.floors[0]->ChildCount(); ++i) {
            SceneObject* c = m_House.floors[0]->Child(i);
            // A destroyed object can stay among the floor's children until its removal, so those
            // on their way out are skipped.
            if (c->Name().rfind("Note ", 0) == 0 && !c->IsDestroying()) out.push_back(c);
        }
        return out;
    }

    test::House m_House;
    ATM* m_Atm = nullptr;
    engine::TextMesh* m_Text = nullptr;
};

TEST_F(AtmTest, StarsThenANoteThatFallsToTheBoards) {
    m_Atm->ActionClick(glm::vec3(0));
    Frames(1);
    EXPECT_EQ(m_Text->GetText(), "*");
    // The first star is there after one frame and three more follow within 0.62 seconds.
    R().StepSeconds(0.62f);
    EXPECT_EQ(m_Text->GetText(), "****");
    m_Atm->ActionClick(glm::vec3(0)); // during a withdrawal: nothing
    // By now about 3.3 seconds have passed since the first click, longer than the 2.7 of a
    // withdrawal, so that one has ended. The single note shows that the second click added none.
    R().StepSeconds(kWithdrawal);
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(m_Atm->moneyMade, 1);
    EXPECT_EQ(m_Text->GetText(), "");
    R().StepSeconds(2);
    EXPECT_FALSE(Notes()[0]->GetComponent<GravityObject>()->m_IsFalling) << "it came down";
}

TEST_F(AtmTest, EveryEighthNoteStopsTheMachineForTwoMinutes) {
    for (int i = 0; i < 8; ++i) Withdraw();
    EXPECT_EQ(m_Atm->moneyMade, 8);
    // The ninth click meets the stopped machine and brings up STOP in its own font size. A second
    // later than the check, the normal size is back.
    m_Atm->ActionClick(glm::vec3(0));
    R().StepSeconds(2.0f);
    EXPECT_EQ(m_Text->GetText(), "STOP");
    EXPECT_EQ(m_Text->m_FontSize, ATM::kStopFontSize);
    R().StepSeconds(1.0f);
    EXPECT_EQ(m_Text->m_FontSize, ATM::kFontSize);
    Withdraw();
    EXPECT_EQ(m_Atm->moneyMade, 8) << "still stopped";
    // With the 2, 1 and 2.8 seconds already stepped this makes over 125 seconds since the ninth
    // click, so the two minutes are surely over.
    R().StepSeconds(120);
    Withdraw();
    EXPECT_EQ(m_Atm->moneyMade, 9) << "two minutes on it pays again";
}

TEST_F(AtmTest, TheSeventhNoteClearsTheOldestLooseOneButNeverOneInUse) {
    // Removes the delay, since this test calls CreateMoney itself and is about counting, not
    // timing.
    m_Atm->drawDelay = 0;
    SceneObject* first = m_Atm->CreateMoney();
    // A Ref turns null once its object is destroyed, so it can be asked about a note that is
    // expected to go. The first note must survive, so a plain pointer does for it.
    const engine::Ref<SceneObject> second(m_Atm->CreateMoney());
    first->GetComponent<GravityObject>()->SetPressed(true); // in a finger
    // Eight notes exist after this loop. The held one drops out of the count, the second is then
    // the oldest of the seven left and is cleared, and six remain.
    for (int i = 0; i < 6; ++i) m_Atm->CreateMoney(); // seven counted besides the one in a finger
    // Destruction is completed at the end of a frame; before that the Ref would still find the
    // note.
    Frames(1);
    EXPECT_FALSE(first->IsDestroying()) << "a note in use stays, and is no longer counted";
    EXPECT_EQ(second.Get(), nullptr) << "the oldest loose note was cleared away";
    EXPECT_EQ(m_Atm->m_CreatedMoney.size(), size_t(ATM::kMaxCounted));
    for (const auto& n : m_Atm->m_CreatedMoney) EXPECT_NE(n.Get(), first);
}

TEST_F(AtmTest, LeftMidWithdrawalItIsReadyAgain) {
    m_Atm->ActionClick(glm::vec3(0));
    R().StepSeconds(0.5f);
    // Switching the floor off puts the machine to sleep 0.5 seconds into the 2.7 of a withdrawal.
    // The broken-off withdrawal pays nothing, so the later one brings moneyMade to 1 and not 2.
    m_House.floors[0]->SetActive(false);
    m_House.floors[0]->SetActive(true);
    EXPECT_FALSE(m_Atm->isPlaying);
    EXPECT_EQ(m_Text->GetText(), "");
    Withdraw();
    EXPECT_EQ(m_Atm->moneyMade, 1);
}

// ---- the till and its drawer --------------------------------------------------------------------

class TillTest : public HeadlessTest {
protected:
    // Builds a till with a price display, a light and a sliding drawer. Till and drawer are
    // triggers, so goods and notes can overlap them and are noticed on entering.
    void SetUp() override {
        HeadlessTest::SetUp();
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui());
        m_Cash = test::MakeProp<Cash>(W(), "Till", {2, 2, 1}, m_House.floors[0], {1, 1});
        m_Cash->Owner()->GetComponent<engine::BoxCollider2D>()->SetTrigger(true);
        m_Display = W().CreateObject("Text", m_Cash->Owner())->AddComponent<engine::TextMesh>();
        SceneObject* light = W().CreateObject("Light", m_Cash->Owner());
        // Tween and light start switched off, so an active light later can only come from the
        // till's flash.
        light->AddComponent<engine::TweenScale>()->SetEnabled(false);
        light->SetActive(false);
        m_Drawer = test::MakeProp<CashDrawer>(W(), "Drawer", {2, 1.6f, 1}, m_Cash->Owner(), {1, 0.4f});
        m_Drawer->Owner()->GetComponent<engine::BoxCollider2D>()->SetTrigger(true);
        // The drawer slides 0.6 to the left in 0.3 seconds. The closed end matches where it was
        // built: the till at (2, 2) plus (0, -0.4) is (2, 1.6). Disabled, the tween leaves it
        // closed until the till is clicked.
        auto* slide = m_Drawer->Owner()->AddComponent<engine::TweenLocalPosition>();
        slide->from = {0, -0.4f, 0};
        slide->to = {-0.6f, -0.4f, 0};
        slide->duration = 0.3f;
        slide->SetEnabled(false);
        W().CreateObject("Reference", m_Drawer->Owner())->SetLocalPosition({0, 0.1f, 0});
        m_Cash->m_CashDrawer = m_Drawer;
        Frames(2);
    }
    // Makes a priced object. The tests place it at x 6, clear of the till at x 2, and then move it
    // in, so that it enters the trigger.
    GravityObject* Goods(const std::string& name, glm::vec3 at, float price) {
        auto* g = test::MakeProp<GravityObject>(W(), name, at, m_House.floors[0], {0.4f, 0.4f});
        g->Owner()->AddComponent<PriceObject>()->m_Price = price;
        return g;
    }
    bool Flashing() const { return m_Cash->Owner()->Find("Light")->ActiveSelf(); }

    test::House m_House;
    Cash* m_Cash = nullptr;
    CashDrawer* m_Drawer = nullptr;
    engine::TextMesh* m_Display = nullptr;
};

TEST_F(TillTest, HeldGoodsFlashAndBeepDroppedGoodsOnlyShowTheirPrice) {
    // A till that has just woken does not flash, so that quiet time has to pass before a flash can
    // be expected.
    R().StepSeconds(1);
    GravityObject* jam = Goods("Jam", {6, 2, 0}, 2.5f);
    jam->SetPressed(true);
    jam->Owner()->SetPosition({2, 2, 0});
    // The position is set directly, so the overlap is noticed only when the following frames run.
    Frames(2);
    EXPECT_EQ(m_Display->GetText(), "2.50");
    EXPECT_TRUE(Flashing());
    R().StepSeconds(1);
    EXPECT_FALSE(Flashing()) << "the flash goes out by itself";

    GravityObject* milk = Goods("Milk", {6, 2, 0}, 1.99f);
    // This one is not pressed, so the till treats it as dropped: the display changes to the new
    // price and the light stays off.
    milk->Owner()->SetPosition({2.1f, 2, 0});
    Frames(2);
    EXPECT_EQ(m_Display->GetText(), "1.99");
    EXPECT_FALSE(Flashing());
}

TEST_F(TillTest, NoFlashJustAfterTheTillWakes) {
    GravityObject* jam = Goods("Jam", {6, 2, 0}, 2.5f);
    jam->SetPressed(true);
    // Sleeping and waking starts the quiet time again. The price still appears, which shows that
    // the till noticed the jam and held back only the flash.
    m_House.floors[0]->SetActive(false);
    m_House.floors[0]->SetActive(true);
    jam->Owner()->SetPosition({2, 2, 0});
    Frames(2);
    EXPECT_EQ(m_Display->GetText(), "2.50");
    EXPECT_FALSE(Flashing());
}

TEST_F(TillTest, AnOpenDrawerKeepsANoteAndATouchTakesItOutOntoTheFloor) {
    auto* note = test::MakeProp<GravityObject>(W(), "Note", {6, 3, 0}, m_House.floors[0], {0.5f, 0.3f});
    note->Owner()->SetTag("Money");
    // closed: a note let go over it falls as usual
    note->Owner()->SetPosition({2, 1.6f, 0});
    Frames(2);
    // Over a closed drawer the note gets no drop action keyed to the drawer, so letting go means
    // an ordinary fall.
    EXPECT_FALSE(note->IsKeyExists(ActionType::Up, m_Drawer->Owner()));

    m_Cash->ActionClick(glm::vec3(0));
    // 0.4 seconds cover the slide of 0.3.
    R().StepSeconds(0.4f);
    EXPECT_TRUE(m_Drawer->m_IsOpened);
    // The note is taken away and brought back so that it enters the drawer anew, now that it is
    // open. Its target is read from the drawer, which has moved from x 2 to about 1.4.
    note->Owner()->SetPosition({6, 3, 0});
    Frames(2);
    note->Owner()->SetPosition({m_Drawer->Owner()->Position().x, 1.6f, 0});
    Frames(2);
    ASSERT_TRUE(note->IsKeyExists(ActionType::Up, m_Drawer->Owner()));
    // Plays the lifting finger: the closest action among the note's up events is picked and run.
    // The action can be empty, hence the test before the call.
    if (auto del = note->GetClosestEvent(note->m_ExtraUpEvent, true, false)) del();
    R().StepSeconds(0.4f);
    EXPECT_TRUE(m_Drawer->Holds(note->Owner()));
    EXPECT_EQ(note->Owner()->Parent(), m_Drawer->Owner());
    EXPECT_FALSE(note->m_UseGravity);

    // Plays the touch in the same way with the down events. Its effect is immediate, so no frame
    // runs before the checks.
    if (auto del = note->GetClosestEvent(note->m_ExtraDownEvent, true, false)) del();
    EXPECT_FALSE(m_Drawer->Holds(note->Owner()));
    EXPECT_EQ(note->Owner()->Parent(), m_House.floors[0]) << "out of the drawer it belongs to the floor";
    EXPECT_TRUE(note->m_UseGravity);
}

// ---- notes on a pile ----------------------------------------------------------------------------

TEST_F(AtmTest, NotesOnAPileFanOutAndThePileIsNeverClearedAway) {
    // the machine's notes are money that can go onto a pile
    m_Atm->m_MoneyReference->AddComponent<MoneyMountOnly>()->m_Position = {0.1f, 0, 0};
    // Set on the model, so the notes made from it carry the same step of 0.1 sideways and 8
    // degrees of turn.
    m_Atm->m_MoneyReference->GetComponent<MoneyMountOnly>()->m_Rotation = {0, 0, 8};
    SceneObject* pile = m_Atm->CreateMoney();
    ASSERT_EQ(pile->GetComponent<MoneyMountOnly>()->atmRef.Get(), m_Atm);
    std::vector<SceneObject*> onIt;
    for (int i = 0; i < 6; ++i) {
        SceneObject* n = m_Atm->CreateMoney();
        auto* money = n->GetComponent<MoneyMountOnly>();
        // Puts the note on the pile by hand, without a drag: first the mount, then the parent, and
        // only then the visual placing that depends on them.
        money->m_CurrentMount = pile;
        n->SetParent(pile, true);
        money->ApplyMountVisual(false);
        onIt.push_back(n);
    }
    Frames(1);
    for (int i = 0; i < 6; ++i) {
        // The first note lies one step out, at x 0.1 and 8 degrees, and later ones go a step
        // further until kFanned. Notes beyond that share the last place.
        const float place = float(std::min(i + 1, MoneyMountOnly::kFanned));
        EXPECT_NEAR(onIt[size_t(i)]->LocalPosition().x, 0.1f * place, 1e-4) << "note " << i + 1;
        EXPECT_NEAR(onIt[size_t(i)]->LocalEulerAngles().z, 8 * place, 1e-3) << "note " << i + 1;
        EXPECT_EQ(onIt[size_t(i)]->GetComponent<engine::BoxCollider2D>(), nullptr) << "part of the pile for good";
    }
    // Eight loose notes are more than the machine keeps, so the oldest must go. The pile and its
    // six notes are older than all of them, yet they are left out of the count.
    for (int i = 0; i < 8; ++i) m_Atm->CreateMoney();
    Frames(1);
    EXPECT_FALSE(pile->IsDestroying()) << "the pile and its notes are somebody's money";
    for (SceneObject* n : onIt) EXPECT_FALSE(n->IsDestroying());
    EXPECT_EQ(m_Atm->m_CreatedMoney.size(), size_t(ATM::kMaxCounted));
}

// Short fractions and whole numbers are padded: 0.5 becomes 0.50 and 12 becomes 12.00.
TEST(PriceText, TwoDecimals) {
    EXPECT_EQ(PriceObject::Text(1.99f), "1.99");
    EXPECT_EQ(PriceObject::Text(0.5f), "0.50");
    EXPECT_EQ(PriceObject::Text(12), "12.00");
}

} // namespace
} // namespace kivo
