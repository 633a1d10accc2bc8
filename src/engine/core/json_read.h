#pragma once
// One way to read JSON text from outside (scene, prefab, animation and scenario files, settings,
// language tables, server documents): never throws, never recurses without bound, and says where.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// Deepest nesting of arrays and objects any of our files needs, with room to spare. Deeper text is
/// refused before it is parsed, so nothing downstream (loaders, dumps, destructors) can run out of
/// stack on it.
inline constexpr int kMaxJsonDepth = 200;

/// Parses `text`. On success fills `out` and returns true. On failure returns false and sets
/// `error` to "line L, column C: what" (syntax errors, numbers too large for a double such as
/// 1e400, nesting deeper than `maxDepth`); the caller puts its own source name in front.
bool ReadJson(std::string_view text, nlohmann::json& out, std::string& error,
              int maxDepth = kMaxJsonDepth);

/// Finds the deepest nesting of arrays and objects in `text`, skipping strings; stops early and
/// returns a value > maxDepth at the first place that goes deeper, with its byte offset.
int JsonNestingDepth(std::string_view text, int maxDepth, size_t* tooDeepAt = nullptr);

/// 1-based line and column of a byte offset.
void JsonLineColumn(std::string_view text, size_t offset, int& line, int& column);

} // namespace engine
