/*
 * Turns a field of any supported type into one call on a FieldVisitor. Field picks the route at
 * compile time: enums travel as int, vectors and nested structs behind small adapters that hide
 * their type, references as their erased base, and the rest straight to a Visit overload. The
 * adapters call back into the visitor, so nested data is walked recursively. Values go by
 * non-const reference, so the same walk can read or write them.
 */
#pragma once
// One description of a component's fields serves loading, cloning and state dumps:
//   void Fields(FieldVisitor& v) override { KIVO_FIELD(v, m_Delay); KIVO_FIELD(v, m_Target); }
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/handle.h"
#include "engine/core/types.h"

namespace engine {

class FieldVisitor;

/// Lets a visitor walk a std::vector field without knowing its element type.
class ArrayAdapter {
public:
    virtual size_t Size() const = 0;
    // A visitor that fills an array calls this before visiting elements, as VisitElement does not
    // grow it.
    virtual void Resize(size_t n) = 0;
    // Requires i < Size(); VectorAdapter does not check it.
    virtual void VisitElement(size_t i, FieldVisitor& v) = 0;

protected:
    // Protected and not virtual: an adapter is a local in Field and is never deleted through this
    // base.
    ~ArrayAdapter() = default;
};

/// A nested value type with its own `void Fields(FieldVisitor&)`.
class StructAdapter {
public:
    virtual void VisitFields(FieldVisitor& v) = 0;

protected:
    ~StructAdapter() = default;
};

// Holds when t.Fields(v) compiles on a non-const T; no base class is needed.
template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) {
    t.Fields(v);
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    // An empty name means "the current value itself" (array elements).
    virtual void Visit(std::string_view name, bool& v) = 0;
    virtual void Visit(std::string_view name, int& v) = 0;
    virtual void Visit(std::string_view name, float& v) = 0;
    virtual void Visit(std::string_view name, double& v) = 0;
    virtual void Visit(std::string_view name, std::string& v) = 0;
    virtual void Visit(std::string_view name, glm::vec2& v) = 0;
    virtual void Visit(std::string_view name, glm::vec3& v) = 0;
    virtual void Visit(std::string_view name, glm::vec4& v) = 0;
    virtual void Visit(std::string_view name, glm::quat& v) = 0;
    virtual void Visit(std::string_view name, Color& v) = 0;
    virtual void Visit(std::string_view name, Rect& v) = 0;
    virtual void Visit(std::string_view name, RefBase& v) = 0;
    virtual void Visit(std::string_view name, AssetRefBase& v) = 0;
    virtual void VisitArray(std::string_view name, ArrayAdapter& a) = 0;
    virtual void VisitStruct(std::string_view name, StructAdapter& s) = 0;

    template <class T> void Field(std::string_view name, T& v);
};

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T> class VectorAdapter final : public ArrayAdapter {
public:
    explicit VectorAdapter(std::vector<T>& v) : m_V(v) {}
    size_t Size() const override { return m_V.size(); }
    // Shrinking drops elements from the end; growing adds value-initialised ones, such as 0 for
    // int.
    void Resize(size_t n) override { m_V.resize(n); }
    void VisitElement(size_t i, FieldVisitor& v) override {
        // std::vector<bool> packs its bits, so there is no bool& to hand out. The bit is copied to
        // a local, visited, and written back so that a visitor's change is kept.
        if constexpr (std::is_same_v<T, bool>) {
            bool b = m_V[i];
            v.Field("", b);
            m_V[i] = b;
        } else {
            // Goes through Field again, so elements may themselves be enums, structs, references
            // or vectors.
            v.Field("", m_V[i]);
        }
    }

private:
    // Not owned: the vector must outlive the adapter, and a visitor must not keep the adapter
    // after VisitArray returns.
    std::vector<T>& m_V;
};

template <class T> class FieldsAdapter final : public StructAdapter {
public:
    explicit FieldsAdapter(T& t) : m_T(t) {}
    void VisitFields(FieldVisitor& v) override { m_T.Fields(v); }

private:
    T& m_T;
};
} // namespace detail

/// Describes a member under its own name, so the file key and the member cannot drift apart:
/// KIVO_FIELD(v, m_Delay) is KIVO_FIELD(v, m_Delay).
#define KIVO_FIELD(visitor, member) (visitor).Field(#member, member)

template <class T> void FieldVisitor::Field(std::string_view name, T& v) {
    // An enum holding 2 is visited as the int 2; if the visitor writes 3, the field becomes the
    // enumerator with value 3. The cast back does no range check, so a visitor can store a number
    // that no enumerator has.
    if constexpr (std::is_enum_v<T>) {
        int i = static_cast<int>(v);
        Visit(name, i);
        v = static_cast<T>(i);
    } else if constexpr (detail::IsVector<T>::value) {
        detail::VectorAdapter<typename T::value_type> a(v);
        VisitArray(name, a);
    } else if constexpr (std::is_base_of_v<RefBase, T> || std::is_base_of_v<AssetRefBase, T>) {
        // The visitor sees only the erased base; for a Ref<T>, Accept and FromObject still carry
        // the knowledge of T.
        Visit(name,
              static_cast<std::conditional_t<std::is_base_of_v<RefBase, T>, RefBase&, AssetRefBase&>>(v));
    } else if constexpr (HasFields<T>) {
        detail::FieldsAdapter<T> a(v);
        VisitStruct(name, a);
    } else {
        // Needs an overload for exactly this type. An unsigned field, for example, does not
        // compile, because int& cannot bind to it.
        Visit(name, v);
    }
}

/// A visitor that does nothing for every kind; derive and override what you need.
class FieldVisitorBase : public FieldVisitor {
public:
    // Overriding one Visit in a derived class hides the other overloads from direct calls on that
    // class. Field is unaffected, since it looks them up in FieldVisitor.
    void Visit(std::string_view, bool&) override {}
    void Visit(std::string_view, int&) override {}
    void Visit(std::string_view, float&) override {}
    void Visit(std::string_view, double&) override {}
    void Visit(std::string_view, std::string&) override {}
    void Visit(std::string_view, glm::vec2&) override {}
    void Visit(std::string_view, glm::vec3&) override {}
    void Visit(std::string_view, glm::vec4&) override {}
    void Visit(std::string_view, glm::quat&) override {}
    void Visit(std::string_view, Color&) override {}
    void Visit(std::string_view, Rect&) override {}
    void Visit(std::string_view, RefBase&) override {}
    void Visit(std::string_view, AssetRefBase&) override {}
    void VisitArray(std::string_view, ArrayAdapter& a) override {
        // Leaf kinds do nothing, but arrays and structs are still descended into, so an override
        // for one kind also sees nested values. Array elements arrive with an empty name.
        for (size_t i = 0; i < a.Size(); ++i)
            a.VisitElement(i, *this);
    }
    void VisitStruct(std::string_view, StructAdapter& s) override { s.VisitFields(*this); }
};

} // namespace engine
