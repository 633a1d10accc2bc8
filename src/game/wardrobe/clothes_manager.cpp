#include "game/wardrobe/clothes_manager.h"

#include "engine/core/registry.h"

namespace kivo {
KIVO_COMPONENT(ClothesManager);
} // namespace kivo
