// The HTTP module's pure helpers: no curl, no state, so they are easy to test and to reuse.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/net/http.h"

namespace engine {

// Rounds to the nearest millisecond: 1.5 s gives 1500, and 0.0001 s is lifted to 1, because
// libcurl takes a time-out of 0 as no limit.
long HttpTimeoutMilliseconds(float seconds) {
    constexpr double kLongest = double(kHttpMaxTimeoutSeconds) * 1000.0;
    if (!(seconds > 0) || !std::isfinite(seconds)) return long(kLongest); // also NaN
    return long(std::clamp(double(seconds) * 1000.0 + 0.5, 1.0, kLongest));
}

std::string AnswerForLog(std::string_view answer) {
    size_t keep = answer.size();
    if (keep > kLoggedAnswerBytes) {
        keep = kLoggedAnswerBytes;
        // answer[keep] is the first byte left out. With a three-byte character in bytes 63 to 65,
        // keep drops from 64 to 63 and the character goes as a whole.
        while (keep > 0 && (uint8_t(answer[keep]) & 0xC0) == 0x80) // a UTF-8 continuation byte
            --keep;
    }
    std::string out(answer.substr(0, keep));
    // The cast matters where char is signed: UTF-8 bytes would compare as negative and be blanked.
    for (char& c : out)
        if (uint8_t(c) < 0x20 || c == 0x7F) c = ' ';
    if (keep < answer.size()) out += " ... (" + std::to_string(answer.size()) + " bytes)";
    return out;
}

std::string EncodeForm(const HttpFields& fields) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Escapes '&' and '=' too, so those added below can only be separators: {"a b", "1&2"} gives
    // a%20b=1%262.
    auto put = [&](const std::string& s) {
        for (unsigned char c : s) {
            const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                               c == '-' || c == '.' || c == '_' || c == '~';
            if (plain) {
                out += (char)c;
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
    };
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += '&';
        put(fields[i].first);
        out += '=';
        put(fields[i].second);
    }
    return out;
}

} // namespace engine
