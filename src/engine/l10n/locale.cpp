/*
 * Picks a language code from KIVO_LANGUAGE, then from SDL's first preferred locale, then "en",
 * keeping at most three leading letters.
 */
#include "engine/l10n/locale.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>

namespace engine {

std::string DeviceLanguage() {
    auto normalise = [](const char* s) {
        std::string code;
        // Stops at the first non-letter: "pt-BR" gives "pt", "EN_us" gives "en".
        for (const char* p = s; *p && std::isalpha((unsigned char)*p) && code.size() < 3; ++p)
            code += (char)std::tolower((unsigned char)*p);
        return code;
    };
    if (const char* env = std::getenv("KIVO_LANGUAGE"); env && *env) return normalise(env);
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::string code = locales[0].language ? normalise(locales[0].language) : "";
        SDL_free(locales);
        if (!code.empty()) return code;
    }
    return "en";
}

} // namespace engine
