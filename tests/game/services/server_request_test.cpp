/*
 * Drives JSON and picture requests through the recording runner against a scripted loopback
 * server, and checks what they leave in the log, in the settings store and in their own fields. A
 * request is first tried from the store, where a readable answer completes it at once without the
 * runner; otherwise it is sent, and frames must be stepped until its state changes. A fresh JSON
 * answer is decoded, read into the document type and saved under a key made of type name and
 * version. Tests that seed the store must therefore use the same version in the key and in the
 * request.
 */
#include "game/services/server_request.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/image_io.h"
#include "engine/settings/settings_store.h"
#include "request_fixture.h"

using namespace kivo;
using namespace kivo::test;
using engine::LogCapture;
using engine::SettingsStore;

namespace {

// A key missing from the JSON keeps the member's initial value, so a toy without Legs has 4.
struct Toy {
    std::string Name;
    int Legs = 4;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(Toy, Name, Legs)
};

// The defaults are values no test answer sends, which lets a check tell a field that was read from
// one that was left alone. kTypeName becomes the middle part of the cache key, as in
// Json_ToyBox_3.
struct ToyBox {
    static constexpr const char* kTypeName = "ToyBox";
    std::string Owner = "nobody";
    int Count = -1;
    std::vector<Toy> Toys;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(ToyBox, Owner, Count, Toys)
};

/// The document of a server that answers with a bare array.
struct ToyShelf {
    static constexpr const char* kTypeName = "ToyShelf";
    std::vector<Toy> Array;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(ToyShelf, Array)
};

/// Reads the bare array through an object wrapper, but caches the bare answer, so that a later run
/// from the cache wraps it once again (never twice).
class ShelfRequest : public JsonRequest<ToyShelf> {
public:
    using JsonRequest::JsonRequest;
    // Runs for a fresh answer and for a cached one alike, and expects Data to hold the bare array
    // on entry. The body is copied out before Data is replaced, and that copy is what gets cached.
    // Saving the wrapped text instead would give an Array inside an Array on the next run.
    void Completed() override {
        const std::string body = AsciiText(*Data);
        const std::string wrapped = "{ \"Array\": " + body + "}";
        Data = AsciiBytes(wrapped);
        m_T = ReadJson<ToyShelf>(wrapped);
        m_Json = wrapped;
        SaveCache(body);
    }
    // This text follows REQUEST in the log, so the test can tell this class from a plain
    // JsonRequest.
    std::string ToString() const override { return "ShelfRequest"; }
};

const std::string kAppInfo = R"({"AppName":"Kivo House","OS":"Android"})";

std::string StoredOnDisk(const std::string& key) {
    SettingsStore fromDisk;
    fromDisk.Open(SettingsStore::Instance().Path());
    return fromDisk.GetString(key, "<none>");
}

} // namespace

TEST_F(RequestTest, AFreshJsonRequestPostsTheAppTextReadsFieldsByNameAndCachesTheAnswer) {
    // The document mixes the cases a reader meets: Bear lacks Legs, Colour has no member to go to,
    // and Count is null.
    const std::string doc =
        R"({"Owner":"Mia","Toys":[{"Name":"Bear"},{"Name":"Duck","Legs":2}],"Colour":"red","Count":null})";
    m_Server.Script("/box", {{200, doc}});
    auto req = std::make_shared<JsonRequest<ToyBox>>(m_Server.Url("/box"), kAppInfo, "3");
    // CountLines matches prefixes; the space after the host proves that neither port nor path is
    // logged.
    EXPECT_EQ(CountLines("CTOR http://127.0.0.1 3"), 1) << "scheme and host only";
    EXPECT_EQ(req->CacheKey(), "Json_ToyBox_3");

    m_Runner->Request(req);
    EXPECT_EQ(CountLines("REQUEST JsonRequest<ToyBox>"), 1);
    // Request() only starts the transfer. The state can change later, while Finish() steps frames.
    EXPECT_EQ(req->State, ServerRequestState::Initial);
    ASSERT_TRUE(Finish(*req));

    EXPECT_EQ(req->State, ServerRequestState::Completed);
    ASSERT_EQ(m_Runner->successes.size(), 1u);
    EXPECT_EQ(m_Runner->successes[0], req);
    const ToyBox* box = req->GetObject();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Owner, "Mia");
    EXPECT_EQ(box->Count, -1) << "null reads as absent: the default stays";
    ASSERT_EQ(box->Toys.size(), 2u);
    EXPECT_EQ(box->Toys[0].Name, "Bear");
    EXPECT_EQ(box->Toys[0].Legs, 4);
    EXPECT_EQ(box->Toys[1].Legs, 2);
    // The text is kept as it came, with the unknown Colour and the null still in it.
    EXPECT_EQ(req->GetJson(), doc);

    auto hits = m_Server.Hits("/box");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].method, "POST");
    ASSERT_EQ(hits[0].params.size(), 1u);
    EXPECT_EQ(hits[0].params.find("text")->second, kAppInfo);

    EXPECT_EQ(CountLines("SAVE CACHE Json_ToyBox_3"), 1);
    EXPECT_EQ(StoredOnDisk("Json_ToyBox_3"), doc) << "the store is written at once";
}

TEST_F(RequestTest, ACachedJsonRequestNeverTouchesTheNetworkAndComesBackAsStored) {
    struct Case {
        std::string cached;
        std::string owner; // as read back
    };
    const std::vector<Case> cases = {
        {R"({"Owner":"Leo","Count":2})", "Leo"},
        {R"({"Owner":"Zoë 日本","Count":2})", "Zoë 日本"}, // letters of any script stay
    };
    int version = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cached);
        // Cleared for each case, so the counts of log lines below start from zero.
        LogCapture::Clear();
        // The version goes up before it is used, giving the keys Json_ToyBox_1 and Json_ToyBox_2,
        // so the second case cannot find what the first one stored. The request below is built
        // with the same number.
        const std::string key = "Json_ToyBox_" + std::to_string(++version);
        SettingsStore::Instance().SetString(key, c.cached);
        // A different owner waits on the server, so an answer taken from the network could not
        // pass for the cached one.
        m_Server.Script("/box", {{200, R"({"Owner":"server"})"}});
        auto req =
            std::make_shared<JsonRequest<ToyBox>>(m_Server.Url("/box"), kAppInfo, std::to_string(version));

        m_Runner->Request(req);
        EXPECT_EQ(req->State, ServerRequestState::Completed) << "at once";
        EXPECT_EQ(CountLines("REQUEST"), 0);
        EXPECT_EQ(CountLines("USE CACHE " + c.cached), 1);
        ASSERT_NE(req->GetObject(), nullptr);
        EXPECT_EQ(req->GetObject()->Owner, c.owner);
        EXPECT_EQ(req->GetObject()->Count, 2);
        const std::string read = R"({"Owner":")" + c.owner + R"(","Count":2})";
        EXPECT_EQ(req->GetJson(), read);
        EXPECT_EQ(std::string(req->GetData()->begin(), req->GetData()->end()), read);
        EXPECT_EQ(CountLines("SAVE CACHE " + key), 1) << "stored again as read";
        EXPECT_EQ(StoredOnDisk(key), read);

        // A second of game time gives a late success call or a stray transfer the chance to show
        // itself.
        Idle(1);
        EXPECT_TRUE(m_Runner->successes.empty()) << "the runner is not involved";
        EXPECT_TRUE(m_Server.Hits("/box").empty());
    }
}

TEST_F(RequestTest, LogLinesCarryNoQueryAndNoWholeAnswer) {
    // The text has 23 bytes of opening, 200 toys of 16 bytes with their commas, and 17 bytes of
    // closing: 3240 in all. The log line is therefore the first 64 bytes followed by " ... (3240
    // bytes)".
    std::string big = R"({"Owner":"Mia","Toys":[)";
    for (int i = 0; i < 200; ++i)
        big += R"({"Name":"Bear"},)";
    big += R"({"Name":"Duck"}]})";
    SettingsStore::Instance().SetString("Json_ToyBox_7", big);
    // Nothing is sent to this host, because version 7 is already in the store; the picture request
    // further down is built but never run.
    auto req =
        std::make_shared<JsonRequest<ToyBox>>("https://api.example.com/MoreAppsV2?key=s3cr3t", kAppInfo, "7");
    m_Runner->Request(req);
    EXPECT_EQ(req->State, ServerRequestState::Completed);
    EXPECT_EQ(CountLines("CTOR https://api.example.com 7"), 1);
    const auto cacheLines = LinesStartingWith("USE CACHE ");
    ASSERT_EQ(cacheLines.size(), 1u);
    EXPECT_EQ(cacheLines[0],
              "USE CACHE " + big.substr(0, 64) + " ... (" + std::to_string(big.size()) + " bytes)");

    auto png = std::make_shared<PngRequest>("https://cdn.example.com/icon.png?sig=s3cr3t", "Icon");
    EXPECT_EQ(png->ToString(), "Png file https://cdn.example.com Icon");
    for (const engine::LogLine& line : engine::LogCapture::Lines())
        EXPECT_EQ(line.text.find("s3cr3t"), std::string::npos) << line.text;
}

TEST_F(RequestTest, AnswersReadAsUtf8AndBytesThatAreNotUtf8BecomeTheReplacementCharacter) {
    // The bytes c3 b6 form one letter and stay, while ff can begin no UTF-8 sequence and turns
    // into U+FFFD. They are written as escapes so that the file's own encoding has no say.
    m_Server.Script("/box", {{200, "{\"Owner\":\"K\xc3\xb6nig\xff\"}"}});
    auto req = std::make_shared<JsonRequest<ToyBox>>(m_Server.Url("/box"), kAppInfo, "1");
    m_Runner->Request(req);
    ASSERT_TRUE(Finish(*req));
    ASSERT_EQ(req->State, ServerRequestState::Completed);
    EXPECT_EQ(req->GetObject()->Owner, "K\u00f6nig\ufffd");
    EXPECT_EQ(req->GetJson(), "{\"Owner\":\"K\u00f6nig\ufffd\"}");
    EXPECT_EQ(StoredOnDisk("Json_ToyBox_1"), req->GetJson()) << "the store keeps only valid text";
}

TEST(Utf8Text, KeepsWellFormedTextAndReplacesEachBadByte) {
    struct Case {
        const char* name;
        std::string bytes, text;
    };
    // Replacement goes byte by byte, not once per broken sequence: e6 97 without its third byte
    // gives two marks, and the four bytes that would encode U+110000 give four. The literals
    // around \x80 are split because b is a hex digit and would otherwise be read as part of the
    // escape.
    const Case cases[] = {
        {"plain", "Leo", "Leo"},
        {"two, three and four bytes", "\xc3\xb6\xe6\x97\xa5\xf0\x9f\x8e\x81", "\u00f6\u65e5\U0001F381"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "a\ufffd"
         "b"},
        {"a sequence cut short", "a\xe6\x97", "a\ufffd\ufffd"},
        {"an overlong slash", "\xc0\xaf", "\ufffd\ufffd"},
        {"a surrogate", "\xed\xa0\x80", "\ufffd\ufffd\ufffd"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\ufffd\ufffd\ufffd\ufffd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8Text(std::span(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size())),
                  c.text)
            << c.name;
}

TEST_F(RequestTest, AStoredAnswerThatNoLongerReadsIsDroppedAndFetchedAgain) {
    // The JSON stops right after the colon, so the lookup finds an entry that cannot be parsed.
    SettingsStore::Instance().SetString("Json_ToyBox_2", R"({"Owner":)");
    m_Server.Script("/box", {{200, R"({"Owner":"Mia"})"}});
    auto req = std::make_shared<JsonRequest<ToyBox>>(m_Server.Url("/box"), kAppInfo, "2");
    m_Runner->Request(req);
    // Still Initial, since the request fell through to the network; a usable entry would have
    // completed it here. The failed read leaves no half-filled object behind either.
    EXPECT_EQ(req->State, ServerRequestState::Initial);
    EXPECT_EQ(req->GetObject(), nullptr);
    EXPECT_TRUE(LogCapture::Contains("the stored answer Json_ToyBox_2 does not read"));
    EXPECT_EQ(CountLines("REQUEST JsonRequest<ToyBox>"), 1);
    ASSERT_TRUE(Finish(*req));
    EXPECT_EQ(req->GetObject()->Owner, "Mia");
    EXPECT_EQ(StoredOnDisk("Json_ToyBox_2"), R"({"Owner":"Mia"})");
    // Unlike a cache hit, the second fetch ends through the runner and is counted there.
    EXPECT_EQ(m_Runner->successes.size(), 1u);
}

TEST_F(RequestTest, AResetForgetsTheAnswerAndTheDocument) {
    SettingsStore::Instance().SetString("Json_ToyBox_4", R"({"Owner":"Leo"})");
    JsonRequest<ToyBox> req("http://127.0.0.1:9/", kAppInfo, "4");
    // Run() may be called without the runner here because the store has the answer and nothing
    // needs sending. It returns false, yet the document is already read.
    EXPECT_FALSE(req.Run());
    ASSERT_NE(req.GetObject(), nullptr);
    req.Reset();
    EXPECT_EQ(req.State, ServerRequestState::Initial);
    EXPECT_FALSE(req.GetData().has_value());
    EXPECT_EQ(req.GetObject(), nullptr);
    EXPECT_EQ(req.GetJson(), "");
}

TEST_F(RequestTest, AnOverriddenCompletedCanRewrapABareArrayAndCacheTheBareAnswer) {
    const std::string bare = R"([{"Name":"Kite"},{"Name":"Ball","Legs":0}])";
    const std::string wrapped = "{ \"Array\": " + bare + "}";
    m_Server.Script("/shelf", {{200, bare}});
    auto fresh = std::make_shared<ShelfRequest>(m_Server.Url("/shelf"), kAppInfo, "1");
    m_Runner->Request(fresh);
    EXPECT_EQ(CountLines("REQUEST ShelfRequest"), 1);
    ASSERT_TRUE(Finish(*fresh));
    ASSERT_EQ(fresh->State, ServerRequestState::Completed);
    ASSERT_EQ(fresh->GetObject()->Array.size(), 2u);
    // A zero in the JSON wins over the default of 4; only a missing key falls back to it.
    EXPECT_EQ(fresh->GetObject()->Array[1].Legs, 0);
    EXPECT_EQ(fresh->GetJson(), wrapped);
    EXPECT_EQ(AsciiText(*fresh->GetData()), wrapped);
    EXPECT_EQ(StoredOnDisk("Json_ToyShelf_1"), bare);

    auto cached = std::make_shared<ShelfRequest>(m_Server.Url("/shelf"), kAppInfo, "1");
    m_Runner->Request(cached);
    EXPECT_EQ(cached->State, ServerRequestState::Completed);
    EXPECT_EQ(cached->GetJson(), wrapped) << "wrapped once, as the fresh answer was";
    EXPECT_EQ(cached->GetObject()->Array.size(), 2u);
    EXPECT_EQ(StoredOnDisk("Json_ToyShelf_1"), bare);
    // Both requests share the key Json_ToyShelf_1, so the second was served from the store and the
    // server saw one hit.
    EXPECT_EQ(m_Server.Hits("/shelf").size(), 1u);
}

TEST_F(RequestTest, APngRequestRetriesABrokenPictureAndMakesATextureOfTheImagesSize) {
    // Width and height differ so that swapping them would show, and the odd-coloured corner would
    // give away a flipped picture.
    engine::Image image = engine::Image::Filled(5, 3, {10, 200, 30, 255});
    image.Set(0, 0, {250, 0, 0, 255}); // top-left
    const std::string file = (std::filesystem::path(R().DataFolderPath()) / "cat.png").string();
    ASSERT_TRUE(engine::SaveImagePng(image, file));
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // Both answers have status 200, so it is the failed decoding, not an HTTP error, that leads to
    // the retry. The server gives the second answer to the second hit.
    m_Server.Script("/cat.png", {{200, "GIF89a not what we asked for"}, {200, png}});
    auto req = std::make_shared<PngRequest>(m_Server.Url("/cat.png"), "Cat");
    const std::string text = "Png file http://127.0.0.1 Cat"; // scheme and host only
    EXPECT_EQ(req->ToString(), text);
    m_Runner->Request(req);
    // Waits for a recorded success and not with Finish(), which returns as soon as the state
    // leaves Initial, whatever it has become.
    ASSERT_TRUE(StepUntil([&] { return !m_Runner->successes.empty(); }));

    EXPECT_EQ(CountLines("REQUEST " + text), 2);
    EXPECT_EQ(CountLines("          Error : " + text + " cannot decode image 'Cat': not a PNG or JPEG"), 1);
    EXPECT_EQ(CountLines("     Retry : " + text), 1);
    EXPECT_EQ(req->State, ServerRequestState::Completed);
    EXPECT_EQ(req->GetName(), "Cat");
    const auto& tex = req->GetTexture();
    ASSERT_NE(tex, nullptr);
    EXPECT_FALSE(tex->IsPlaceholder());
    EXPECT_EQ(tex->Width(), 5);
    EXPECT_EQ(tex->Height(), 3);
    EXPECT_EQ(tex->GetImage().At(0, 0).r, 250);
    EXPECT_EQ(tex->GetImage().At(4, 2).g, 200);
    EXPECT_EQ(tex->Filter(), engine::TextureFilter::Linear);
    EXPECT_EQ(std::string(req->GetData()->begin(), req->GetData()->end()), png) << "the raw body, for saving";
    EXPECT_FALSE(req->Www.Valid()) << "the transfer is let go";

    req->Reset();
    EXPECT_EQ(req->GetTexture(), nullptr);
    EXPECT_FALSE(req->GetData().has_value());
}

TEST(ServerRequestDeathTest, SendingOutsideTheRunnerIsAProgrammingError) {
    // No answer is at hand, so Run() goes on to send, and without the runner that ends the
    // process. EXPECT_DEATH runs the call in a child process and looks for the text in its error
    // output.
    PngRequest req("http://127.0.0.1:9/cat.png", "Cat");
    EXPECT_DEATH(req.Run(), "outside UniversalServerNegotiator::Request");
}
