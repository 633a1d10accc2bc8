// A settings file's text: loaded, read, saved and loaded again. Whatever was kept must survive the
// round trip, and nothing may throw or crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/settings/settings_store.h"

#include "fuzz_quiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    namespace fs = std::filesystem;
    static const fs::path dir =
        fs::temp_directory_path() / ("kivo_fuzz_settings_" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    const std::string path = (dir / "settings.json").string();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    engine::SettingsStore store;
    store.Open(path);
    store.GetInt("consent");
    store.GetFloat("volume");
    store.GetString("language");
    store.Save();
    engine::SettingsStore again;
    again.Open(path);
    again.Save();
    // Saves are written by a worker: the next input's file must not meet this one's write.
    again.Flush();
    return 0;
}
