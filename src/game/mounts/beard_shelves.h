#pragma once
// The beard shelves: seven places ("ShelfMustashes1".."7") where beards wait to be tried on. A beard
// that a tool takes off a doll goes back to its shelves; with no place free it waits hidden until one
// frees up.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace kivo {

class BeardMount;

class BeardShelves : public engine::Component {
public:
    static constexpr int kShelfCount = 7;
    /// A beard put on a shelf sits this far from the shelf's point.
    static constexpr glm::vec3 kBeardOffset{-0.2f, 0.2f, 0};

    /// One shelf and whether a beard is on it, in shelf order.
    struct Place {
        engine::Ref<engine::SceneObject> m_Shelf;
        bool m_Busy = false;
        void Fields(engine::FieldVisitor& v);
    };
    std::vector<Place> m_Positions;
    /// Beards waiting (hidden) for a free shelf, first come first placed.
    std::vector<engine::Ref<BeardMount>> m_Beards;

    void Fields(engine::FieldVisitor& v) override;

    /// Puts `beard` on the first free shelf, or hides it until one frees.
    void AddBeard(BeardMount* beard);
    /// False when no shelf is free.
    bool AddBeardToShelf(BeardMount* beard);
    /// Freeing a shelf places the waiting beards while shelves are free.
    void SetShelfBusy(const engine::SceneObject* shelf, bool busy);
    bool IsBusy(const engine::SceneObject* shelf) const;

protected:
    void Start() override;
};

/// One shelf: takes note of the beard let go on it and frees itself when the beard is taken away.
class BeardShelf : public engine::Component {
public:
    static constexpr float kReach = 1;

    engine::Ref<BeardShelves> m_ShelvesController;
    engine::Ref<BeardMount> currentBeard;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;
};

} // namespace kivo
