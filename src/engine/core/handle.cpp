/*
 * Gives each Object a slot in one shared table and turns handles back into pointers. Construction
 * copies the slot's generation into the handle; destruction raises the generation and frees the
 * slot for reuse.
 */
#include "engine/core/handle.h"

#include <vector>

namespace engine {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
struct HandleTable {
    std::vector<Slot> slots{Slot{}}; // slot 0 stays null
    std::vector<uint32_t> freeList;
    int live = 0;
};
HandleTable& Table() {
    // Never destroyed: statics that outlive it (cached prefab prototypes) still hold objects at exit.
    static HandleTable* table = new HandleTable;
    return *table;
}
} // namespace

Object::Object() {
    auto& t = Table();
    uint32_t index;
    if (!t.freeList.empty()) {
        // The slot freed last is reused first, with the generation its destructor left.
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = (uint32_t)t.slots.size();
        t.slots.push_back({});
    }
    t.slots[index].object = this;
    m_Handle = {index, t.slots[index].generation};
    ++t.live;
}

Object::~Object() {
    auto& t = Table();
    Slot& s = t.slots[m_Handle.index];
    s.object = nullptr;
    // Example: an object with handle {5, 1} dies and slot 5 moves to generation 2, so {5, 1}
    // resolves to null even after a new object takes the slot as {5, 2}.
    ++s.generation;
    t.freeList.push_back(m_Handle.index);
    --t.live;
}

Object* ResolveHandle(Handle h) {
    auto& t = Table();
    if (h.index == 0 || h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

int LiveHandleCount() { return Table().live; }

} // namespace engine
