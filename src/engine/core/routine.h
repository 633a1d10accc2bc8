#pragma once
// Timed sequences as C++20 coroutines:
//   Routine Fader::FadeIn() { co_await WaitForSeconds(0.5f); ... co_await NextFrame(); }
// A routine is lazy until a component starts it; it then runs at once up to its first wait and
// belongs to that component from there on.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Component;
struct RoutineState;
using RoutineId = uint64_t;

enum class WaitKind : uint8_t {
    None,       // runnable now (freshly started)
    NextFrame,  // after Update, next frame
    Seconds,    // game time reached
    Realtime,   // real time reached
    Until,      // predicate true, checked after Update
    EndOfFrame, // after rendering
    FixedUpdate,
    Child, // another routine's end
};

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_Handle(h) {}
    Routine(Routine&& o) noexcept : m_Handle(std::exchange(o.m_Handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_Handle) m_Handle.destroy();
            m_Handle = std::exchange(o.m_Handle, {});
        }
        return *this;
    }
    ~Routine() {
        if (m_Handle) m_Handle.destroy();
    }
    Handle Release() { return std::exchange(m_Handle, {}); }
    bool Valid() const { return (bool)m_Handle; }

    // Awaiting a routine starts it as a child of the same owner and resumes when it ends.
    bool await_ready() const noexcept { return !m_Handle; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent);
    void await_resume() const noexcept {}

private:
    Handle m_Handle;
};

namespace detail {
/// Common part of the simple awaitables: record the wait in the routine's state and suspend.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
void SetWait(RoutineState* s, WaitKind k, double value);
void SetWaitUntil(RoutineState* s, std::function<bool()> pred);
} // namespace detail

/// Resumes on the first frame whose game time is at or past now + seconds (never this frame).
struct WaitForSeconds : detail::WaitBase {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
/// The same in real time, unaffected by the time scale.
struct WaitForSecondsRealtime : detail::WaitBase {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
/// Resumes after Update of the next frame.
struct NextFrame : detail::WaitBase {
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
/// Resumes after this frame has been drawn.
struct WaitForEndOfFrame : detail::WaitBase {
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
/// Resumes after the next fixed step's FixedUpdate.
struct WaitForFixedUpdate : detail::WaitBase {
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
/// Resumes after Update on the first frame the predicate is true (checked from the next frame).
struct WaitUntil : detail::WaitBase {
    explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
    std::function<bool()> pred;
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
};

} // namespace engine
