#pragma once
#include "game/core/main_component.h"

namespace kivo {

/// The clothes registry service (App::m_Clothes). It has no start-up work of its own.
class ClothesManager : public MainComponent {};

} // namespace kivo
