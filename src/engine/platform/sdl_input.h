#pragma once
// Feeds SDL's window events into the world's input state: real touches (finger ids mapped to the
// lowest free slot from 0) and the mouse as finger 0, keys, pointer, screen size.
#include <SDL.h>

#include <map>

#include "engine/core/world.h"

namespace engine {

class SdlInput {
public:
    SdlInput();
    /// Handles one event; returns false for SDL_QUIT.
    bool Handle(const SDL_Event& e, World& w);
    /// Window losing focus mid-touch: every finger is cancelled.
    void CancelAll(World& w);
    void SetScreenSize(World& w, int width, int height);

private:
    int SlotFor(SDL_FingerID id, bool create);
    glm::vec2 ToScreen(float x, float y, bool normalised, World& w) const;
    std::map<SDL_FingerID, int> m_Slots;
    bool m_MouseDown = false;
};

} // namespace engine
