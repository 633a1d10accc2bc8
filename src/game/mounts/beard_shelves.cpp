/*
 * Keeps track of which shelves hold a beard and hands free ones to beards that wait. Start builds
 * the list of places from the scene; after that a BeardShelf reports beards let go on it or taken
 * away through SetShelfBusy, and AddBeard brings in beards from elsewhere. Freeing a shelf can
 * fill it again within the same call, so the shelf's own note and the busy flag must be changed in
 * the right order.
 */
#include "game/mounts/beard_shelves.h"

#include <algorithm>
#include <string>

#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "game/core/scene_paths.h"
#include "game/mounts/mount_refactor.h"

namespace kivo {

KIVO_COMPONENT(BeardShelves);
KIVO_COMPONENT(BeardShelf);

namespace {
/// The beard on `shelf` as the scene left it: the shelf's note of it, or a beard under it.
BeardMount* BeardOn(const engine::SceneObject* shelf) {
    // The shelf's note comes first; otherwise only direct children are searched.
    if (const auto* s = shelf->GetComponent<BeardShelf>())
        if (BeardMount* b = s->currentBeard.Get()) return b;
    for (int i = 0; i < shelf->ChildCount(); ++i)
        if (auto* b = shelf->Child(i)->GetComponent<BeardMount>()) return b;
    return nullptr;
}
} // namespace

void BeardShelves::Place::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Shelf);
    KIVO_FIELD(v, m_Busy);
}

void BeardShelves::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Positions);
    KIVO_FIELD(v, m_Beards);
}

void BeardShelves::Start() {
    // Places follow the numbers in the names, not the order of the children. A missing number is
    // skipped, so the list can be shorter than kShelfCount, and of several children with one name
    // the first is used.
    m_Positions.clear();
    for (int i = 1; i <= kShelfCount; ++i) {
        const std::string name = "ShelfMustashes" + std::to_string(i);
        if (!Owner()->Find(name))
            WarnOnce(this, name,
                     "'" + Owner()->Path() + "': missing child \"" + name + "\"; one shelf fewer");
        for (int c = 0; c < Owner()->ChildCount(); ++c) {
            engine::SceneObject* shelf = Owner()->Child(c);
            if (shelf->Name() != name) continue;
            // Only a shelf with a beard on it is taken; an empty one is free for the first beard back.
            BeardMount* beard = BeardOn(shelf);
            if (beard)
                if (auto* s = shelf->GetComponent<BeardShelf>()) s->currentBeard = beard;
            m_Positions.push_back({engine::Ref<engine::SceneObject>(shelf), beard != nullptr});
            break;
        }
    }
}

bool BeardShelves::IsBusy(const engine::SceneObject* shelf) const {
    for (const Place& p : m_Positions)
        if (p.m_Shelf.Get() == shelf) return p.m_Busy;
    return false;
}

void BeardShelves::AddBeard(BeardMount* beard) {
    if (!beard) return;
    // The beard joins the waiting list before a shelf is tried, because AddBeardToShelf takes it
    // off again on success. On failure it is already queued and only needs hiding.
    m_Beards.emplace_back(beard);
    if (!AddBeardToShelf(beard)) beard->Owner()->SetActive(false);
}

bool BeardShelves::AddBeardToShelf(BeardMount* beard) {
    for (Place& p : m_Positions) {
        engine::SceneObject* shelf = p.m_Shelf.Get();
        if (p.m_Busy || !shelf) continue;
        beard->Owner()->SetParent(shelf, true);
        // Set in world space: a shelf at (2, 1, 0) puts the beard at (1.8, 1.2, 0).
        beard->Owner()->SetPosition(shelf->Position() + kBeardOffset);
        std::erase_if(m_Beards, [beard](const engine::Ref<BeardMount>& b) { return b.Get() == beard; });
        p.m_Busy = true;
        if (auto* s = shelf->GetComponent<BeardShelf>()) s->currentBeard = beard;
        beard->Owner()->SetActive(true);
        return true;
    }
    return false;
}

void BeardShelves::SetShelfBusy(const engine::SceneObject* shelf, bool busy) {
    for (Place& p : m_Positions)
        if (p.m_Shelf.Get() == shelf) p.m_Busy = busy;
    if (busy) return;
    // Waiting beards that were destroyed meanwhile have no place to take.
    std::erase_if(m_Beards, [](const engine::Ref<BeardMount>& b) { return !b; });
    // Each success removes the front beard, so the loop ends when the list is empty or no shelf is
    // free. With two waiting and one shelf freed, the first is placed and the second stays hidden.
    while (!m_Beards.empty() && AddBeardToShelf(m_Beards.front().Get())) {
    }
}

// ---- BeardShelf ------------------------------------------------------------------------------------

void BeardShelf::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_ShelvesController);
    KIVO_FIELD(v, currentBeard);
}

void BeardShelf::OnTriggerBegin(engine::Collider2D& other) {
    BeardMount* beard = other.Owner() ? other.Owner()->GetComponent<BeardMount>() : nullptr;
    if (!beard) return;
    const engine::Ref<BeardShelf> self(this);
    const engine::Ref<BeardMount> ref(beard);
    // Touching the shelf only registers the callback; the shelf is taken when it runs. It holds
    // Refs, as either object may be gone by then.
    beard->AddEvent(
        ActionType::Up, Owner(),
        [self, ref] {
            BeardShelf* shelf = self.Get();
            if (!shelf || !ref) return;
            shelf->currentBeard = ref;
            if (BeardShelves* all = shelf->m_ShelvesController.Get()) all->SetShelfBusy(shelf->Owner(), true);
        },
        kReach);
}

void BeardShelf::OnTriggerEnd(engine::Collider2D& other) {
    BeardMount* beard = other.Owner() ? other.Owner()->GetComponent<BeardMount>() : nullptr;
    if (!beard) return;
    // Withdraws the callback, so a beard merely dragged across does not claim the shelf.
    beard->RemoveEvent(ActionType::Up, Owner());
    if (currentBeard.Get() != beard) return;
    // Must come before SetShelfBusy, which may put a waiting beard here at once and write it into
    // currentBeard; clearing afterwards would wipe that note.
    currentBeard = nullptr;
    if (BeardShelves* all = m_ShelvesController.Get()) all->SetShelfBusy(Owner(), false);
}

} // namespace kivo
