/*
 * Keeps one process-wide base address for online services and takes a new one only after checking
 * it part by part. SetServerBase splits the text into scheme, host, port and path and stores it as
 * its last step, so a refused address leaves the previous one in place. A returned text is the
 * reason for refusal; nullopt means the address was stored.
 */
#include "engine/platform/deployment.h"

#include <cctype>

namespace engine {
namespace {
std::string& Base() {
    static std::string base;
    return base;
}

bool HostChar(char c) {
    // The cast matters: isalnum is undefined for a negative char, which bytes above 127 can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}
// Path characters that need no escaping in a URL, plus '%' for escapes already made.
bool PathChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("-._~/%!$&'()*+,;=:").find(c) != std::string_view::npos;
}
} // namespace

std::string ServerBase() {
    return Base();
}

void ClearServerBase() {
    Base().clear();
}

std::optional<std::string> SetServerBase(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://"))
        rest = url.substr(8);
    else if (url.starts_with("http://"))
        rest = url.substr(7);
    else
        return "a server address starts with http:// or https://";
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    std::string_view host = authority;
    // "host:8443" splits into "host" and "8443". A bracketed authority stays whole and is refused
    // by HostChar below.
    if (size_t colon = authority.rfind(':'); colon != std::string_view::npos && !authority.starts_with('[')) {
        host = authority.substr(0, colon);
        std::string_view port = authority.substr(colon + 1);
        // Five digits at most keep n at or below 99999, so the sum cannot overflow.
        if (port.empty() || port.size() > 5) return "the port is a number from 1 to 65535";
        long n = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return "the port is a number from 1 to 65535";
            n = n * 10 + (c - '0');
        }
        if (n < 1 || n > 65535) return "the port is a number from 1 to 65535";
    }
    // Bracketed IPv6 hosts are left out on purpose: test servers run on names and IPv4 addresses.
    if (host.empty()) return "the server address has no host";
    for (char c : host)
        if (!HostChar(c))
            return "the host may hold letters, digits, '-' and '.' only (no user part, no brackets)";
    if (host.front() == '.' || host.front() == '-' || host.find("..") != std::string_view::npos)
        return "the host is not a valid name";
    for (char c : path)
        if (!PathChar(c)) return "the path may not hold a query, a fragment, spaces or control characters";
    std::string base(url);
    while (base.ends_with('/'))
        base.pop_back();
    Base() = std::move(base);
    return std::nullopt;
}

} // namespace engine
