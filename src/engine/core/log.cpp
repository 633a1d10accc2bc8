/*
 * Writes each line to stderr while echo is on and also keeps it in memory for LogCapture. The list
 * and the echo switch are function statics, created on first use, so logging works during static
 * initialisation too.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {
namespace {
std::vector<LogLine>& Store() {
    static std::vector<LogLine> lines;
    return lines;
}
bool& Echo() {
    static bool echo = true;
    return echo;
}
// A runaway per-frame warning must not eat the machine's memory.
constexpr size_t kMaxCapturedLines = 100000;

void Write(LogLevel level, std::string_view text) {
    if (Echo()) {
        // The explicit length is needed because a string_view need not end in a null character.
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Warning ? "warning: " : "", (int)text.size(),
                     text.data());
    }
    auto& lines = Store();
    // When full, the oldest lines stay and new ones are only echoed, until Clear().
    if (lines.size() < kMaxCapturedLines) lines.push_back({level, std::string(text)});
}
} // namespace

void Log(std::string_view text) { Write(LogLevel::Plain, text); }
void LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }

const std::vector<LogLine>& LogCapture::Lines() { return Store(); }
void LogCapture::Clear() { Store().clear(); }
bool LogCapture::Contains(std::string_view needle) { return Count(needle) > 0; }
int LogCapture::Count(std::string_view needle) {
    // Counts lines, not occurrences: a line holding the needle twice adds one.
    int n = 0;
    for (auto& l : Store())
        if (l.text.find(needle) != std::string::npos) ++n;
    return n;
}
void LogCapture::SetEcho(bool echo) { Echo() = echo; }

} // namespace engine
