/*
 * Supplies wall time that is either the system clock or a pinned value moved by hand, and converts
 * times to and from UTC text. While pinned, WallClockNow returns the stored time and only
 * AdvanceWallClock or a new pin changes it. Parsing applies the written offset, and formatting
 * writes whole seconds with Z.
 */
#include "engine/core/clock.h"

#include <cmath>
#include <cstdio>

namespace engine {
namespace {
struct Pinned {
    bool on = false;
    WallTime now;
    double carry = 0; // seconds below the clock's tick, kept so many small steps add up exactly
};
Pinned& State() {
    static Pinned p;
    return p;
}

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; ParseUtcTime checks that before calling.
int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}
} // namespace

WallTime WallClockNow() {
    const Pinned& p = State();
    return p.on ? p.now : std::chrono::system_clock::now();
}

void PinWallClock(WallTime start) {
    // Also clears the carry, so a new pin starts without a leftover fraction of a tick.
    State() = {true, start, 0};
}

void UnpinWallClock() {
    State() = {};
}

bool WallClockPinned() {
    return State().on;
}

void AdvanceWallClock(double seconds) {
    Pinned& p = State();
    // Does nothing on the real clock, and zero, negative or NaN steps are ignored.
    if (!p.on || !(seconds > 0)) return;
    using Tick = WallTime::duration;
    // With a microsecond tick, 0.0000025 s is 2.5 ticks: the clock moves by 2 and 0.5 is carried
    // to the next call.
    const double ticks = seconds * double(Tick::period::den) / double(Tick::period::num) + p.carry;
    const double whole = std::floor(ticks);
    p.carry = ticks - whole;
    p.now += Tick(static_cast<Tick::rep>(whole));
}

std::optional<WallTime> ParseUtcTime(std::string_view text) {
    // Exactly YYYY-MM-DDTHH:MM:SS then Z or +HH:MM / -HH:MM.
    if (text.size() != 20 && text.size() != 25) return std::nullopt;
    const std::string s(text);
    // Accepts digits only, so signs and spaces fail. The length check above keeps these fixed
    // positions inside the string.
    auto digits = [&](size_t at, size_t n, int& out) {
        out = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, se;
    if (!digits(0, 4, y) || s[4] != '-' || !digits(5, 2, mo) || s[7] != '-' || !digits(8, 2, d) ||
        s[10] != 'T' || !digits(11, 2, h) || s[13] != ':' || !digits(14, 2, mi) || s[16] != ':' ||
        !digits(17, 2, se))
        return std::nullopt;
    // The month test comes before DaysInMonth so the table is not read out of range. A seconds
    // value of 60 is refused.
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || se > 59)
        return std::nullopt;
    int offsetMinutes = 0;
    if (s.size() == 20) {
        if (s[19] != 'Z') return std::nullopt;
    } else {
        int oh, om;
        if ((s[19] != '+' && s[19] != '-') || !digits(20, 2, oh) || s[22] != ':' || !digits(23, 2, om) ||
            oh > 14 || om > 59)
            return std::nullopt;
        // "-05:30" gives -330 minutes.
        offsetMinutes = (s[19] == '-' ? -1 : 1) * (oh * 60 + om);
    }
    using namespace std::chrono;
    const sys_days day = year_month_day{year{y}, month{unsigned(mo)}, std::chrono::day{unsigned(d)}};
    // The offset is subtracted to reach UTC: 2024-03-01T00:30:00+01:00 becomes
    // 2024-02-29T23:30:00Z.
    return WallTime(duration_cast<WallTime::duration>(day.time_since_epoch() + hours{h} + minutes{mi} +
                                                      seconds{se} - minutes{offsetMinutes}));
}

std::string FormatUtcTime(WallTime t) {
    using namespace std::chrono;
    // Floor rounds down before 1970 too: half a second before the epoch prints as 23:59:59 on
    // 1969-12-31, not as midnight.
    const sys_seconds secs = floor<seconds>(t);
    const sys_days day = floor<days>(secs);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> hms{secs - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()),
                  int(hms.seconds().count()));
    return buf;
}

} // namespace engine
