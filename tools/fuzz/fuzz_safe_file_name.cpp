// Any text to a file name: safe, bounded, never empty, and its own safe form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/user_files.h"

#include "fuzz_quiet.h"

// Aborts when a SafeFileName result breaks a rule, which the fuzzer reports as a crash on that
// input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const std::string safe = engine::SafeFileName(name);
    if (safe.empty() || safe.size() > engine::kMaxSafeFileNameBytes) std::abort();
    if (safe.find('/') != std::string::npos || safe.find('\0') != std::string::npos) std::abort();
    // Neither contains a slash, so the check above passes them, yet they name directories.
    if (safe == "." || safe == "..") std::abort();
    if (!engine::IsSafeFileName(safe) || engine::SafeFileName(safe) != safe) std::abort();
    // A name already accepted must come back unchanged, not merely as another acceptable one.
    if (engine::IsSafeFileName(name) && safe != name) std::abort();
    return 0;
}
