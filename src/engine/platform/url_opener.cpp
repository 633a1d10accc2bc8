/*
 * Opens web links through whichever opener is installed, after one shared check. OpenUrl asks
 * CurrentUrlOpener for the opener, whose Open parses the link and either logs a refusal or passes
 * the text on to the virtual OpenWebUrl. The installed pointer is one process-wide value, with
 * null meaning the log-only fallback.
 */
#include "engine/platform/url_opener.h"

#include <SDL.h>

#include <optional>

#include "engine/core/log.h"
#include "engine/net/url.h"

namespace engine {
namespace {

/// Longer than any real scheme; past this the text before ':' is not treated as one.
constexpr size_t kMaxSchemeLength = 32;

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "https link to example.com": scheme and host only, since the rest of a link may carry a token or
// a password. `url` passed IsWebUrl.
std::string Describe(const std::string& url) {
    const std::optional<Url> parsed = ParseUrl(url);
    return parsed ? parsed->scheme + " link to " + parsed->host : std::string("link");
}

// Returns the pointer by reference so that SetUrlOpener can assign through it.
UrlOpener*& Installed() {
    static UrlOpener* opener = nullptr;
    return opener;
}

LogOnlyUrlOpener& Fallback() {
    static LogOnlyUrlOpener opener;
    return opener;
}

} // namespace

std::string UrlScheme(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > kMaxSchemeLength) return {};
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool ok =
            IsAsciiLetter(c) || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
        scheme += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return scheme;
}

bool IsWebUrl(std::string_view url) {
    const std::optional<Url> parsed = ParseUrl(url);
    return parsed && (parsed->scheme == "http" || parsed->scheme == "https");
}

bool UrlOpener::Open(std::string_view url) {
    std::string why;
    const std::optional<Url> parsed = ParseUrl(url, &why);
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) {
        // A failed parse leaves no scheme to name, so the one for the message is read from the raw
        // text.
        const std::string scheme = UrlScheme(url);
        if (scheme == "http" || scheme == "https")
            LogWarning(
                "Refused to open an " + scheme +
                " link without a host or with spaces, control characters or other faults in it: " + why);
        else if (scheme.empty())
            LogWarning("Refused to open a link without a scheme: only http and https links open");
        else
            LogWarning("Refused to open a link with the scheme \"" + scheme +
                       "\": only http and https links open");
        return false;
    }
    return OpenWebUrl(std::string(url));
}

bool DesktopUrlOpener::OpenWebUrl(const std::string& url) {
    const std::string what = Describe(url);
    // SDL_OpenURL returns 0 on success.
    if (SDL_OpenURL(url.c_str()) != 0) {
        LogWarning("The browser could not open the " + what + ": " + SDL_GetError());
        return false;
    }
    Log("Opened the " + what + " in the browser");
    return true;
}

bool LogOnlyUrlOpener::OpenWebUrl(const std::string& url) {
    Log("Not opening the " + Describe(url) + ": no browser in this run");
    return false;
}

bool RecordingUrlOpener::OpenWebUrl(const std::string& url) {
    m_Opened.push_back(url);
    Log("Recorded the " + Describe(url) + " without opening it");
    return true;
}

UrlOpener& CurrentUrlOpener() {
    return Installed() ? *Installed() : Fallback();
}

UrlOpener* SetUrlOpener(UrlOpener* opener) {
    // Has to be read before the assignment below. With nothing installed this is the fallback's
    // address; passing it back later stores null again, so a restore ends in the same state.
    UrlOpener* before = &CurrentUrlOpener();
    Installed() = opener == &Fallback() ? nullptr : opener;
    return before;
}

bool OpenUrl(std::string_view url) {
    return CurrentUrlOpener().Open(url);
}

} // namespace engine
