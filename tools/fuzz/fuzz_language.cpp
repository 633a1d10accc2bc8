// A language table's text: read into a table (or refused with its error), then looked up.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/frontend/localization.h"

#include "fuzz_quiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto table = kivo::LanguageTable::FromString(text, "de", "lang/de.json");
    if (table && table->Usable())
        for (const auto& [key, value] : table->m_Texts)
            (void)table->m_Texts.find(key);
    return 0;
}
