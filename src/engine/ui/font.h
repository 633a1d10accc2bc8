#pragma once
// Fonts for UI text: families found through fontconfig, opened with SDL_ttf at pixel sizes, plus
// the CJK face used for glyphs the main face lacks.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace engine {

/// A font file as fontconfig matched it.
struct FontFile {
    std::string path;
    int index = 0;
    std::string family; ///< the family asked for, or the stand-in's when it was missing
};

/// Main thread only. Faces stay open for the program's life (a handful of sizes in practice).
class FontLibrary {
public:
    static constexpr const char* kDefaultFamily = "DejaVu Sans";
    static constexpr const char* kCjkFamily = "WenQuanYi Micro Hei";
    static constexpr const char* kCjkLanguage = "zh-cn";

    static FontLibrary& Instance();
    ~FontLibrary();

    /// The file of `family`. A family that is not installed is reported once, by name, and the
    /// default family stands in; null only when no font at all can be found.
    const FontFile* Resolve(const std::string& family);
    /// The face for CJK text ("WenQuanYi Micro Hei", Simplified Chinese), or null when missing.
    const FontFile* Cjk();
    /// `file` opened at `pixelSize` with TTF_STYLE_* flags; null (reported once per file) when the
    /// file cannot be opened.
    TTF_Font* Open(const FontFile& file, int pixelSize, int style);

private:
    FontLibrary();

    bool m_TtfReady = false;
    std::map<std::string, std::unique_ptr<FontFile>> m_Files; // by requested family
    std::unique_ptr<FontFile> m_Cjk;
    bool m_CjkLooked = false;
    std::map<std::tuple<std::string, int, int, int>, TTF_Font*> m_Open;
    std::set<std::string> m_Reported;
};

} // namespace engine
