#pragma once
// Stable handles for scene objects and components. A Ref<T> stores a handle and reads as null
// once its target is destroyed, so a destroyed receiver is never called.
#include <cstdint>
#include <type_traits>

namespace engine {

struct Handle {
    uint32_t index = 0; // 0 is the null handle
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
    explicit operator bool() const { return index != 0; }
};

class Object;
class SceneObject;

/// Base of everything a handle can point at. Not copyable: identity matters.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle GetHandle() const { return m_Handle; }
    /// True once Destroy() was called on it (it still exists until the end of the frame).
    bool IsDestroying() const { return m_Destroying; }

private:
    friend class World;
    friend class SceneObject;
    Handle m_Handle;
    bool m_Destroying = false;
};

/// The live object behind a handle, or nullptr once it is gone.
Object* ResolveHandle(Handle h);
/// Number of live handles (for leak checks in tests).
int LiveHandleCount();

/// Type-erased part of Ref<T>; field visitors work on this.
class RefBase {
public:
    using AcceptFn = Object* (*)(Object*);           // casts to T, or nullptr when not a T
    using FromObjectFn = Object* (*)(SceneObject*);  // picks the T on an object (path references)

    RefBase() = default;
    explicit RefBase(const Object* o) : m_Handle(o ? o->GetHandle() : Handle{}) {}

    Object* GetObjectBase() const { return ResolveHandle(m_Handle); }
    Handle GetHandle() const { return m_Handle; }
    void SetHandle(Handle h) { m_Handle = h; }
    void Reset() { m_Handle = {}; }

    virtual AcceptFn Accept() const = 0;
    virtual FromObjectFn FromObject() const = 0;
    virtual const char* TargetKind() const = 0;

protected:
    ~RefBase() = default;
    Handle m_Handle;
};

template <class T> struct RefTraits; // defined in component.h for SceneObject and components

template <class T> class Ref final : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* p) : RefBase(p) {}
    Ref& operator=(const T* p) {
        m_Handle = p ? p->GetHandle() : Handle{};
        return *this;
    }
    Ref(const Ref&) = default;
    Ref& operator=(const Ref&) = default;

    T* Get() const { return static_cast<T*>(ResolveHandle(m_Handle)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

    AcceptFn Accept() const override { return &RefTraits<T>::Accept; }
    FromObjectFn FromObject() const override { return &RefTraits<T>::FromObject; }
    const char* TargetKind() const override { return RefTraits<T>::Kind(); }
};

} // namespace engine
