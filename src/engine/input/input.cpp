/*
 * Turns queued raw touch events into one frame's touch list and answers the game's input queries.
 * Events wait in m_Pending until BeginFrame applies them, in arrival order, to m_Fingers, whose
 * entries persist between frames, and then derives one phase per finger. The Input functions all
 * go through State(), so they need a current world when called.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/world.h"

namespace engine {

void TouchTracker::Reset() {
    m_Pending.clear();
    m_Fingers.clear();
}

void TouchTracker::BeginFrame(std::vector<Touch>& out) {
    out.clear();
    // Fingers that ended last frame are gone now.
    std::erase_if(m_Fingers, [](const Finger& f) { return f.ended || f.canceled; });
    // lastPos is set before the events apply, so several moves within a frame add up: x going 10,
    // 15, 22 gives a delta of 12.
    for (auto& f : m_Fingers) {
        f.began = false;
        f.moved = false;
        f.lastPos = f.pos;
    }
    for (const auto& e : m_Pending) {
        // A finger that ended or was canceled earlier in this frame does not match, so a Down that
        // reuses its id starts a new entry.
        auto it = std::find_if(m_Fingers.begin(), m_Fingers.end(),
                               [&](const Finger& f) { return f.id == e.fingerId && !f.ended && !f.canceled; });
        switch (e.type) {
        case RawTouchEvent::Down:
            // A second Down for a finger still held is ignored, as are a Move, Up or Cancel for an
            // unknown id.
            if (it == m_Fingers.end())
                m_Fingers.push_back({e.fingerId, e.position, e.position, true, false, false, false});
            break;
        case RawTouchEvent::Move:
            if (it != m_Fingers.end() && it->pos != e.position) {
                it->pos = e.position;
                it->moved = true;
            }
            break;
        case RawTouchEvent::Up:
            if (it != m_Fingers.end()) {
                if (it->pos != e.position) it->moved = true;
                it->pos = e.position;
                it->ended = true;
            }
            break;
        case RawTouchEvent::Cancel:
            if (it != m_Fingers.end()) it->canceled = true;
            break;
        }
    }
    m_Pending.clear();
    for (auto& f : m_Fingers) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.pos;
        t.deltaPosition = f.began ? glm::vec2(0) : f.pos - f.lastPos;
        if (f.began) {
            t.phase = TouchPhase::Began;
            if (f.ended) {
                // A tap shorter than a frame: Began now, Ended on the next frame.
                f.ended = false;
                // m_Pending was cleared above, so this Up comes before any event pushed later and
                // the next frame applies it first.
                m_Pending.push_back({RawTouchEvent::Up, f.id, f.pos});
            }
        } else if (f.canceled)
            t.phase = TouchPhase::Canceled;
        else if (f.ended)
            t.phase = TouchPhase::Ended;
        else
            t.phase = f.moved ? TouchPhase::Moved : TouchPhase::Stationary;
        out.push_back(t);
    }
    std::sort(out.begin(), out.end(), [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
}

InputState& Input::State() { return World::Current()->GetInput(); }
int Input::TouchCount() { return (int)State().touches.size(); }
// at() throws std::out_of_range for an index outside 0..TouchCount() - 1.
const Touch& Input::GetTouch(int i) { return State().touches.at(i); }
const std::vector<Touch>& Input::Touches() { return State().touches; }
glm::vec2 Input::PointerPosition() { return State().pointer; }
bool Input::PointerDown() { return State().pointerDown; }
float Input::GetAxis(std::string_view name) { return name == "Mouse X" ? State().mouseX : 0.f; }
bool Input::GetKeyDown(Key k) { return State().keyDown[(int)k]; }
bool Input::GetKey(Key k) { return State().keyHeld[(int)k]; }
int Input::ScreenWidth() { return State().screenWidth; }
int Input::ScreenHeight() { return State().screenHeight; }
bool Input::IsPointerOverUI(int fingerId) {
    auto& s = State();
    if (fingerId < 0) return s.pointerOverUI;
    return std::find(s.fingersOverUI.begin(), s.fingersOverUI.end(), fingerId) != s.fingersOverUI.end();
}

} // namespace engine
