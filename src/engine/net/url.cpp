/*
 * Splits an absolute URL into its parts and refuses text that two readers could understand
 * differently. ParseUrl first checks the bytes of the whole text, then walks it once from left to
 * right, handing the host to CheckHost; the first fault ends the parse with a reason. Scheme and
 * host are stored in lower case, and IPv6 addresses in one spelling, which is what lets SameOrigin
 * compare plain strings. Percent escapes are checked but never decoded, so user part, path, query
 * and fragment keep their text as written.
 */
#include "engine/net/url.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdint>

namespace engine {
namespace {

// Plain ASCII ranges, so unlike isalpha the answer does not change with the locale.
bool IsAlpha(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool IsHex(unsigned char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsUnreserved(unsigned char c) {
    return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool IsSubDelim(unsigned char c) {
    switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
        return true;
    default:
        return false;
    }
}
// A byte that may stand in the part for itself (percent escapes and UTF-8 are checked apart).
bool IsUserinfoChar(unsigned char c) {
    return IsUnreserved(c) || IsSubDelim(c) || c == ':' || c == '%' || c >= 0x80;
}
// After CheckBytes has passed the text, '[' and ']' are the bytes this can still refuse in a path,
// since '?' and '#' end it.
bool IsPathChar(unsigned char c) {
    return IsUnreserved(c) || IsSubDelim(c) || c == ':' || c == '@' || c == '/' || c == '%' || c >= 0x80;
}
// Serves the fragment as well, where a second '#' is refused.
bool IsQueryChar(unsigned char c) {
    return IsPathChar(c) || c == '?';
}

// "a '|'": names one character of a refused link (never more of it).
std::string Quoted(char c) {
    std::string s = "a '";
    s += c;
    s += '\'';
    return s;
}

// Counts from 0 in the whole text given to ParseUrl, so a caller looking at one part must add that
// part's start.
std::string At(size_t i) {
    return " at byte " + std::to_string(i);
}

// ASCII only: the bytes of a UTF-8 character pass through unchanged.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Length of the well-formed UTF-8 sequence starting at `i` (2 to 4), or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return (unsigned char)s[i + k]; };
    const unsigned char c = b(0);
    size_t n = 0;
    uint32_t cp = 0;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and bytes above 0xF4 only code
    // points past 0x10FFFF, so neither is accepted as a lead byte.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Needs i < s.size(), or the subtraction would wrap. It must come before the loop, which reads
    // n - 1 bytes further on.
    if (s.size() - i < n) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    // Overlong forms give one character a second spelling: E0 80 AF decodes to 0x2F, a '/', and is
    // refused because it is below 0x800. F4 90 80 80 decodes to 0x110000 and fails the upper
    // limit.
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Bytes no part of a URL may hold, percent escapes and UTF-8; gives the first fault or "".
std::string CheckBytes(std::string_view s) {
    // Steps over an escape or a UTF-8 character as one unit. The later checks on single parts rely
    // on this when they let '%' and bytes from 0x80 up through without a second look.
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        if (c <= 0x20 || c == 0x7F) return "a space or control character" + At(i);
        if (c == '\\') return "a backslash" + At(i);
        if (c == '"' || c == '<' || c == '>' || c == '^' || c == '`' || c == '{' || c == '|' || c == '}')
            return Quoted(char(c)) + At(i);
        if (c == '%') {
            // The length test comes first, so "%4" at the end of the text is refused without
            // reading past it.
            if (s.size() - i < 3 || !IsHex(s[i + 1]) || !IsHex(s[i + 2]))
                return "a bad percent escape" + At(i);
            i += 3;
        } else if (c >= 0x80) {
            const size_t n = Utf8Length(s, i);
            if (n == 0) return "broken UTF-8" + At(i);
            i += n;
        } else {
            ++i;
        }
    }
    return {};
}

// 1 to 4 hex digits.
bool IsHexGroup(std::string_view g) {
    if (g.empty() || g.size() > 4) return false;
    for (char c : g)
        if (!IsHex(c)) return false;
    return true;
}

// Exactly four decimal parts of 0 to 255 and nothing after them; "1.2.3.4." fails on its last dot.
bool IsIpv4(std::string_view s) {
    int parts = 0;
    size_t i = 0;
    while (true) {
        size_t start = i;
        int value = 0;
        // Stopping at three digits keeps value at 999 or less. A fourth digit is left in place and
        // fails the test for '.' or for the end of the text.
        while (i < s.size() && IsDigit(s[i]) && i - start < 3)
            value = value * 10 + (s[i++] - '0');
        const size_t digits = i - start;
        // A leading zero is refused because some readers take it as octal: 010 could mean 10 or 8.
        if (digits == 0 || value > 255 || (digits > 1 && s[start] == '0')) return false;
        if (++parts == 4) return i == s.size();
        if (i >= s.size() || s[i] != '.') return false;
        ++i;
    }
}

// The text between the brackets: eight groups, or fewer with one "::", the last two may be IPv4.
bool IsIpv6(std::string_view s) {
    const size_t gap = s.find("::");
    // Searching from gap + 1 rather than gap + 2 also catches ":::", where two pairs overlap.
    if (gap != std::string_view::npos && s.find("::", gap + 1) != std::string_view::npos) return false;
    // Adds the groups of one side of "::" to `groups`. An empty side counts as none, which allows
    // "::1" and "1::"; a lone ':' at either end leaves an empty group and fails.
    auto countGroups = [](std::string_view part, bool ipv4Allowed, int& groups) {
        if (part.empty()) return true;
        size_t start = 0;
        while (true) {
            const size_t colon = part.find(':', start);
            const std::string_view g =
                part.substr(start, colon == std::string_view::npos ? colon : colon - start);
            if (colon == std::string_view::npos && ipv4Allowed && g.find('.') != std::string_view::npos) {
                if (!IsIpv4(g)) return false;
                groups += 2;
                return true;
            }
            if (!IsHexGroup(g)) return false;
            ++groups;
            if (colon == std::string_view::npos) return true;
            start = colon + 1;
        }
    };
    int groups = 0;
    if (gap == std::string_view::npos) return countGroups(s, true, groups) && groups == 8;
    const std::string_view head = s.substr(0, gap), tail = s.substr(gap + 2);
    // At most 7, since "::" has to stand for at least one group. The head may not hold a dotted
    // address, which is only valid at the very end.
    return countGroups(head, false, groups) && countGroups(tail, true, groups) && groups <= 7;
}

// The last label (a trailing dot aside) is all digits, or "0x" and hex digits.
bool EndsInNumber(std::string_view host) {
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    const size_t dot = host.rfind('.');
    std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
    if (last.empty()) return false;
    // A bare "0x" counts as a number too, because all_of is true for an empty range.
    if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
        last.remove_prefix(2);
        return std::all_of(last.begin(), last.end(), [](char c) { return IsHex(c); });
    }
    return std::all_of(last.begin(), last.end(), [](char c) { return IsDigit(c); });
}

// "[0::01]" as the resolver writes it back, "[::1]", so one address has one text (and one origin).
// `literal` passed CheckHost.
std::string CanonicalIpv6(std::string_view literal) {
    // inet_pton needs a terminated string, which a view into the URL is not.
    const std::string inside(literal.substr(1, literal.size() - 2));
    in6_addr address{};
    char text[INET6_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET6, inside.c_str(), &address) != 1 ||
        !inet_ntop(AF_INET6, &address, text, sizeof text))
        return std::string(literal);
    return "[" + std::string(text) + "]";
}

// Gives the fault or "". `at` is where the host starts in the full text and is used only for the
// message.
std::string CheckHost(std::string_view host, size_t at) {
    if (host.empty()) return "an empty host" + At(at);
    if (host.front() == '[') {
        // The size test guards the substr: "[" alone would make size() - 2 wrap.
        if (host.size() < 3 || host.back() != ']' || !IsIpv6(host.substr(1, host.size() - 2)))
            return "a malformed IPv6 address" + At(at);
        return {};
    }
    for (size_t i = 0; i < host.size(); ++i) {
        const unsigned char c = host[i];
        if (c == '%') return "a percent escape in the host" + At(at + i);
        // Bytes from 0x80 up pass, so an international name stays as UTF-8 and is not turned into
        // its ASCII form here.
        if (!IsUnreserved(c) && c < 0x80) return Quoted(char(c)) + " in the host" + At(at + i);
    }
    if (host.front() == '.' || host.find("..") != std::string_view::npos)
        return "an empty label in the host" + At(at);
    // Browsers and curl read a host whose last label is a number as an IPv4 address, short and octal
    // forms included ("127.1", "0177.0.0.1", "2130706433"): only the plain dotted form reads one way.
    if (EndsInNumber(host) && !IsIpv4(host))
        return "a numeric host that is not a plain IPv4 address" + At(at);
    return {};
}

} // namespace

// Any other scheme without a port gives -1. ParseUrl accepts such schemes, so a caller must handle
// that value.
int Url::EffectivePort() const {
    if (port >= 0) return port;
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    return -1;
}

bool Url::SameOrigin(const Url& other) const {
    return scheme == other.scheme && host == other.host && EffectivePort() == other.EffectivePort();
}

// Leaves out the user part, path, query and fragment, which may hold passwords or tokens, and the
// port as well.
std::string Url::ForLog() const {
    return scheme + "://" + host;
}

std::optional<Url> ParseUrl(std::string_view text, std::string* error) {
    auto refuse = [&](std::string why) -> std::optional<Url> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (text.size() > kMaxUrlLength) return refuse("longer than " + std::to_string(kMaxUrlLength) + " bytes");
    // Has to run before the split: the part checks below assume that escapes and UTF-8 are whole
    // and that backslashes are gone.
    if (const std::string bad = CheckBytes(text); !bad.empty()) return refuse(bad);

    Url url;
    size_t i = 0;
    while (i < text.size() && text[i] != ':') {
        const unsigned char c = text[i];
        if (!(IsAlpha(c) || (i > 0 && (IsDigit(c) || c == '+' || c == '-' || c == '.'))))
            return refuse("no scheme");
        url.scheme += Lower(text[i++]);
    }
    if (url.scheme.empty() || i == text.size()) return refuse("no scheme");
    if (text.substr(i, 3) != "://") return refuse("no \"//\" and host after the scheme");
    i += 3;

    const size_t authorityStart = i;
    // find_first_of gives npos when nothing follows the authority, and min turns that into the end
    // of the text. The same is done for the path and query.
    const size_t authorityEnd = std::min(text.find_first_of("/?#", i), text.size());
    std::string_view authority = text.substr(i, authorityEnd - i);
    size_t hostStart = authorityStart;
    // Readers disagree on whether the first or the last '@' ends the user part, and so on which
    // host is meant; a second one is therefore refused.
    if (const size_t at = authority.find('@'); at != std::string_view::npos) {
        if (authority.find('@', at + 1) != std::string_view::npos)
            return refuse("more than one '@'" + At(authorityStart + authority.find('@', at + 1)));
        for (size_t k = 0; k < at; ++k)
            if (!IsUserinfoChar(authority[k]))
                return refuse(Quoted(authority[k]) + " in the user part" + At(authorityStart + k));
        url.userinfo = std::string(authority.substr(0, at));
        url.hasUserinfo = true;
        authority.remove_prefix(at + 1);
        hostStart += at + 1;
    }
    // Index of the port's ':' within `authority`, or npos. An IPv6 address has colons of its own,
    // so there only one directly after ']' counts.
    size_t portAt = std::string_view::npos;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return refuse("a malformed IPv6 address" + At(hostStart));
        if (close + 1 < authority.size() && authority[close + 1] != ':')
            return refuse("text after the IPv6 address" + At(hostStart + close + 1));
        if (close + 1 < authority.size()) portAt = close + 1;
    } else {
        portAt = authority.find(':');
    }
    const std::string_view host = authority.substr(0, portAt);
    if (const std::string bad = CheckHost(host, hostStart); !bad.empty()) return refuse(bad);
    // front() is valid because CheckHost has refused an empty host.
    url.host = host.front() == '[' ? CanonicalIpv6(host) : std::string(host);
    for (char& c : url.host)
        c = Lower(c);
    if (portAt != std::string_view::npos) {
        const std::string_view port = authority.substr(portAt + 1);
        // Five digits reach 99999 at most, so value cannot overflow. Leading zeros within that
        // length are accepted: "00080" is 80.
        if (port.size() > 5) return refuse("a port that is not 1 to 65535" + At(hostStart + portAt));
        int value = 0;
        for (char c : port) {
            if (!IsDigit(c)) return refuse("a port that is not a number" + At(hostStart + portAt));
            value = value * 10 + (c - '0');
        }
        // A ':' with no digits is allowed and leaves port at its default, as if it were not there.
        if (!port.empty()) {
            if (value < 1 || value > 65535)
                return refuse("a port that is not 1 to 65535" + At(hostStart + portAt));
            url.port = value;
        }
    }

    i = authorityEnd;
    const size_t pathEnd = std::min(text.find_first_of("?#", i), text.size());
    for (size_t k = i; k < pathEnd; ++k)
        if (!IsPathChar(text[k])) return refuse(Quoted(text[k]) + " in the path" + At(k));
    url.path = std::string(text.substr(i, pathEnd - i));
    i = pathEnd;
    if (i < text.size() && text[i] == '?') {
        // Only '#' ends a query, so a further '?' belongs to it.
        const size_t queryEnd = std::min(text.find('#', i), text.size());
        for (size_t k = i + 1; k < queryEnd; ++k)
            if (!IsQueryChar(text[k])) return refuse(Quoted(text[k]) + " in the query" + At(k));
        url.query = std::string(text.substr(i + 1, queryEnd - i - 1));
        url.hasQuery = true;
        i = queryEnd;
    }
    if (i < text.size()) { // '#'
        for (size_t k = i + 1; k < text.size(); ++k)
            if (!IsQueryChar(text[k])) return refuse(Quoted(text[k]) + " in the fragment" + At(k));
        url.fragment = std::string(text.substr(i + 1));
        url.hasFragment = true;
    }
    return url;
}

// Text that does not parse is never echoed, not even in part, as it could hold a password or line
// breaks.
std::string UrlForLog(std::string_view text) {
    const std::optional<Url> url = ParseUrl(text);
    return url ? url->ForLog() : "an unreadable address";
}

} // namespace engine
