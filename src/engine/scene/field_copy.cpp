/*
 * Copies fields between two objects by walking the source once to record its values as a flat
 * list, then walking the destination to take them back in order. Each recorded value carries a
 * kind tag, and the first disagreement stops the copying. Handles pass through an optional remap
 * on the way out, so references inside a cloned tree land on the clones. The remap is a vector of
 * pairs that must be sorted after filling and before lookups. Recording buffers live in the copier
 * and are reused from one copy to the next.
 */
#include "engine/scene/field_copy.h"

#include <algorithm>
#include <cstring>

namespace engine {

// Sorts by index alone, the key Map searches on. Each `from` index should occur once: with two
// pairs on the same index, Map would look only at the first.
void HandleRemap::Seal() {
    std::sort(m_Pairs.begin(), m_Pairs.end(),
              [](const Pair& a, const Pair& b) { return a.from.index < b.from.index; });
}

// Binary search by slot index, then a full comparison that includes the generation. With a pair
// from index 7 generation 1, a handle of index 7 generation 2 finds the pair but comes back
// unchanged.
Handle HandleRemap::Map(Handle h) const {
    auto it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), h.index,
                               [](const Pair& p, uint32_t i) { return p.from.index < i; });
    // Same slot, other generation: a stale handle to something long gone, not the original.
    if (it != m_Pairs.end() && it->from == h) return it->to;
    return h;
}

namespace {
// An AssetRef's cached asset is protected; a member pointer formed in a derived class reads it
// without loading anything (prototype refs are often never loaded).
struct AssetRefAccess : AssetRefBase {
    // Returns a reference, so the recorder can read the pointer through it and the applier can
    // assign to it.
    static std::shared_ptr<Asset>& Cached(AssetRefBase& a) { return a.*(&AssetRefAccess::m_Asset); }
};

enum class Kind : uint8_t {
    Bool,
    Int,
    Float,
    Double,
    String,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    Rect,
    Ref,
    Asset,
    Array
};

// One recorded value. `kind` says which union member is live; Float, the vectors and the other
// small plain types share f4, while strings and assets keep only an index here because they do not
// fit in a plain union.
struct Entry {
    Kind kind;
    union {
        bool b;
        int i;
        double d;
        float f4[4];
        uint32_t h[2]; // index, generation
        size_t n;      // array size
        size_t side;   // index into the string / asset side lists
    };
};
} // namespace

// Two passes: the source's walk records values in order, the destination's walk takes them back in
// the same order. Values are stored, not pointers, since Fields() may hand out temporaries.
struct FieldCopier::Impl {
    const HandleRemap* remap = nullptr;
    std::vector<Entry> entries;
    std::vector<std::string> strings;
    std::vector<std::shared_ptr<Asset>> assets;
    // Entries in use during this copy. The vectors themselves may be longer, since they keep
    // elements from earlier copies for reuse.
    size_t stringCount = 0, assetCount = 0;

    struct Recorder final : FieldVisitor {
        Impl* m;
        // The reference is good only until the next Push, which may reallocate the vector.
        Entry& Push(Kind k) {
            m->entries.push_back({});
            m->entries.back().kind = k;
            return m->entries.back();
        }
        // Stores the value's bytes in f4, which has room for 16; a vec3 uses 12 of them. The
        // assertion keeps a larger type from writing past the entry. T must be a type that can be
        // copied bytewise.
        template <class T> void Raw(Kind k, const T& v) {
            static_assert(sizeof(T) <= sizeof(float) * 4);
            std::memcpy(Push(k).f4, &v, sizeof(T));
        }
        void Visit(std::string_view, bool& v) override { Push(Kind::Bool).b = v; }
        void Visit(std::string_view, int& v) override { Push(Kind::Int).i = v; }
        void Visit(std::string_view, float& v) override { Push(Kind::Float).f4[0] = v; }
        void Visit(std::string_view, double& v) override { Push(Kind::Double).d = v; }
        void Visit(std::string_view, std::string& v) override {
            Push(Kind::String).side = m->stringCount;
            // If the last copy used three strings and this one uses two, slots 0 and 1 are
            // overwritten and slot 2 waits, with no entry pointing to it.
            if (m->stringCount == m->strings.size())
                m->strings.push_back(v);
            else
                m->strings[m->stringCount] = v; // reuses the buffer from the last copy
            ++m->stringCount;
        }
        void Visit(std::string_view, glm::vec2& v) override { Raw(Kind::Vec2, v); }
        void Visit(std::string_view, glm::vec3& v) override { Raw(Kind::Vec3, v); }
        void Visit(std::string_view, glm::vec4& v) override { Raw(Kind::Vec4, v); }
        void Visit(std::string_view, glm::quat& v) override { Raw(Kind::Quat, v); }
        void Visit(std::string_view, Color& v) override { Raw(Kind::Color, v); }
        void Visit(std::string_view, Rect& v) override { Raw(Kind::Rect, v); }
        void Visit(std::string_view, RefBase& v) override {
            Entry& e = Push(Kind::Ref);
            e.h[0] = v.GetHandle().index;
            e.h[1] = v.GetHandle().generation;
        }
        // Records the name through the string overload, then retags that entry, so an asset takes
        // one entry and not two. The cached pointer goes to its own list in visiting order and may
        // be null.
        void Visit(std::string_view n, AssetRefBase& v) override {
            std::string name = v.Name();
            Visit(n, name);
            m->entries.back().kind = Kind::Asset;
            if (m->assetCount == m->assets.size())
                m->assets.push_back(AssetRefAccess::Cached(v));
            else
                m->assets[m->assetCount] = AssetRefAccess::Cached(v);
            ++m->assetCount;
        }
        void VisitArray(std::string_view, ArrayAdapter& a) override {
            // The size goes first, because the applier has to resize before it can take elements.
            // An int array {4, 5} yields three entries: Array 2, Int 4, Int 5.
            Push(Kind::Array).n = a.Size();
            for (size_t i = 0; i < a.Size(); ++i)
                a.VisitElement(i, *this);
        }
        // Structs leave no entry of their own; their fields simply join the flat list. The applier
        // does the same, so the two walks stay in step.
        void VisitStruct(std::string_view, StructAdapter& s) override { s.VisitFields(*this); }
    };

    struct Applier final : FieldVisitor {
        Impl* m;
        size_t next = 0, nextAsset = 0;
        bool mismatch = false;
        // Hands out the next entry if its kind fits. A mismatch is permanent: if Int, Float was
        // recorded and the destination asks for Int, String, the Int is copied, and the String and
        // everything after it keep their old values.
        const Entry* Take(Kind k) {
            if (mismatch || next >= m->entries.size() || m->entries[next].kind != k) {
                mismatch = true;
                return nullptr;
            }
            return &m->entries[next++];
        }
        template <class T> void Raw(Kind k, T& v) {
            if (const Entry* e = Take(k)) std::memcpy(&v, e->f4, sizeof(T));
        }
        void Visit(std::string_view, bool& v) override {
            if (const Entry* e = Take(Kind::Bool)) v = e->b;
        }
        void Visit(std::string_view, int& v) override {
            if (const Entry* e = Take(Kind::Int)) v = e->i;
        }
        void Visit(std::string_view, float& v) override {
            if (const Entry* e = Take(Kind::Float)) v = e->f4[0];
        }
        void Visit(std::string_view, double& v) override {
            if (const Entry* e = Take(Kind::Double)) v = e->d;
        }
        void Visit(std::string_view, std::string& v) override {
            if (const Entry* e = Take(Kind::String)) v = m->strings[e->side];
        }
        void Visit(std::string_view, glm::vec2& v) override { Raw(Kind::Vec2, v); }
        void Visit(std::string_view, glm::vec3& v) override { Raw(Kind::Vec3, v); }
        void Visit(std::string_view, glm::vec4& v) override { Raw(Kind::Vec4, v); }
        void Visit(std::string_view, glm::quat& v) override { Raw(Kind::Quat, v); }
        void Visit(std::string_view, Color& v) override { Raw(Kind::Color, v); }
        void Visit(std::string_view, Rect& v) override { Raw(Kind::Rect, v); }
        void Visit(std::string_view, RefBase& v) override {
            const Entry* e = Take(Kind::Ref);
            if (!e) return;
            Handle h{e->h[0], e->h[1]};
            // Without a remap the handle is kept. With one, a reference into the original tree
            // moves to the clone, and one to an outside object stays as it is.
            if (m->remap) h = m->remap->Map(h);
            // A ref only takes what its type accepts (a remapped clone always fits; this guards odd
            // Fields()).
            Object* o = ResolveHandle(h);
            // A handle that no longer resolves, or whose object has the wrong type, becomes an
            // empty reference. Accept runs only on a live object.
            v.SetHandle(o && v.Accept()(o) ? h : Handle{});
        }
        void Visit(std::string_view, AssetRefBase& v) override {
            const Entry* e = Take(Kind::Asset);
            if (!e) return;
            v.SetName(m->strings[e->side]);
            // Assets were recorded in the same order, so a running counter finds the right one. An
            // asset that was not loaded in the source is copied as a null pointer.
            AssetRefAccess::Cached(v) = m->assets[nextAsset++];
        }
        void VisitArray(std::string_view, ArrayAdapter& a) override {
            const Entry* e = Take(Kind::Array);
            if (!e) return;
            // `e` stays valid through the loop because the applier never adds entries. The loop
            // ends early on a mismatch, leaving the remaining elements as Resize made them.
            a.Resize(e->n);
            for (size_t i = 0; i < e->n && !mismatch; ++i)
                a.VisitElement(i, *this);
        }
        void VisitStruct(std::string_view, StructAdapter& s) override { s.VisitFields(*this); }
    };
};

// The remap is borrowed and consulted during each copy, so it must outlive the copier and may be
// refilled between copies.
FieldCopier::FieldCopier(const HandleRemap* remap) : m_Impl(std::make_unique<Impl>()) {
    m_Impl->remap = remap;
}
// Defined here because unique_ptr needs the complete Impl to delete it.
FieldCopier::~FieldCopier() = default;

bool FieldCopier::Copy(Component& from, Component& to) {
    detail::FieldsAdapter<Component> a(from), b(to);
    return CopyStructs(a, b);
}

// Runs both walks over the shared buffers, so a Fields() must not start another copy on this same
// copier: that would clear the entries in use.
bool FieldCopier::CopyStructs(StructAdapter& from, StructAdapter& to) {
    Impl& m = *m_Impl;
    m.entries.clear();
    m.stringCount = m.assetCount = 0;
    Impl::Recorder rec;
    rec.m = &m;
    from.VisitFields(rec);
    Impl::Applier app;
    app.m = &m;
    to.VisitFields(app);
    // Drop asset holds now rather than at the next copy.
    for (size_t i = 0; i < m.assetCount; ++i)
        m.assets[i].reset();
    // The count catches a destination that describes fewer fields: with five entries recorded and
    // four taken no kind clashed, yet the copy is incomplete.
    return !app.mismatch && app.next == m.entries.size();
}

} // namespace engine
