#pragma once
// Files the game keeps for the player: downloaded pictures and documents under the user data folder.
// Names that come from outside (a server document, an app name) are reduced to one safe file name
// before they touch the disk; folders come only from the game's own words.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The user data folder (created if missing): $KIVO_DATA_DIR, else SDL's pref path for the game, else
/// a folder under the system temp directory. The settings store lives here too. Main thread.
const std::string& DataFolder();
/// Points the data folder elsewhere (tests, headless runs, --data); creates it.
void SetDataFolder(std::string path);

/// Longest name SafeFileName gives, in bytes. Well under the usual 255-byte limit, so the caller's
/// extension and the temporary name of an atomic write still fit.
constexpr size_t kMaxSafeFileNameBytes = 120;

/// Reduces any text to one file name that is safe to create in a folder: no separators, no "..",
/// no leading or trailing dot or space, no control or invisible formatting characters, at most
/// kMaxSafeFileNameBytes bytes, never empty. Letters of any script stay. Deterministic. When
/// anything had to change, a short hash of the whole input goes before the extension, so names
/// that differ only in what was replaced or cut off still land in different files. A name that is
/// already safe comes back unchanged (so reducing twice changes nothing).
std::string SafeFileName(std::string_view name);
/// True when `name` is its own safe form.
bool IsSafeFileName(std::string_view name);

/// Writes `bytes` to `path` through a temporary file in the same folder that is flushed to the disk
/// and renamed over the old file: a crash or a refusal leaves the old content or the new, never a
/// torn file. On failure returns false, removes the temporary and puts the reason into `error`;
/// nothing is logged, so callers say it in their own words.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string* error = nullptr);
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// ---- files under the data folder ----------------------------------------------------------------
// `folder` is the game's own relative folder ("MoreApps", "SideBanner/3"; empty for the data folder
// itself), '/'-separated, each part a safe name: never build it from outside text unless each part
// went through SafeFileName. `name` may be anything: it is reduced with SafeFileName, so pass it whole
// with its extension ("Main.png", app name + ".png"). A folder that is not acceptable is refused with
// a warning that names it.

/// The full path of the file, or empty when `folder` is not acceptable.
std::string UserFilePath(std::string_view folder, std::string_view name);
/// Creates the folder when needed and writes the file atomically. False (with `error`) on failure;
/// the old file then keeps its content.
bool WriteUserFile(std::string_view folder, std::string_view name, std::span<const uint8_t> bytes,
                   std::string* error = nullptr);
/// The whole file, or nothing (with `error`) when it is missing or cannot be read.
std::optional<std::vector<uint8_t>> ReadUserFile(std::string_view folder, std::string_view name,
                                                 std::string* error = nullptr);
/// True when a regular file is there.
bool UserFileExists(std::string_view folder, std::string_view name);
/// Removes the file. True when no file is there afterwards (also when there was none); a directory
/// of that name is not removed and gives false.
bool DeleteUserFile(std::string_view folder, std::string_view name, std::string* error = nullptr);

} // namespace engine
