/*
 * Tests how a set of shelves hands out places to beards. Build lays out the shelves and fills some
 * of them, then runs two frames before a test asks which are busy. AddBeard puts a beard on the
 * first free shelf or, when none is free, hides it and keeps it in m_Beards until a shelf is
 * freed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/characters/zones_rig.h"
#include "game/mounts/beard_shelves.h"

namespace kivo {
namespace {

using test::ZoneTest;

// Eight shelf objects under one set of shelves (only seven count); beards on the shelves listed in
// `filled`, the others empty.
class BeardShelvesTest : public ZoneTest {
protected:
    // Call once per test, since m_Shelf is appended to. The numbers in filled start at 1 and must
    // not exceed 8; shelf n sits at index n - 1.
    void Build(const std::vector<int>& filled) {
        engine::SceneObject* set = W().CreateObject("BeardShelves", m_House.floors[0]);
        set->SetPosition({-6, 3, 0});
        m_Shelves = set->AddComponent<BeardShelves>();
        for (int i = 1; i <= 8; ++i) {
            engine::SceneObject* shelf = W().CreateObject("ShelfMustashes" + std::to_string(i), set);
            // Shelf i stands at x = -6 + i, so they run from -5 to 2. Boxes 0.8 wide leave gaps of
            // 0.2 between neighbours.
            shelf->SetPosition({-6 + float(i), 3, 0});
            TriggerBox(shelf, {0.8f, 0.4f});
            shelf->AddComponent<BeardShelf>()->m_ShelvesController = m_Shelves;
            m_Shelf.push_back(shelf);
        }
        for (int i : filled) {
            BeardMount* b = Beard("Beard" + std::to_string(i));
            b->Owner()->SetParent(m_Shelf[size_t(i - 1)]);
            // The position is set after the parent, so the beard ends at the shelf's place plus
            // the offset.
            b->Owner()->SetPosition(m_Shelf[size_t(i - 1)]->Position() + BeardShelves::kBeardOffset);
        }
        Frames(2);
    }
    BeardMount* Beard(const std::string& name) {
        auto* b = MakeMount<BeardMount>(name, 10, MountType::Beard);
        b->m_Shelves = m_Shelves;
        return b;
    }
    BeardShelves* m_Shelves = nullptr;
    std::vector<engine::SceneObject*> m_Shelf; // index 0 = "ShelfMustashes1"
};

TEST_F(BeardShelvesTest, OnlyShelvesHoldingABeardStartBusyAndOnlySevenCount) {
    Build({1, 2, 4});
    ASSERT_EQ(m_Shelves->m_Positions.size(), size_t(BeardShelves::kShelfCount));
    const std::vector<bool> busy = {true, true, false, true, false, false, false};
    for (size_t i = 0; i < busy.size(); ++i)
        EXPECT_EQ(m_Shelves->IsBusy(m_Shelf[i]), busy[i]) << "shelf " << i + 1;
    // A beard back from a doll takes the first free one.
    BeardMount* back = Beard("Back");
    Frames(1);
    m_Shelves->AddBeard(back);
    // With shelves 1, 2 and 4 taken, the first free one is shelf 3, index 2.
    EXPECT_EQ(back->Owner()->Parent(), m_Shelf[2]);
    EXPECT_TRUE(m_Shelves->IsBusy(m_Shelf[2]));
    EXPECT_NEAR(back->Owner()->Position().x, m_Shelf[2]->Position().x + BeardShelves::kBeardOffset.x, 1e-5f);
    EXPECT_TRUE(back->Owner()->ActiveSelf());
}

TEST_F(BeardShelvesTest, OneFreedShelfPlacesOneWaitingBeardAndTheOtherStaysHidden) {
    Build({1, 2, 3, 4, 5, 6, 7});
    BeardMount* first = Beard("First");
    BeardMount* second = Beard("Second");
    Frames(1);
    m_Shelves->AddBeard(first);
    m_Shelves->AddBeard(second);
    // The eighth shelf is empty here, yet it takes neither beard.
    EXPECT_FALSE(first->Owner()->ActiveSelf());
    EXPECT_FALSE(second->Owner()->ActiveSelf());
    m_Shelves->SetShelfBusy(m_Shelf[4], false);
    EXPECT_TRUE(first->Owner()->ActiveSelf());
    EXPECT_EQ(first->Owner()->Parent(), m_Shelf[4]);
    EXPECT_FALSE(second->Owner()->ActiveSelf());
    ASSERT_EQ(m_Shelves->m_Beards.size(), size_t(1));
    EXPECT_EQ(m_Shelves->m_Beards[0].Get(), second);
}

TEST_F(BeardShelvesTest, ABeardCarriedOffItsShelfFreesItForTheNextWaitingBeard) {
    Build({1, 2, 3, 4, 5, 6, 7});
    BeardMount* waiting = Beard("Waiting");
    Frames(1);
    m_Shelves->AddBeard(waiting);
    auto* onShelf = m_Shelf[0]->GetComponent<BeardShelf>()->currentBeard.Get();
    ASSERT_NE(onShelf, nullptr);
    // Nothing calls SetShelfBusy here: carrying the beard to x = 3, beyond the last shelf, has to
    // free its shelf.
    Drop(onShelf, {3, 3, 0});
    EXPECT_EQ(waiting->Owner()->Parent(), m_Shelf[0]);
    EXPECT_TRUE(waiting->Owner()->ActiveSelf());
}

} // namespace
} // namespace kivo
