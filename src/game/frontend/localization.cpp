/*
 * Turns the device language into interface texts and pictures. A loader registered with the asset
 * database reads each JSON table, and a failed read gives an empty table carrying an error instead
 * of null. LanguageManager holds the single current code, fetches its table on first use and takes
 * the English one when that is unusable. LocalizedText and LocalizedSprite first set the manager
 * to the device's language, then fill the Text or UIImage. A missing key is shown as itself, and a
 * missing picture leaves the placed one.
 */
#include "game/frontend/localization.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/l10n/locale.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "game/core/scene_paths.h"

namespace kivo {

KIVO_COMPONENT(LocalizedText);
KIVO_COMPONENT(LocalizedTextReplaceNumber);
KIVO_COMPONENT(LocalizedSprite);

namespace {

// English is absent because CodeFor returns it for whatever is not listed. A new language needs
// its code here, a table file, and a field and branch in LocalizedSprite.
constexpr const char* kShipped[] = {"de", "fr", "it", "pt", "ru", "es"};

std::string TableFile(const std::string& code) {
    return "lang/" + code + ".json";
}

// A code becomes part of a file name: only a plain language code may.
bool IsLanguageCode(std::string_view code) {
    // "de" passes; "DE" fails on its letters and "pt-BR" on its length.
    if (code.size() < 2 || code.size() > 3) return false;
    for (char c : code)
        if (c < 'a' || c > 'z') return false;
    return true;
}

// The table keeps the code that was asked for and has no texts. A non-empty error makes Usable()
// false, which is what sends LanguageManager::Table to English.
std::shared_ptr<LanguageTable> Broken(const std::string& code, std::string error) {
    auto table = std::make_shared<LanguageTable>();
    table->m_Code = code;
    table->m_Error = std::move(error);
    return table;
}

// Initialising this constant registers the loader; the value itself is not read.
const bool g_LanguageLoader = [] {
    engine::AssetDatabase::RegisterLoader(
        LanguageTable::kAssetKind, [](const std::string& code) -> std::shared_ptr<engine::Asset> {
            const std::string relative = TableFile(code);
            const std::string path = engine::AssetDatabase::FindFile(relative);
            if (path.empty()) {
                auto table = Broken(code, "missing");
                engine::LogWarning("Language table \"" + relative +
                                   "\" not found in the asset folders; texts in \"" + code +
                                   "\" are shown in English. Add the file to assets/lang/.");
                return table;
            }
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            // Catches a file that does not open. An empty file gets past this test and is left for
            // FromString to judge.
            if (!in) {
                engine::LogWarning("Language table \"" + path + "\" cannot be read; texts in \"" + code +
                                   "\" are shown in English");
                return Broken(code, "unreadable");
            }
            return LanguageTable::FromString(text.str(), code, path);
        });
    return true;
}();

} // namespace

// ---- Language -----------------------------------------------------------------------------------

std::string Language::CodeFor(std::string_view deviceLanguage) {
    // The comparison is exact: "pt" gives "pt", while "ja" and "pt-BR" both give "en".
    for (const char* code : kShipped)
        if (deviceLanguage == code) return code;
    return LanguageManager::kFallback;
}

std::string Language::GetLang() {
    return CodeFor(engine::DeviceLanguage());
}

// ---- tables -------------------------------------------------------------------------------------

std::shared_ptr<LanguageTable> LanguageTable::FromString(std::string_view text, const std::string& code,
                                                         const std::string& file) {
    nlohmann::json doc;
    std::string error;
    const bool parsed = engine::ReadJson(text, doc, error);
    // Valid JSON is not enough: a list such as ["a"] parses but has no keys, so it is rejected
    // like a syntax error.
    if (!parsed || !doc.is_object()) {
        const char* why = !parsed ? "is not valid JSON" : "is not a JSON object of key: text";
        engine::LogWarning("Language table \"" + file + "\" " + why + (parsed ? "" : " (" + error + ")") +
                           "; texts in \"" + code + "\" are shown in English. Fix the file.");
        return Broken(code, why);
    }
    auto table = std::make_shared<LanguageTable>();
    table->m_Code = code;
    for (auto& [key, value] : doc.items()) {
        if (!value.is_string()) {
            // One bad entry should not cost the whole language.
            engine::LogWarning("Language table \"" + file + "\": the value of \"" + key +
                               "\" is not a text; the key is left out");
            continue;
        }
        // An empty string counts as a text, so GetTextValue returns it as it is and not the key.
        table->m_Texts.emplace(key, value.get<std::string>());
    }
    return table;
}

// ---- manager ------------------------------------------------------------------------------------

LanguageManager& LanguageManager::Instance() {
    // Created on the first call, so it does not depend on the order in which other globals are
    // initialised.
    static LanguageManager manager;
    return manager;
}

void LanguageManager::ChangeLanguage(std::string_view code) {
    if (!IsLanguageCode(code)) {
        engine::LogWarning("LanguageManager: \"" + std::string(code) +
                           "\" is not a language code; showing English");
        m_Code = kFallback;
    } else {
        m_Code = std::string(code);
    }
    // Dropped even when the code is unchanged, and not reloaded here: the next GetTextValue
    // fetches it. Until then TableLanguage() still names the previous table.
    m_Table.reset();
}

std::shared_ptr<LanguageTable> LanguageManager::Table() {
    // Fetched through the asset cache each time it is missing, so clearing the cache reloads it.
    if (m_Table) return m_Table;
    // The unchecked cast relies on the loader for this kind producing nothing but LanguageTable
    // objects.
    auto table = std::static_pointer_cast<LanguageTable>(
        engine::AssetDatabase::Load(LanguageTable::kAssetKind, m_Code));
    // English has no further fallback. If its own table is broken, that empty table is kept and
    // each key is shown as itself.
    if ((!table || !table->Usable()) && m_Code != kFallback)
        table = std::static_pointer_cast<LanguageTable>(
            engine::AssetDatabase::Load(LanguageTable::kAssetKind, kFallback));
    m_Table = table;
    // With "fr" current and its table missing, m_Code stays "fr" while this becomes "en".
    m_TableCode = table ? table->m_Code : std::string();
    return m_Table;
}

std::string LanguageManager::GetTextValue(std::string_view key) {
    std::shared_ptr<LanguageTable> table = Table();
    if (table) {
        if (auto it = table->m_Texts.find(key); it != table->m_Texts.end()) return it->second;
        // emplace reports true only for a key that was not in the set, which limits the warning to
        // once. The set belongs to the table, so a freshly loaded table warns anew.
        if (table->m_WarnedKeys.emplace(key).second)
            engine::LogWarning("Language table \"" + table->m_Code + "\" has no text for \"" +
                               std::string(key) + "\"; the key is shown instead");
    }
    return std::string(key);
}

// ---- LocalizedText ------------------------------------------------------------------------------

void LocalizedText::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    v.Field("m_Text", m_Text);
    v.Field("m_TextKey", m_TextKey);
    v.Field("m_UseBold", m_UseBold);
    v.Field("m_Translated", m_Translated);
}

// Also serves a text translated while hidden, for which Translate skips its own rebuild.
void LocalizedText::OnEnable() {
    Invoke([this] { SetDirty(); }, kDirtyDelay);
}

// A Text assigned in the scene is kept. Translate is virtual, so a derived class decides here what
// its text becomes.
void LocalizedText::Start() {
    if (!m_Text) m_Text = GetComponent<engine::Text>();
    // No 3D text to look for: the engine has none, m_TextMesh stays empty.
    Translate();
}

void LocalizedText::Translate(std::string_view language) {
    LanguageManager& manager = LanguageManager::Instance();
    if (!language.empty()) manager.ChangeLanguage(language);
    // On a German device, Translate("fr") sets "fr" and then "de" before any lookup. Tables load
    // lazily, so the French one is not even fetched.
    manager.ChangeLanguage(Language::GetLang());
    // Callers may translate before this text's first frame (its panel still hidden).
    if (!m_Text) m_Text = GetComponent<engine::Text>();
    if (engine::Text* text = m_Text.Get()) {
        std::string value = manager.GetTextValue(m_TextKey);
        // The tags go around whatever came back, including a key shown for want of a text.
        if (m_UseBold) value = "<b>" + value + "</b>";
        text->SetText(std::move(value));
        // A hidden text (a prompt's panel translated before it is shown) cannot run a routine; it
        // rebuilds when it is enabled.
        if (Owner()->ActiveInHierarchy()) Invoke([this] { SetDirty(); }, kDirtyDelay);
    }
    // Set even when no Text was found, so it records that Translate ran, not that something is
    // shown.
    m_Translated = true;
}

void LocalizedText::SetDirty() {
    // The delayed call from OnEnable does not depend on Translate having found the text, so the
    // lookup is repeated here.
    if (!m_Text) m_Text = GetComponent<engine::Text>();
    engine::Text* text = m_Text.Get();
    if (!text) return;
    // The text redraws itself when its words change; its size and its parents' layout are what
    // could be stale until the next frame's pass.
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(text->GetRectTransform());
}

void LocalizedTextReplaceNumber::Fields(engine::FieldVisitor& v) {
    LocalizedText::Fields(v);
    v.Field("m_NumberToReplace", m_NumberToReplace);
    v.Field("m_NewNumber", m_NewNumber);
}

// Skipping the base also leaves the manager's language and m_Translated untouched.
void LocalizedTextReplaceNumber::Translate(std::string_view) {
    // Its wording is the scene's own: nothing to look up.
}

// ---- LocalizedSprite ----------------------------------------------------------------------------

void LocalizedSprite::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    v.Field("sprite_en", sprite_en);
    v.Field("sprite_fr", sprite_fr);
    v.Field("sprite_it", sprite_it);
    v.Field("sprite_de", sprite_de);
    v.Field("sprite_ru", sprite_ru);
    v.Field("sprite_pt", sprite_pt);
    v.Field("sprite_es", sprite_es);
}

std::shared_ptr<engine::Sprite> LocalizedSprite::GetSprite(std::string_view code) const {
    // The branches cover what CodeFor can return: "en" and the six codes in kShipped. Any other
    // code leaves this null.
    const engine::AssetRef<engine::Sprite>* field = nullptr;
    if (code == "en")
        field = &sprite_en;
    else if (code == "es")
        field = &sprite_es;
    else if (code == "it")
        field = &sprite_it;
    else if (code == "ru")
        field = &sprite_ru;
    else if (code == "fr")
        field = &sprite_fr;
    else if (code == "de")
        field = &sprite_de;
    else if (code == "pt")
        field = &sprite_pt;
    if (!field || field->Empty()) return nullptr;
    return field->Shared();
}

void LocalizedSprite::Start() {
    Invoke([this] { Apply(); }, kApplyDelay);
}

void LocalizedSprite::Apply() {
    const std::string code = Language::GetLang();
    // Keeps the manager on the same language as the picture, and drops its table as any change
    // does.
    LanguageManager::Instance().ChangeLanguage(code);
    auto* image = GetComponent<engine::UIImage>();
    if (!image) {
        WarnOnce(this, "no image",
                 "LocalizedSprite on '" + Owner()->Path() + "': no UIImage to put the picture on");
        return;
    }
    // No English picture is tried in its place: on a French device with sprite_fr unassigned, the
    // image keeps what the scene gave it.
    std::shared_ptr<engine::Sprite> sprite = GetSprite(code);
    if (!sprite) {
        // A blank box would be worse than the picture placed in the scene.
        WarnOnce(this, "no sprite",
                 "LocalizedSprite on '" + Owner()->Path() + "': no picture for \"" + code +
                     "\"; keeping the one placed in the scene");
        return;
    }
    image->SetSprite(std::move(sprite));
}

} // namespace kivo
