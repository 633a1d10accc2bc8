#include "game/characters/char_selection.h"

#include "engine/core/registry.h"

namespace kivo {
KIVO_COMPONENT(CharSelectionRefactor);
KIVO_COMPONENT(CharRepositioning);
} // namespace kivo
