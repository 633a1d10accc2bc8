/*
 * Suspends and resumes routines. A simple wait writes its condition into the routine's
 * RoutineState and leaves the coroutine suspended; awaiting another routine registers a child
 * state with the current World and jumps straight into the child. When a routine ends, its final
 * awaiter marks it done and hands control back to the waiting parent.
 */
#include "engine/core/routine.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    RoutineState* s = h.promise().state;
    // Without a state there is nobody to hand over to; the no-op handle returns control to whoever
    // resumed this coroutine.
    if (!s) return std::noop_coroutine();
    s->done = true;
    RoutineState* p = s->parent;
    s->parent = nullptr;
    // A parent that was killed or has ended while the child ran must not be resumed.
    if (p && !p->killed && !p->done) {
        p->child = nullptr;
        p->wait = WaitKind::None;
        World::Current()->m_RunningRoutine = p;
        return p->handle; // the parent goes on at once, in the same frame
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown just to learn its type. The error ends here: the coroutine goes on to its final
        // suspend, so a waiting parent continues as if the child had ended normally.
        throw;
    } catch (const std::exception& e) {
        LogWarning(std::string("A routine stopped with an error: ") + e.what());
    } catch (...) {
        LogWarning("A routine stopped with an unknown error");
    }
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
    World* w = World::Current();
    RoutineState* ps = parent.promise().state;
    // The frame's handle moves into the state; otherwise the Routine object would destroy the
    // frame when it goes out of scope.
    Handle child = Release();
    auto st = std::make_unique<RoutineState>();
    RoutineState* cs = st.get();
    cs->handle = child;
    cs->owner = ps ? ps->owner : nullptr;
    cs->id = w->m_NextRoutineId++;
    cs->parent = ps;
    child.promise().state = cs;
    w->m_RoutineById[cs->id] = cs;
    w->m_Routines.push_back(std::move(st));
    if (ps) {
        ps->wait = WaitKind::Child;
        ps->child = cs;
    }
    // The child starts running as soon as its handle is returned, so it has to be the current
    // routine by then.
    w->m_RunningRoutine = cs;
    return child;
}

namespace detail {
void SetWait(RoutineState* s, WaitKind k, double value) {
    if (!s) return;
    const TimeState& t = World::Current()->GetTime();
    s->wait = k;
    // The default is the next frame at the earliest. Waiting 0.5 s in frame 100 at time 2.0 gives
    // until 2.5 and afterFrame 101.
    s->afterFrame = t.frameCount + 1;
    switch (k) {
    case WaitKind::Seconds: s->until = t.time + value; break;
    case WaitKind::Realtime: s->until = t.realtime + value; break;
    case WaitKind::EndOfFrame: s->afterFrame = t.frameCount; break;
    // Half a step ahead lies midway between two steps: at fixed time 1.00 the target is 1.01, so
    // rounding cannot push it past the step at 1.02.
    case WaitKind::FixedUpdate:
        // The next fixed step, even within this frame.
        s->until = t.fixedTime + kFixedDeltaTime * 0.5;
        s->afterFrame = 0;
        break;
    default: break;
    }
}
void SetWaitUntil(RoutineState* s, std::function<bool()> pred) {
    if (!s) return;
    s->pred = std::move(pred);
    SetWait(s, WaitKind::Until, 0);
}
} // namespace detail

void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::SetWait(h.promise().state, WaitKind::Seconds, seconds);
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::SetWait(h.promise().state, WaitKind::Realtime, seconds);
}
void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::SetWait(h.promise().state, WaitKind::NextFrame, 0);
}
void WaitForEndOfFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::SetWait(h.promise().state, WaitKind::EndOfFrame, 0);
}
void WaitForFixedUpdate::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::SetWait(h.promise().state, WaitKind::FixedUpdate, 0);
}
// Not const like the others, because it moves the predicate out; one WaitUntil object serves one
// co_await.
void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    detail::SetWaitUntil(h.promise().state, std::move(pred));
}

} // namespace engine
