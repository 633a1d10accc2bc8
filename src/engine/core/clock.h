#pragma once
// The wall clock the game reads (dates shown to parents, when a prompt last came up, seasons).
// Normally the system clock; a scripted run pins it to a chosen moment and moves it on with the frames,
// so a run on any day behaves like one on the day it names.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using WallTime = std::chrono::system_clock::time_point;

/// The current wall time: the pinned time when one is set, else the system clock.
WallTime WallClockNow();
/// From now on WallClockNow() reads `start`, moved on only by AdvanceWallClock.
void PinWallClock(WallTime start);
/// Back to the system clock.
void UnpinWallClock();
/// True while a pinned time is in use.
bool WallClockPinned();
/// Moves a pinned clock on by `seconds` (>= 0); does nothing while the system clock is read.
void AdvanceWallClock(double seconds);

/// Parses a UTC moment "2026-12-24T10:00:00Z" (an offset "+01:00"/"-05:30" instead of "Z" is taken
/// into account); nullopt for anything else, including impossible dates such as "2026-02-30".
std::optional<WallTime> ParseUtcTime(std::string_view text);
/// "2026-12-24T10:00:00Z" (whole seconds, UTC).
std::string FormatUtcTime(WallTime t);

} // namespace engine
