#pragma once
#include "game/core/main_component.h"

namespace kivo {

/// The gravity service (App::m_Gravity). It has no start-up work of its own.
class GravityManager : public MainComponent {};

} // namespace kivo
