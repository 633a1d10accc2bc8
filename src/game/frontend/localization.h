#pragma once
// Interface texts in seven languages. The tables are assets/lang/<code>.json (key -> text); the
// device's system language picks one, every other language gets English.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace kivo {

/// Maps the device's system language to the code of a table we ship.
class Language {
public:
    /// "de", "fr", "it", "pt", "ru" or "es" for those system languages; "en" for any other.
    static std::string GetLang();
    /// The same mapping for a given two-letter device language.
    static std::string CodeFor(std::string_view deviceLanguage);
};

/// One language table as loaded from "lang/<code>.json". A table that is missing or cannot be read
/// loads empty with `m_Error` set (the loader has already logged why).
class LanguageTable : public engine::Asset {
public:
    static constexpr const char* kAssetKind = "lang";

    std::string m_Code;
    std::map<std::string, std::string, std::less<>> m_Texts;
    /// Empty when the file was read; else what went wrong.
    std::string m_Error;
    /// Keys already reported missing from this table.
    std::set<std::string, std::less<>> m_WarnedKeys;

    bool Usable() const { return m_Error.empty(); }
    /// Reads a table from JSON text; `file` names it in the log.
    static std::shared_ptr<LanguageTable> FromString(std::string_view text, const std::string& code,
                                                     const std::string& file);
};

/// The one language manager: a current language and its table.
class LanguageManager {
public:
    static constexpr const char* kFallback = "en";

    static LanguageManager& Instance();

    /// Makes `code` current. A code that is not a plain language code, or whose table is missing or
    /// broken, falls back to English (the table's loader logs the error once).
    void ChangeLanguage(std::string_view code);
    /// The code asked for last ("en" before any change).
    const std::string& CurrentLanguage() const { return m_Code; }
    /// The code whose table is actually used (differs after a fallback).
    const std::string& TableLanguage() const { return m_TableCode; }
    /// The text of `key` in the current table; the key itself, with one warning per table and key,
    /// when the table lacks it.
    std::string GetTextValue(std::string_view key);

private:
    LanguageManager() = default;
    std::shared_ptr<LanguageTable> Table();

    std::string m_Code = kFallback;
    std::string m_TableCode;
    std::shared_ptr<LanguageTable> m_Table;
};

/// Puts the translation of `m_TextKey` into the UI text on its object before the first frame.
class LocalizedText : public engine::Component {
public:
    /// Seconds after a translation (or enabling) before the text's layout is rebuilt.
    static constexpr float kDirtyDelay = 0.1f;

    engine::Ref<engine::Text> m_Text;
    /// The engine draws no 3D text, so this always stays empty; kept so a text placed in the world
    /// one day has its slot. Translate only ever fills the UI text.
    engine::Ref<engine::Component> m_TextMesh;
    std::string m_TextKey;
    bool m_UseBold = false;
    bool m_Translated = false;

    void Fields(engine::FieldVisitor& v) override;

    /// Switches the manager to `language` when one is given, then always to the system language (so
    /// the device wins), and shows the value of m_TextKey.
    virtual void Translate(std::string_view language = {});
    /// Rebuilds the UI text's layout now (it redraws on its own when its words change).
    void SetDirty();

protected:
    void OnEnable() override;
    void Start() override;
};

/// A text whose number is part of the scene's wording: it keeps its text as placed.
class LocalizedTextReplaceNumber : public LocalizedText {
public:
    int32_t m_NumberToReplace = 20;
    int32_t m_NewNumber = 20;

    void Fields(engine::FieldVisitor& v) override;
    void Translate(std::string_view language = {}) override;
};

/// A UI image that carries words: one picture per language, chosen half a second after start.
class LocalizedSprite : public engine::Component {
public:
    static constexpr float kApplyDelay = 0.5f;

    engine::AssetRef<engine::Sprite> sprite_en;
    engine::AssetRef<engine::Sprite> sprite_fr;
    engine::AssetRef<engine::Sprite> sprite_it;
    engine::AssetRef<engine::Sprite> sprite_de;
    engine::AssetRef<engine::Sprite> sprite_ru;
    engine::AssetRef<engine::Sprite> sprite_pt;
    engine::AssetRef<engine::Sprite> sprite_es;

    void Fields(engine::FieldVisitor& v) override;

    /// The picture for `code`, or null for a code outside the seven (or an unassigned field).
    std::shared_ptr<engine::Sprite> GetSprite(std::string_view code) const;
    /// Puts the system language's picture on the image.
    void Apply();

protected:
    void Start() override;
};

} // namespace kivo
