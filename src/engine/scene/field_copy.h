#pragma once
// Field-by-field copies of components, for cloning. Refs can be redirected on the way.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field.h"

namespace engine {

/// Maps handles of an original tree to the handles of its clone; anything else maps to itself.
class HandleRemap {
public:
    void Clear() { m_Pairs.clear(); }
    void Reserve(size_t n) { m_Pairs.reserve(n); }
    void Add(Handle from, Handle to) { m_Pairs.push_back({from, to}); }
    /// Call once after the last Add and before Map.
    void Seal();
    Handle Map(Handle h) const;

private:
    struct Pair {
        Handle from;
        Handle to;
    };
    std::vector<Pair> m_Pairs;
};

/// Copies every field two objects of the same type describe. The source is only read, though
/// Fields() takes it by non-const reference.
class FieldCopier {
public:
    explicit FieldCopier(const HandleRemap* remap = nullptr);
    ~FieldCopier();

    /// False when the two Fields() walks did not line up (a Fields() that depends on state); the
    /// fields up to that point are copied.
    bool Copy(Component& from, Component& to);
    template <HasFields T> bool Copy(T& from, T& to) {
        detail::FieldsAdapter<T> a(from), b(to);
        return CopyStructs(a, b);
    }

private:
    bool CopyStructs(StructAdapter& from, StructAdapter& to);
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace engine
