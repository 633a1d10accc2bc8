#include "engine/platform/url_opener.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace engine {
namespace {

/// Longer than any real scheme; past this the text before ':' is not treated as one.
constexpr size_t kMaxSchemeLength = 32;

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The host part of a link that passed IsWebUrl: no user info (it may hold a password), no port.
std::string_view HostOf(std::string_view url) {
    std::string_view rest = url.substr(url.find("//") + 2);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    if (!rest.empty() && rest.front() == '[') return rest.substr(0, rest.find(']') + 1); // IPv6 literal
    return rest.substr(0, rest.find(':'));
}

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
    const std::string scheme = UrlScheme(url);
    if (scheme != "http" && scheme != "https") return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    if (url.substr(scheme.size(), 3) != "://") return false;
    return !HostOf(url).empty();
}

bool UrlOpener::Open(std::string_view url) {
    if (!IsWebUrl(url)) {
        const std::string scheme = UrlScheme(url);
        if (scheme == "http" || scheme == "https")
            LogWarning("Refused to open an " + scheme +
                       " link without a host or with spaces or control characters in it");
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
    const std::string what = UrlScheme(url) + " link to " + std::string(HostOf(url));
    if (SDL_OpenURL(url.c_str()) != 0) {
        LogWarning("The browser could not open the " + what + ": " + SDL_GetError());
        return false;
    }
    Log("Opened the " + what + " in the browser");
    return true;
}

bool LogOnlyUrlOpener::OpenWebUrl(const std::string& url) {
    Log("Not opening the " + UrlScheme(url) + " link to " + std::string(HostOf(url)) +
        ": no browser in this run");
    return false;
}

bool RecordingUrlOpener::OpenWebUrl(const std::string& url) {
    m_Opened.push_back(url);
    Log("Recorded the " + UrlScheme(url) + " link to " + std::string(HostOf(url)) + " without opening it");
    return true;
}

UrlOpener& CurrentUrlOpener() {
    return Installed() ? *Installed() : Fallback();
}

UrlOpener* SetUrlOpener(UrlOpener* opener) {
    UrlOpener* before = &CurrentUrlOpener();
    Installed() = opener == &Fallback() ? nullptr : opener;
    return before;
}

bool OpenUrl(std::string_view url) {
    return CurrentUrlOpener().Open(url);
}

} // namespace engine
