/*
 * Turns SDL events into the input state held by a World: tracker events for touches, a pointer
 * position and key state. Fingers and the left mouse button share one set of slot numbers, and
 * positions are converted with the stored screen size, so that size has to be set before positions
 * arrive. The slot map and the mouse flag record which touches are open, from Down until Up or
 * Cancel, so they must change together with the events pushed.
 */
#include "engine/platform/sdl_input.h"

namespace engine {

namespace {
// Key::Count is the answer for a key that is not mapped; callers must test for it before indexing
// keyHeld.
Key MapKey(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: return Key::Back;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    case SDLK_F11: return Key::F11;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Enter;
    default: return Key::Count;
    }
}
} // namespace

SdlInput::SdlInput() {
    // Touches arrive once, as touches; no synthetic mouse events for them (and no touch events for the
    // mouse), or every drag would arrive twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
}

void SdlInput::SetScreenSize(World& w, int width, int height) {
    auto& in = w.GetInput();
    in.screenWidth = width;
    in.screenHeight = height;
}

// A known finger keeps its slot whatever `create` says; an unknown one gives -1 unless `create` is
// true. With the mouse held and no finger down, a new finger gets slot 1. When fingers hold 0 and
// 1 and the first lifts, the next gets 0.
int SdlInput::SlotFor(SDL_FingerID id, bool create) {
    if (auto it = m_Slots.find(id); it != m_Slots.end()) return it->second;
    if (!create) return -1;
    // Finger 0 is shared with the mouse; the lowest free slot wins.
    for (int slot = 0;; ++slot) {
        bool used = (slot == 0 && m_MouseDown);
        for (auto& [f, s] : m_Slots) used |= s == slot;
        if (!used) {
            m_Slots[id] = slot;
            return slot;
        }
    }
}

// On an 800 by 600 screen a finger at (0.5, 0.25) scales to (400, 150) and comes out as (400,
// 450).
glm::vec2 SdlInput::ToScreen(float x, float y, bool normalised, World& w) const {
    auto& in = w.GetInput();
    if (normalised) {
        x *= (float)in.screenWidth;
        y *= (float)in.screenHeight;
    }
    return {x, (float)in.screenHeight - y}; // bottom-left origin, y up
}

void SdlInput::CancelAll(World& w) {
    auto& tr = w.GetInput().tracker;
    // The cancels go out before the map is cleared, since the slots are read from it. Later motion
    // or release of a cancelled finger finds no slot and is dropped.
    for (auto& [f, s] : m_Slots) tr.Push({RawTouchEvent::Cancel, s, {}});
    if (m_MouseDown) tr.Push({RawTouchEvent::Cancel, 0, {}});
    m_Slots.clear();
    m_MouseDown = false;
}

bool SdlInput::Handle(const SDL_Event& e, World& w) {
    auto& in = w.GetInput();
    auto& tr = in.tracker;
    switch (e.type) {
    case SDL_QUIT: return false;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) CancelAll(w);
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SetScreenSize(w, e.window.data1, e.window.data2);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (!m_MouseDown && SlotFor(-1, false) < 0) {
            m_MouseDown = true;
            in.pointer = ToScreen((float)e.button.x, (float)e.button.y, false, w);
            tr.Push({RawTouchEvent::Down, 0, in.pointer});
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        in.pointer = ToScreen((float)e.motion.x, (float)e.motion.y, false, w);
        if (m_MouseDown) tr.Push({RawTouchEvent::Move, 0, in.pointer});
        break;
    case SDL_MOUSEBUTTONUP:
        // A release with no press on record, such as one after CancelAll, is ignored, so the
        // tracker gets no second end for that touch.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m_MouseDown) break;
        m_MouseDown = false;
        in.pointer = ToScreen((float)e.button.x, (float)e.button.y, false, w);
        tr.Push({RawTouchEvent::Up, 0, in.pointer});
        break;
    case SDL_FINGERDOWN: {
        int slot = SlotFor(e.tfinger.fingerId, true);
        tr.Push({RawTouchEvent::Down, slot, ToScreen(e.tfinger.x, e.tfinger.y, true, w)});
        break;
    }
    case SDL_FINGERMOTION: {
        int slot = SlotFor(e.tfinger.fingerId, false);
        if (slot >= 0) tr.Push({RawTouchEvent::Move, slot, ToScreen(e.tfinger.x, e.tfinger.y, true, w)});
        break;
    }
    case SDL_FINGERUP: {
        int slot = SlotFor(e.tfinger.fingerId, false);
        if (slot >= 0) {
            tr.Push({RawTouchEvent::Up, slot, ToScreen(e.tfinger.x, e.tfinger.y, true, w)});
            m_Slots.erase(e.tfinger.fingerId);
        }
        break;
    }
    case SDL_KEYDOWN: {
        Key k = MapKey(e.key.keysym.sym);
        // Auto-repeat is dropped, so holding a key queues it once.
        if (e.key.repeat || k == Key::Count) break;
        in.pendingKeys.push_back(k);
        in.keyHeld[(int)k] = true;
        // The Android back key reads as Escape, as the game expects.
        if (k == Key::Back) in.pendingKeys.push_back(Key::Escape);
        break;
    }
    case SDL_KEYUP:
        if (Key k = MapKey(e.key.keysym.sym); k != Key::Count) in.keyHeld[(int)k] = false;
        break;
    default: break;
    }
    return true;
}

} // namespace engine
