// Any text as a link: only web links with a host pass, and each link that passes is opened once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/url_opener.h"

#include "fuzz_quiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    const std::string scheme = engine::UrlScheme(url);
    const bool web = engine::IsWebUrl(url);
    if (web && scheme != "http" && scheme != "https") std::abort();
    for (char c : url)
        if (web && (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)) std::abort();
    engine::RecordingUrlOpener opener;
    const bool opened = opener.Open(url);
    if (opened != web) std::abort();
    if (opened && opener.Opened().size() != 1) std::abort();
    return 0;
}
