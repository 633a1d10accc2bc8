#include "game/frontend/parental_gate.h"

#include "engine/core/registry.h"

namespace kivo {
KIVO_COMPONENT(KidLock);
} // namespace kivo
