#pragma once
// One strict reader of absolute URLs (scheme "://" authority path ? query # fragment), used by
// everything that takes an address from outside: the HTTP client, its redirects, the link opener.
// What it cannot read in one way only (a backslash, a second '@', a space, an empty host, a port past
// 65535) it refuses, so no two parts of the game (or a browser) can see different hosts in one link.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Longest URL taken from outside (bytes); longer ones are refused, not cut.
constexpr size_t kMaxUrlLength = 8192;

/// The parts of an absolute URL. Text is kept as written (percent escapes stay) except that the
/// scheme and an ASCII host are lower-cased.
struct Url {
    std::string scheme;   ///< "https"
    std::string userinfo; ///< before the '@', without it; may hold a password, so never log it
    bool hasUserinfo = false;
    std::string host;  ///< "example.com", "127.0.0.1", or an IPv6 literal with its brackets "[::1]"
    int port = -1;     ///< -1 when none is written
    std::string path;  ///< empty or starting with '/'
    std::string query; ///< after the '?', without it
    bool hasQuery = false;
    std::string fragment; ///< after the '#', without it
    bool hasFragment = false;

    /// The written port, else 80 for http and 443 for https, else -1.
    int EffectivePort() const;
    /// Scheme, host and effective port match: where a request really goes.
    bool SameOrigin(const Url& other) const;
    /// "https://example.com": scheme and host only, the form that may go into a log.
    std::string ForLog() const;
};

/// Parses `text` as an absolute URL with an authority, following RFC 3986 (non-ASCII characters are
/// taken where a link written by hand may hold them: well-formed UTF-8 in the host, path, query and
/// fragment). Refuses, with a reason in `error` that never repeats the text: anything past
/// kMaxUrlLength, no "scheme://", characters a URL cannot hold (space, control, backslash, '"', '<',
/// '>', '^', '`', '{', '|', '}', a bad percent escape, broken UTF-8), more than one '@', an empty host,
/// a malformed IPv6 literal, a numeric host other than a plain dotted IPv4 address (browsers read
/// "127.1" as 127.0.0.1), a port that is not 1 to 65535. IPv6 literals come back in their canonical
/// text ("[::1]" for "[0::01]"). Safe on any bytes (a fuzz entry).
std::optional<Url> ParseUrl(std::string_view text, std::string* error = nullptr);

/// `text` fit for a log line: its scheme and host only ("https://example.com"), since the path and
/// query may carry a token and the user part a password; "an unreadable address" when ParseUrl
/// refuses it.
std::string UrlForLog(std::string_view text);

} // namespace engine
