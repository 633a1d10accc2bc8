#pragma once
// Cloning object trees: templates in the scene, prefab prototypes, live objects.
#include <memory>

#include "engine/core/scene_object.h"

namespace engine {

/// Copies `original` and everything below it into a new detached tree (in no world, nothing
/// awakened): names, tags, layers, active flags, local transforms, components with all their fields
/// and enabled flags. Refs that point into the original tree point at the matching clone objects and
/// components; refs to anything outside stay. Components of unregistered types are left out (warned).
std::unique_ptr<SceneObject> CloneTree(const SceneObject& original);

/// Clones `original` into the world of `parent` (or of the original, or the current world) and
/// wakes the clone as a new object (OnCreate, OnEnable; Start before its next frame). Under a parent
/// the clone keeps the original's local pose; with `keepWorldPose`, or as a root, it keeps the
/// original's world pose. Works on live objects and on detached prototypes. nullptr when there is no
/// world to put it in.
SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr,
                         bool keepWorldPose = false);

/// The same, placed at a world position and rotation.
SceneObject* Instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                         SceneObject* parent = nullptr);

} // namespace engine
