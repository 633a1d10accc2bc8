/*
 * Finds font files by family name through fontconfig and opens them with SDL_ttf, remembering the
 * outcome of both steps. A caller gets a FontFile from Resolve or Cjk and passes it to Open with a
 * pixel size and style. Failures are remembered as null entries, so a missing font costs one
 * search and one warning rather than one per text drawn. The library owns the files and faces it
 * hands out.
 */
#include "engine/ui/font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <strings.h>

#include "engine/core/log.h"

namespace engine {

namespace {
struct Match {
    FontFile file;
    bool exact = false; // the family itself was found, not a substitute
};

// Fontconfig answers with its nearest font even when the family is missing, so the names of the
// result are compared with the request to set `exact`. An empty path means nothing usable was
// found.
Match FcLookup(const std::string& family, const char* language) {
    Match m;
    FcPattern* pat = FcPatternCreate();
    if (!pat) return m;
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (language) FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    // Both substitution calls must come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!found) return m;
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
        m.file.path = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) m.file.index = index;
        FcChar8* name = nullptr;
        // A font may carry several family names, so each is compared, ignoring case; the first one
        // stands as the name unless another matches the request.
        for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            if (i == 0) m.file.family = reinterpret_cast<const char*>(name);
            if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) {
                m.exact = true;
                m.file.family = family;
            }
        }
    }
    // The strings read above belong to this pattern; they were copied into `m` and must not be
    // read through the raw pointers after this.
    FcPatternDestroy(found);
    return m;
}
} // namespace

FontLibrary& FontLibrary::Instance() {
    static FontLibrary lib;
    return lib;
}

FontLibrary::FontLibrary() {
    m_TtfReady = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!m_TtfReady)
        LogWarning(std::string("Text cannot be drawn: SDL_ttf did not start: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
    // Faces have to be closed while SDL_ttf is still running, hence before TTF_Quit.
    for (auto& [key, font] : m_Open)
        if (font) TTF_CloseFont(font);
    m_Open.clear();
    if (m_TtfReady) TTF_Quit();
}

const FontFile* FontLibrary::Resolve(const std::string& requested) {
    const std::string family = requested.empty() ? kDefaultFamily : requested;
    if (auto it = m_Files.find(family); it != m_Files.end()) return it->second.get();
    Match m = FcLookup(family, nullptr);
    if (!m.exact) {
        Match fallback = family == kDefaultFamily ? m : FcLookup(kDefaultFamily, nullptr);
        if (fallback.file.path.empty()) fallback = m;
        if (fallback.file.path.empty()) {
            LogWarning("No font is installed for text (looked for \"" + family + "\" and \"" +
                       kDefaultFamily + "\"); install fonts-dejavu-core");
        } else {
            LogWarning("Font \"" + family + "\" is not installed; text uses \"" + fallback.file.family +
                       "\" instead");
        }
        m = fallback;
    }
    // The slot is made even when no file was found; its null then answers later requests without
    // another search or warning.
    auto& slot = m_Files[family];
    if (!m.file.path.empty()) slot = std::make_unique<FontFile>(m.file);
    return slot.get();
}

const FontFile* FontLibrary::Cjk() {
    if (!m_CjkLooked) {
        m_CjkLooked = true;
        Match m = FcLookup(kCjkFamily, kCjkLanguage);
        // A substitute is refused here, as it might lack the very glyphs this face is wanted for.
        if (m.exact) {
            m_Cjk = std::make_unique<FontFile>(m.file);
        } else {
            // Built in steps: GCC 12 warns falsely about a chained operator+ here.
            std::string msg = "Font \"";
            msg += kCjkFamily;
            msg += "\" is not installed; Chinese text shows as boxes (install fonts-wqy-microhei)";
            LogWarning(msg);
        }
    }
    return m_Cjk.get();
}

TTF_Font* FontLibrary::Open(const FontFile& file, int pixelSize, int style) {
    if (!m_TtfReady || file.path.empty() || pixelSize <= 0) return nullptr;
    const auto key = std::make_tuple(file.path, file.index, pixelSize, style);
    if (auto it = m_Open.find(key); it != m_Open.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), pixelSize, file.index);
    if (!font) {
        if (m_Reported.insert(file.path).second)
            LogWarning("Font file " + file.path + " could not be opened: " + TTF_GetError());
    } else {
        TTF_SetFontStyle(font, style);
    }
    // A failed open is stored as null too, so the same size and style is not tried again.
    m_Open[key] = font;
    return font;
}

} // namespace engine
