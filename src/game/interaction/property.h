#pragma once

namespace kivo {

/// A member that reads and writes like a field but goes through its owner's getter and setter, for
/// values whose write has to reach further than one member (every component of an object, a ride).
/// `int f = obj->m_Floor;` and `obj->m_Floor = 2;` both work; it cannot be copied out by `auto`.
template <class Owner, class T, T (Owner::*Get)() const, void (Owner::*Set)(T)> class Property {
public:
    explicit Property(Owner* owner) : m_Owner(owner) {}
    Property(const Property&) = delete;

    operator T() const { return (m_Owner->*Get)(); }
    T Value() const { return (m_Owner->*Get)(); }
    Property& operator=(T v) {
        (m_Owner->*Set)(v);
        return *this;
    }
    Property& operator=(const Property& other) { return *this = other.Value(); }

private:
    Owner* m_Owner;
};

/// A member that only reads, through a getter that may fetch and cache what it returns (a component
/// found on first use). `Foo* f = obj->m_Foo;` and `obj->m_Foo->Bar()` both work.
template <class Owner, class T, T (Owner::*Get)()> class ReadOnlyProperty {
public:
    explicit ReadOnlyProperty(Owner* owner) : m_Owner(owner) {}
    ReadOnlyProperty(const ReadOnlyProperty&) = delete;
    ReadOnlyProperty& operator=(const ReadOnlyProperty&) = delete;

    operator T() const { return (m_Owner->*Get)(); }
    T Value() const { return (m_Owner->*Get)(); }
    T operator->() const { return (m_Owner->*Get)(); }

private:
    Owner* m_Owner;
};

} // namespace kivo
