/*
 * Checks how the device's language becomes the words and pictures on the screen. The device
 * language is set through an environment variable, reduced to one of the supported codes, and used
 * to load a table, with English standing in for an unsupported language or an unusable table. Text
 * and sprite components then look up their key or picture in the result. The language manager and
 * the asset cache are shared by the whole process, so fixtures clear the cache or work on tables
 * of their own, and each test sets the language it needs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui.h"
#include "game/frontend/localization.h"
#include "support/headless_fixture.h"
#include "support/temp_assets_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

/// Pretends the device runs in `code` for one scope.
class DeviceLanguage {
public:
    // The old value is copied into a string at once, since setenv may invalidate the pointer that
    // getenv returned.
    explicit DeviceLanguage(const char* code) {
        if (const char* old = std::getenv("KIVO_LANGUAGE")) m_Old = old;
        setenv("KIVO_LANGUAGE", code, 1);
    }
    // An absent variable is removed again rather than set to an empty text; the optional keeps
    // those two apart.
    ~DeviceLanguage() {
        if (m_Old)
            setenv("KIVO_LANGUAGE", m_Old->c_str(), 1);
        else
            unsetenv("KIVO_LANGUAGE");
    }

private:
    std::optional<std::string> m_Old;
};

TEST(LanguageTest, SixLanguagesHaveTheirTablesAndEveryOtherGetsEnglish) {
    struct Case {
        const char* device;
        const char* code;
    } cases[] = {{"de", "de"}, {"fr", "fr"}, {"it", "it"}, {"pt", "pt"}, {"ru", "ru"}, {"es", "es"},
                 {"en", "en"}, {"zh", "en"}, {"ja", "en"}, {"ko", "en"}, {"pl", "en"}, {"nl", "en"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(Language::CodeFor(c.device), c.code);
        // Lives for one pass of the loop, so each case starts from the original environment.
        DeviceLanguage device(c.device);
        EXPECT_EQ(Language::GetLang(), c.code);
    }
    // The device reports "pt_BR" or "de-AT"; the region does not matter.
    DeviceLanguage brazil("pt_BR");
    EXPECT_EQ(Language::GetLang(), "pt");
}

// Every shipped table has every key the English one has, so no player sees a raw key.
TEST(LanguageTest, TheShippedTablesAreCompleteAndReadable) {
    engine::HeadlessRuntime rt;
    // Forces the tables to be read from the shipped assets, not taken from what an earlier test
    // left in the cache.
    engine::AssetDatabase::ClearCache();
    LanguageManager& manager = LanguageManager::Instance();
    manager.ChangeLanguage("en");
    ASSERT_EQ(manager.GetTextValue("RateQuestion"), "Do you like Kivo House?");
    // The cast does not check the type; it relies on "lang" assets being language tables. A failed
    // load stays null and is caught by the next line.
    auto english = std::static_pointer_cast<LanguageTable>(engine::AssetDatabase::Load("lang", "en"));
    ASSERT_TRUE(english && english->Usable());
    for (const char* code : {"de", "fr", "it", "pt", "ru", "es"}) {
        SCOPED_TRACE(code);
        manager.ChangeLanguage(code);
        for (auto& [key, text] : english->m_Texts) {
            // A missing key comes back as itself, so a result equal to the key means that there is
            // no translation. For the same reason a text that happens to equal its key would fail
            // here.
            EXPECT_NE(manager.GetTextValue(key), key) << key;
            EXPECT_FALSE(manager.GetTextValue(key).empty()) << key;
        }
        // Shows that the language's own table answered; after a fallback this would be "en".
        EXPECT_EQ(manager.TableLanguage(), code);
    }
    EXPECT_FALSE(engine::LogCapture::Contains("Language table"));
}

class LocalizedTextTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Cleared before and after each test, so that tables neither leak in from earlier tests
        // nor out to later ones.
        engine::AssetDatabase::ClearCache();
        SceneObject* canvas = W().CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        m_Canvas = canvas;
    }
    void TearDown() override {
        engine::AssetDatabase::ClearCache();
        HeadlessTest::TearDown();
    }
    // Makes a label with the given placed text and a component of type T beside it. The key is set
    // right after AddComponent, in time because translation waits for the first frame; callers can
    // set further fields, such as m_UseBold, before stepping as well.
    template <class T = LocalizedText> T* MakeText(const std::string& key, const std::string& placed = "") {
        SceneObject* o = W().CreateObject("Label", m_Canvas);
        o->AddComponent<engine::Text>()->SetText(placed);
        auto* l = o->AddComponent<T>();
        l->m_TextKey = key;
        return l;
    }
    static std::string Shown(LocalizedText* l) { return l->GetComponent<engine::Text>()->GetText(); }

    SceneObject* m_Canvas = nullptr;
};

TEST_F(LocalizedTextTest, TheDeviceLanguagePicksTheTextAndOthersShowEnglish) {
    struct Case {
        const char* device;
        const char* shown;
    } cases[] = {{"de", "Gefällt dir Kivo House?"}, {"ru", "Тебе нравится Kivo House?"},
                 {"es", "¿Te gusta Kivo House?"},   {"en", "Do you like Kivo House?"},
                 {"zh", "Do you like Kivo House?"}, {"ja", "Do you like Kivo House?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        DeviceLanguage device(c.device);
        // Each case gets a fresh label, because one from an earlier pass has already been
        // translated.
        LocalizedText* l = MakeText("RateQuestion", "placed in the scene");
        EXPECT_FALSE(l->m_Translated);
        Frames(1);
        EXPECT_EQ(l->m_Text.Get(), l->GetComponent<engine::Text>()) << "found on its own object";
        EXPECT_EQ(Shown(l), c.shown);
        EXPECT_TRUE(l->m_Translated);
        EXPECT_FALSE(l->m_TextMesh) << "the engine has no 3D text";
    }
    EXPECT_FALSE(engine::LogCapture::Contains("Language table"));
}

TEST_F(LocalizedTextTest, BoldWrapsTheTranslatedValue) {
    DeviceLanguage device("fr");
    LocalizedText* bold = MakeText("RateYes");
    // The flag belongs to the one component: the second label has the same key and must stay
    // plain.
    bold->m_UseBold = true;
    LocalizedText* plain = MakeText("RateYes");
    Frames(1);
    EXPECT_EQ(Shown(bold), "<b>Oui</b>");
    EXPECT_EQ(Shown(plain), "Oui");
}

TEST_F(LocalizedTextTest, TheSystemLanguageWinsOverAPassedOne) {
    DeviceLanguage device("it");
    LocalizedText* l = MakeText("RateNo");
    Frames(1);
    l->Translate("de");
    EXPECT_EQ(Shown(l), "No");
    // "No" is the same word in Italian and English, so the text alone rules out only German; the
    // manager's language settles it.
    EXPECT_EQ(LanguageManager::Instance().CurrentLanguage(), "it");
    // A passed language that is no language code never becomes a file name.
    l->Translate("../../secret");
    EXPECT_EQ(Shown(l), "No");
    EXPECT_EQ(engine::LogCapture::Count("is not a language code"), 1);
}

TEST_F(LocalizedTextTest, AReplaceNumberTextIsNeverChanged) {
    DeviceLanguage device("de");
    auto* l = MakeText<LocalizedTextReplaceNumber>("RateQuestion", "Only 20 coins!");
    EXPECT_EQ(l->m_NumberToReplace, 20);
    EXPECT_EQ(l->m_NewNumber, 20);
    Frames(1);
    // Covers the other ways in besides the start: a call without and one with a language. The half
    // second leaves room for anything delayed.
    l->Translate();
    l->Translate("ru");
    R().StepSeconds(0.5f);
    EXPECT_EQ(Shown(l), "Only 20 coins!");
    EXPECT_FALSE(l->m_Translated);
}

TEST_F(LocalizedTextTest, AMissingKeyShowsTheKeyWithOneWarning) {
    DeviceLanguage device("en");
    LocalizedText* first = MakeText("NoSuchKey");
    LocalizedText* second = MakeText("NoSuchKey");
    Frames(1);
    // Makes a third look-up of the same missing key, after one from each label's start; the
    // warning must still be written only once.
    first->Translate();
    EXPECT_EQ(Shown(first), "NoSuchKey");
    EXPECT_EQ(Shown(second), "NoSuchKey");
    EXPECT_EQ(engine::LogCapture::Count("has no text for \"NoSuchKey\""), 1);
}

TEST_F(LocalizedTextTest, WithoutATextItOnlyMarksItselfTranslated) {
    SceneObject* o = W().CreateObject("Bare", m_Canvas);
    auto* l = o->AddComponent<LocalizedText>();
    l->m_TextKey = "RateYes";
    // No Text is on the object, so there is nowhere to write; the component must still finish and
    // not keep trying.
    R().StepSeconds(0.3f);
    EXPECT_TRUE(l->m_Translated);
    l->SetDirty(); // nothing to rebuild: does nothing
}

// A prompt translates its texts while its panel is still hidden: the words change at once, quietly.
TEST_F(LocalizedTextTest, AHiddenTextTranslatesWithoutAWarning) {
    DeviceLanguage device("de");
    LocalizedText* l = MakeText("RateYes", "placed");
    // Switched off before its first frame, so Translate() has to find the Text by itself, without
    // the start having run.
    l->Owner()->SetActive(false);
    // Drops what the set-up logged, so the check at the end sees only lines from here on.
    engine::LogCapture::Clear();
    l->Translate();
    EXPECT_NE(Shown(l), "placed");
    EXPECT_TRUE(l->m_Translated);
    l->Owner()->SetActive(true);
    R().StepSeconds(0.3f);
    EXPECT_FALSE(engine::LogCapture::Contains("could not start"));
}

// ---- broken or missing tables -------------------------------------------------------------------

class LanguageTableTest : public TempAssetsTest {
protected:
    void SetUp() override {
        TempAssetsTest::SetUp();
        // The English table is the fallback in these tests. Its texts equal their keys, so "Hello"
        // on the screen may come from the table or from the key; TableLanguage() and the log tell
        // which.
        WriteFile("lang/en.json", R"({"Hello": "Hello", "Bye": "Bye"})");
    }
};

TEST_F(LanguageTableTest, AMissingOrBrokenTableNamesTheFileAndFallsBackToEnglish) {
    // Three different ways to fail: this file breaks off in the middle, the next is valid JSON but
    // a list, and the French one is never written.
    WriteFile("lang/de.json", R"({"Hello": "Hallo", )");
    WriteFile("lang/ru.json", R"(["Privet"])");
    struct Case {
        const char* code;
        const char* logged;
    } cases[] = {{"de", "lang/de.json\" is not valid JSON"},
                 {"ru", "lang/ru.json\" is not a JSON object"},
                 {"fr", "\"lang/fr.json\" not found"}};
    LanguageManager& manager = LanguageManager::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Switching and looking up three times would write three lines if a failed load were not
        // remembered.
        for (int i = 0; i < 3; ++i) {
            manager.ChangeLanguage(c.code);
            EXPECT_EQ(manager.GetTextValue("Hello"), "Hello");
        }
        // The two differ on purpose: the chosen language stays as asked, while the texts come from
        // the English table.
        EXPECT_EQ(manager.CurrentLanguage(), c.code);
        EXPECT_EQ(manager.TableLanguage(), "en");
        EXPECT_EQ(engine::LogCapture::Count(c.logged), 1) << "reported once, not on every look-up";
    }
}

TEST_F(LanguageTableTest, AnEntryThatIsNoTextIsLeftOutAndTheRestServes) {
    WriteFile("lang/es.json", R"({"Hello": "Hola", "Bye": 7})");
    LanguageManager& manager = LanguageManager::Instance();
    manager.ChangeLanguage("es");
    EXPECT_EQ(manager.GetTextValue("Hello"), "Hola");
    EXPECT_EQ(manager.GetTextValue("Bye"), "Bye");
    EXPECT_EQ(engine::LogCapture::Count("the value of \"Bye\" is not a text"), 1);
    // One bad entry does not discard the table: "Hola" is still served and Spanish stays in use.
    EXPECT_EQ(manager.TableLanguage(), "es");
}

TEST_F(LanguageTableTest, ATableNoReaderCanHoldNamesThePlaceAndFallsBackToEnglish) {
    // The logged columns can be counted. In the Italian text the number starts at character 27. In
    // the Portuguese one, ten characters come before the first bracket and the object itself is
    // level 1, so the 200th bracket, at column 210, opens level 201 and passes the limit of 200.
    // Changing either text moves its column.
    struct Case {
        const char* code;
        std::string text;
        const char* logged;
    } cases[] = {
        {"it", R"({"Hello": "Ciao", "Size": 1e400})",
         "lang/it.json\" is not valid JSON (line 1, column 27: number overflow"},
        {"pt", "{\"Hello\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         "lang/pt.json\" is not valid JSON (line 1, column 210: nested deeper than 200 levels)"},
    };
    LanguageManager& manager = LanguageManager::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        WriteFile(std::string("lang/") + c.code + ".json", c.text);
        manager.ChangeLanguage(c.code);
        EXPECT_EQ(manager.GetTextValue("Hello"), "Hello");
        EXPECT_EQ(manager.TableLanguage(), "en");
        EXPECT_EQ(engine::LogCapture::Count(c.logged), 1);
    }
}

TEST_F(LanguageTableTest, WithoutAnyTableKeysShowAsThemselves) {
    // Takes away the fallback written in SetUp; no German table exists either, so only the key is
    // left to show.
    std::filesystem::remove(std::filesystem::path(m_Dir) / "lang/en.json");
    LanguageManager& manager = LanguageManager::Instance();
    manager.ChangeLanguage("de");
    EXPECT_EQ(manager.GetTextValue("Hello"), "Hello");
    EXPECT_TRUE(engine::LogCapture::Contains("\"lang/en.json\" not found"));
}

// ---- pictures with words ------------------------------------------------------------------------

class LocalizedSpriteTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        SceneObject* canvas = W().CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        SceneObject* o = W().CreateObject("Sign", canvas);
        m_Image = o->AddComponent<engine::UIImage>();
        m_Placed = Picture("placed");
        m_Image->SetSprite(m_Placed);
        m_Sprite = o->AddComponent<LocalizedSprite>();
        // Each picture is named after its language, so the name shown reveals which field was
        // used.
        for (auto [field, name] : {std::pair{&m_Sprite->sprite_en, "en"},
                                   {&m_Sprite->sprite_fr, "fr"},
                                   {&m_Sprite->sprite_it, "it"},
                                   {&m_Sprite->sprite_de, "de"},
                                   {&m_Sprite->sprite_ru, "ru"},
                                   {&m_Sprite->sprite_pt, "pt"}})
            field->SetAsset(Picture(name));
        // sprite_es is left unassigned on purpose.
    }
    // Has no texture, as these tests compare only names.
    static std::shared_ptr<engine::Sprite> Picture(const std::string& name) {
        return engine::Sprite::Create("sign_" + name, std::shared_ptr<engine::Texture2D>());
    }
    // An image without a sprite gives an empty name, so a lost picture shows up as a plain
    // mismatch.
    std::string ShownName() { return m_Image->GetSprite() ? m_Image->GetSprite()->Name() : ""; }

    engine::UIImage* m_Image = nullptr;
    LocalizedSprite* m_Sprite = nullptr;
    std::shared_ptr<engine::Sprite> m_Placed;
};

TEST_F(LocalizedSpriteTest, HalfASecondAfterStartTheDeviceLanguagePicksThePicture) {
    struct Case {
        const char* device;
        const char* shown;
    } cases[] = {{"de", "sign_de"}, {"pt", "sign_pt"}, {"zh", "sign_en"}, {"ja", "sign_en"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        DeviceLanguage device(c.device);
        // Put back before each case, so that an Apply() that does nothing shows "sign_placed" and
        // not the previous case's picture.
        m_Image->SetSprite(m_Placed);
        m_Sprite->Apply();
        EXPECT_EQ(ShownName(), c.shown);
    }
    DeviceLanguage device("it");
    m_Image->SetSprite(m_Placed);
    // The first frame of this test, and so the component's start. With 0.4 s more that makes 25
    // frames, short of the 30 in half a second; the next 0.2 s brings it to 37.
    Frames(1);
    R().StepSeconds(0.4f);
    EXPECT_EQ(ShownName(), "sign_placed") << "not before half a second";
    R().StepSeconds(0.2f);
    EXPECT_EQ(ShownName(), "sign_it");
}

TEST_F(LocalizedSpriteTest, OnlyTheSevenCodesHaveAPictureAndAMissingOneKeepsTheScenes) {
    EXPECT_EQ(m_Sprite->GetSprite("fr")->Name(), "sign_fr");
    // GetSprite takes the code as given and does not fall back. A Chinese device still sees the
    // English picture, because Apply() works with the supported code.
    EXPECT_EQ(m_Sprite->GetSprite("zh"), nullptr);
    EXPECT_EQ(m_Sprite->GetSprite(""), nullptr);
    EXPECT_EQ(m_Sprite->GetSprite("es"), nullptr);
    DeviceLanguage device("es");
    // Applied twice: the placed picture stays both times, and the missing one is reported once.
    m_Sprite->Apply();
    m_Sprite->Apply();
    EXPECT_EQ(ShownName(), "sign_placed");
    EXPECT_EQ(engine::LogCapture::Count("no picture for \"es\""), 1);
}

} // namespace
} // namespace kivo
