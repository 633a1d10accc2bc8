// A server's answer read into a record and into an array of records: a record or JsonReadError.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/services/json_helper.h"

#include "fuzz_quiet.h"

// Not in an anonymous namespace: the records' unused writers would be warned about there.
namespace kivo::fuzz {

struct FuzzApp {
    std::string AppName;
    std::string OS;
    int Version = 0;
    float Weight = 0;
    bool Enabled = false;
    std::vector<std::string> Links;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(FuzzApp, AppName, OS, Version, Weight, Enabled, Links)
};

struct FuzzDocument {
    std::string Status;
    std::vector<FuzzApp> Apps;
    FuzzApp Main;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(FuzzDocument, Status, Apps, Main)
};

} // namespace kivo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        (void)kivo::ReadJson<kivo::fuzz::FuzzDocument>(text);
    } catch (const kivo::JsonReadError&) {
    }
    try {
        (void)kivo::JsonHelper::getJsonArray<kivo::fuzz::FuzzApp>(text);
    } catch (const kivo::JsonReadError&) {
    }
    return 0;
}
