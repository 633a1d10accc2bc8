#pragma once
// Every target logs what it refuses: keep those lines off stderr and out of the capture, which
// would otherwise grow for the whole run and read as a leak.
#include "engine/core/log.h"

inline void QuietLog() {
    static const bool once = (engine::LogCapture::SetEcho(false), true);
    (void)once;
    engine::LogCapture::Clear();
}
