#pragma once
// A doll's hair styles are the children of its head's "Hair" object: exactly one is shown, and its
// sprite colour is the doll's hair colour. Styles named with "Afro" are the dryer's; the others are
// the plain styles the scissors step through. These helpers restyle such a "Hair" object.
#include "engine/core/scene_object.h"
#include "engine/core/types.h"

namespace kivo {

/// Whether the style `o` is an afro (its name holds "Afro").
bool IsAfroStyle(const engine::SceneObject& o);

/// Gives `style` and each of its children (a style's hair behind the head) the sprite colour `colour`.
void ColourStyle(engine::SceneObject& style, const engine::Color& colour);

/// Shows the afro at `pick` modulo the number of afros among `hair`'s children, in the colour of the
/// style shown so far (black when none was), and hides every other style. False, and nothing changes,
/// when `hair` has no afro.
bool ShowAfro(engine::SceneObject& hair, int pick);

/// Replaces the style shown (the first child when none is) by the next plain style after it, wrapping
/// around, in the same colour. False, and nothing changes, when `hair` has no plain style.
bool ShowNextPlainStyle(engine::SceneObject& hair);

} // namespace kivo
