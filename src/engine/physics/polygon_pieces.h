#pragma once
// Cutting outlines into the convex pieces Box2D takes as fixtures.
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

/// Cuts a simple polygon (either winding) into convex pieces of at most `maxCorners` corners, each
/// counter-clockwise: the triangulation's triangles merged greedily across their shared edges. A convex
/// outline small enough comes back whole. Returns false and sets `error` when the outline is not a simple
/// polygon (crossing edges, fewer than 3 distinct corners, no area, non-finite coordinates).
bool ConvexPieces(std::span<const glm::vec2> path, int maxCorners, std::vector<std::vector<glm::vec2>>& out,
                  std::string& error);

} // namespace engine
