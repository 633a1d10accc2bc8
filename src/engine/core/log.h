#pragma once
// The engine's log: plain and warning lines to stderr, and into a capture tests read.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Plain, Warning };

struct LogLine {
    LogLevel level;
    std::string text;
};

/// Writes one plain line. Safe to call at any time from the main thread.
void Log(std::string_view text);
/// Writes one warning line.
void LogWarning(std::string_view text);

/// Everything logged since the last Clear(); tests and state dumps read it.
class LogCapture {
public:
    static const std::vector<LogLine>& Lines();
    static void Clear();
    /// True when some line contains `needle`.
    static bool Contains(std::string_view needle);
    /// Number of lines containing `needle`.
    static int Count(std::string_view needle);
    /// Turns stderr echo on or off (tests keep it off to stay quiet).
    static void SetEcho(bool echo);
};

} // namespace engine
