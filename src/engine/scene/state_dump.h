#pragma once
// What the world looks like as JSON: state dumps for tests and scripted runs (--dump-state), and
// objects written back in the scene file format. Both formats are in docs/scene-format.md.
#include <nlohmann/json.hpp>

#include "engine/core/world.h"

namespace engine {

/// {"scene": name, "objects": [every object, depth first], "log": [{"level", "text"}],
///  "sounds": DumpSounds(w)}.
nlohmann::json DumpState(const World& w);
/// One object's entry of DumpState: path, active, activeInHierarchy, world position, rotation
/// (Euler degrees) and scale, tag, layer, components [{type, enabled, fields}].
nlohmann::json DumpObject(const SceneObject& o);
/// Every audio source playing its clip now, depth first: [{"clip", "volume", "time", "loop", "object"}]
/// (time: seconds into the clip). One-shots played on top of a source are not listed.
nlohmann::json DumpSounds(const World& w);

/// The object and its subtree in the scene file format (local transforms). With `relativeTo`
/// refs into that tree are written relative to it, as in a prefab file.
nlohmann::json SaveObject(const SceneObject& o, const SceneObject* relativeTo = nullptr);
/// {"objects": [...]} of every root: a scene file that loads back into the same objects.
nlohmann::json SaveScene(const World& w);

} // namespace engine
