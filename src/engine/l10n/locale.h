#pragma once
#include <string>

namespace engine {

/// The device language as a two-letter lower-case code ("en", "de", "zh"), from SDL's preferred
/// locales; "en" when nothing is known. KIVO_LANGUAGE overrides it (tests, screenshots).
std::string DeviceLanguage();

} // namespace engine
