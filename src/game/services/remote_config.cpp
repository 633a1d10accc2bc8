/*
 * Holds the one process-wide set of remote values and fills it in layers: the defaults table, then
 * the kept file, then the server's answer. Init builds the first two layers aside, puts them in
 * use and sends a RemoteConfigRequest. That request checks that the body is a JSON object;
 * CompletionSuccessfull then merges it over the values in use, writes the result to the file and
 * raises m_OnDataFetched. Handlers run last, so what they read through Values() is already the
 * merged set.
 */
#include "game/services/remote_config.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/platform/deployment.h"
#include "engine/platform/user_files.h"
#include "engine/scene/json_fields.h"

namespace kivo {
namespace {

using C = InitRemoteConfigBase;

constexpr std::string_view kAdsPriorityDefault =
    "{\"m_Data\":[{\"m_Name\":\"IRONSOURCE\",\"m_Count\":2},{\"m_Name\":\"CROSSPROMO\",\"m_Count\":1}]}";

// The rows also filter incoming documents: Merge looks up these names and ignores other keys.
// Defaults stores a fallback under its own C++ type without looking at the kind, so the two must
// agree; an Int row with a text fallback would make FindInt find nothing.
const RemoteValueRow kTable[] = {
    {C::PUSH_NOTIFICATION_VERSION, RemoteValueKind::Int, int32_t(0)},
    {C::SIDE_BANNER_VERSION, RemoteValueKind::Int, int32_t(0)},
    {C::MORE_APPS_VERSION, RemoteValueKind::Int, int32_t(0)},
    {C::MORE_APPS_ICON_VERSION, RemoteValueKind::Int, int32_t(0)},
    {C::CROSS_PROMO_VERSION, RemoteValueKind::Int, int32_t(0)},
    {C::XMAS, RemoteValueKind::Int, int32_t(0)},
    {C::XMAS_FIRST_DAY, RemoteValueKind::Text, std::string_view("12-24")},
    {C::XMAS_LAST_DAY, RemoteValueKind::Text, std::string_view("01-31")},
    {C::CROSS_PROMO_UNLOCK_TIME, RemoteValueKind::Int, int32_t(20)},
    {C::CAN_WATCH_ADS, RemoteValueKind::Bool, false},
    {C::ADS_PRIORITY, RemoteValueKind::Text, kAdsPriorityDefault},
    {C::REQUEST_RETRY_TIMES, RemoteValueKind::Int, std::nullopt},
};

RemoteValues& Current() {
    static RemoteValues values = RemoteValues::Defaults();
    return values;
}

// Remote-config services send numbers and switches as JSON values or as their text; both read.
std::optional<int32_t> ReadInt(const nlohmann::json& j) {
    if (j.is_number_integer()) {
        // Non-negative numbers parse as unsigned and are checked as such: 18446744073709551615
        // read as int64_t would become -1 and pass the range test below, while here it is refused,
        // like 3000000000.
        if (j.is_number_unsigned()) {
            const auto u = j.get<uint64_t>();
            if (u > uint64_t(std::numeric_limits<int32_t>::max())) return std::nullopt;
            return int32_t(u);
        }
        const auto i = j.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return int32_t(i);
    }
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        int32_t v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // from_chars stops at the first character it cannot use, so the end must be reached too:
        // "12abc" stops after 12 and is refused, as are " 12", "+5" and "1.5". A number too big
        // for int32_t fails through ec.
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return v;
    }
    return std::nullopt;
}

std::optional<bool> ReadBool(const nlohmann::json& j) {
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer() && (j == 0 || j == 1)) return j == 1;
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == "true" || s == "1") return true;
        if (s == "false" || s == "0") return false;
    }
    return std::nullopt;
}

std::optional<std::string> ReadText(const nlohmann::json& j) {
    if (j.is_string()) return j.get<std::string>();
    // The ad rotation may come as the document itself rather than as its text.
    if (j.is_object() || j.is_array()) return j.dump();
    return std::nullopt;
}

const char* KindWord(RemoteValueKind k) {
    switch (k) {
    case RemoteValueKind::Int:
        return "a whole number";
    case RemoteValueKind::Bool:
        return "true or false";
    case RemoteValueKind::Text:
        return "a text";
    }
    return "?";
}

} // namespace

// ---- RemoteValues --------------------------------------------------------------------------------------

RemoteValues RemoteValues::Defaults() {
    RemoteValues v;
    for (const RemoteValueRow& s : kTable) {
        // A row without a fallback gets no entry, so the Find methods return nullopt for it and a
        // reader can tell "not known" from a real 0.
        if (!s.fallback) continue;
        std::visit(
            [&](const auto& d) {
                using D = std::decay_t<decltype(d)>;
                if constexpr (std::is_same_v<D, std::string_view>)
                    v.Set(s.name, std::string(d));
                else
                    v.Set(s.name, d);
            },
            *s.fallback);
    }
    return v;
}

std::optional<int32_t> RemoteValues::FindInt(std::string_view name) const {
    auto it = m_Values.find(name);
    if (it == m_Values.end()) return std::nullopt;
    // Kinds are not converted: a name held as a bool or a text gives nullopt here, just as an
    // unknown name does.
    if (auto* i = std::get_if<int32_t>(&it->second)) return *i;
    return std::nullopt;
}

std::optional<bool> RemoteValues::FindBool(std::string_view name) const {
    auto it = m_Values.find(name);
    if (it == m_Values.end()) return std::nullopt;
    if (auto* b = std::get_if<bool>(&it->second)) return *b;
    return std::nullopt;
}

std::optional<std::string> RemoteValues::FindText(std::string_view name) const {
    auto it = m_Values.find(name);
    if (it == m_Values.end()) return std::nullopt;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::nullopt;
}

void RemoteValues::Set(std::string_view name, RemoteValue value) {
    m_Values.insert_or_assign(std::string(name), std::move(value));
}

bool RemoteValues::Merge(std::string_view text, const std::string& source, std::string* error) {
    nlohmann::json j;
    std::string why;
    if (!engine::ReadJson(text, j, why)) {
        if (error) *error = why;
        return false;
    }
    if (!j.is_object()) {
        if (error) *error = "expected an object of values, got " + engine::json_util::Quote(j);
        return false;
    }
    for (const RemoteValueRow& row : kTable) {
        auto it = j.find(std::string(row.name));
        // JSON null counts as not sent: the value in use stays and no warning is logged.
        if (it == j.end() || it->is_null()) continue;
        bool taken = false;
        switch (row.kind) {
        case RemoteValueKind::Int:
            // The break leaves the switch with `taken` still false, so a retry count of 11 is
            // reported like a value of the wrong kind and the earlier one stays; 0 and 10 are
            // accepted.
            if (auto v = ReadInt(*it)) {
                // A retry count outside its range would either never retry or never stop.
                if (row.name == C::REQUEST_RETRY_TIMES && (*v < 0 || *v > C::kMaxRetryTimes)) break;
                Set(row.name, *v), taken = true;
            }
            break;
        case RemoteValueKind::Bool:
            if (auto v = ReadBool(*it)) Set(row.name, *v), taken = true;
            break;
        case RemoteValueKind::Text:
            if (auto v = ReadText(*it)) Set(row.name, std::move(*v)), taken = true;
            break;
        }
        if (!taken)
            engine::LogWarning(source + ": value \"" + std::string(row.name) + "\" should be " +
                               KindWord(row.kind) + ", got " + engine::json_util::Quote(*it) + "; keeping " +
                               (FindInt(row.name) || FindBool(row.name) || FindText(row.name)
                                    ? "the one in use"
                                    : "none"));
    }
    return true;
}

// Numbers, switches and texts keep their JSON types, so Merge can read this output back. An ad
// rotation that came as an object was made text by ReadText and is written as a string.
std::string RemoteValues::ToJson() const {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& entry : m_Values)
        std::visit([&](const auto& v) { j[entry.first] = v; }, entry.second);
    return j.dump();
}

// ---- notification ----------------------------------------------------------------------------------

RemoteConfigSubscription& RemoteConfigSubscription::operator=(RemoteConfigSubscription&& o) noexcept {
    // Without this check a self-move would unregister the handler. Reset comes first because
    // overwriting m_Id would leave the old handler registered with no handle to end it; clearing
    // o.m_Id keeps its destructor from removing the registration just taken over.
    if (this != &o) {
        Reset();
        m_Id = o.m_Id;
        o.m_Id = 0;
    }
    return *this;
}

void RemoteConfigSubscription::Reset() {
    // 0 can mean "no registration" because Add counts from 1. Clearing the id makes a second
    // Reset, or the destructor after it, do nothing.
    if (m_Id) InitRemoteConfigBase::m_OnDataFetched.Remove(m_Id);
    m_Id = 0;
}

RemoteConfigSubscription RemoteConfigNotification::Add(Handler handler) {
    const int id = ++m_NextId;
    m_Handlers.emplace_back(id, std::move(handler));
    return RemoteConfigSubscription(id);
}

void RemoteConfigNotification::Remove(int id) {
    std::erase_if(m_Handlers, [id](const auto& h) { return h.first == id; });
}

// Works from a copy of the ids because a handler may add or remove registrations, which would
// invalidate iterators into m_Handlers. With handlers 1, 2 and 3, if 1 removes 2, the lookup for 2
// fails and 3 still runs. A handler added meanwhile waits for the next Raise.
void RemoteConfigNotification::Raise(bool newRemoteConfigValues) {
    std::vector<int> ids;
    ids.reserve(m_Handlers.size());
    for (const auto& h : m_Handlers)
        ids.push_back(h.first);
    for (int id : ids) {
        auto it =
            std::find_if(m_Handlers.begin(), m_Handlers.end(), [id](const auto& h) { return h.first == id; });
        if (it == m_Handlers.end()) continue; // unregistered by an earlier handler
        Handler h = it->second;               // the handler may unregister itself
        h(newRemoteConfigValues);
    }
}

// ---- request ----------------------------------------------------------------------------------------

bool RemoteConfigRequest::Run() {
    Www = Send(engine::HttpRequestDef::Get(m_Url));
    return true;
}

// The parse here is just a check: `j` is dropped and Merge parses the kept text again. m_Json is
// set last, so a body that throws does not reach GetJson.
void RemoteConfigRequest::Completed() {
    std::string text(Data->begin(), Data->end());
    nlohmann::json j;
    std::string error;
    if (!engine::ReadJson(text, j, error)) throw ServerRequestError("not a values document: " + error);
    if (!j.is_object()) throw ServerRequestError("not a values document: expected an object");
    m_Json = std::move(text);
}

// ---- InitRemoteConfigBase ----------------------------------------------------------------------------

std::span<const RemoteValueRow> InitRemoteConfigBase::Table() {
    return kTable;
}

const RemoteValueRow* InitRemoteConfigBase::Find(std::string_view name) {
    for (const RemoteValueRow& s : kTable)
        if (s.name == name) return &s;
    return nullptr;
}

const RemoteValues& InitRemoteConfigBase::Values() {
    return Current();
}

int32_t InitRemoteConfigBase::RequestRetryTimes() {
    return Current().FindInt(REQUEST_RETRY_TIMES).value_or(ServerRequestConstant::DefaultTries);
}

// Clearing m_DataFetched lets the next Init load and fetch again. The kept file is not deleted, so
// that Init merges it back in, and no handler is told.
void InitRemoteConfigBase::ResetValues() {
    Current() = RemoteValues::Defaults();
    m_DataFetched = false;
}

void InitRemoteConfigBase::UseValues(RemoteValues values) {
    Current() = std::move(values);
}

void InitRemoteConfigBase::Fields(engine::FieldVisitor& v) {
    UniversalServerNegotiator::Fields(v);
    KIVO_FIELD(v, m_Path);
    KIVO_FIELD(v, m_TimeoutSeconds);
}

void InitRemoteConfigBase::Start() {
    Init();
}

void InitRemoteConfigBase::Init() {
    if (m_DataFetched) return; // a scene reload keeps what this process already fetched
    RemoteValues values = RemoteValues::Defaults();
    std::string error;
    if (engine::UserFileExists("", kStoreFile)) {
        auto bytes = engine::ReadUserFile("", kStoreFile, &error);
        const std::string file = engine::UserFilePath("", kStoreFile);
        if (!bytes)
            engine::LogWarning("cannot read the kept remote values " + file + " (" + error +
                               "); using the defaults");
        else if (!values.Merge(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                               file, &error))
            engine::LogWarning("the kept remote values " + file + " do not read (" + error +
                               "); using the defaults");
    }
    // Must come before the request is set up: RequestRetryTimes reads the values in use, so a kept
    // "RequestRetryTimes" of 5 gives this fetch 5 tries. Readers also have the kept values while
    // the fetch is under way.
    Current() = std::move(values);

    const std::string base = engine::ServerBase();
    if (base.empty()) return; // no server in this deployment: the values stay local
    auto request = std::make_shared<RemoteConfigRequest>(base + m_Path);
    request->Tries = RequestRetryTimes();
    request->TimeoutSeconds = m_TimeoutSeconds;
    request->MaxResponseBytes = kMaxDocumentBytes;
    Request(request);
}

void InitRemoteConfigBase::CompletionSuccessfull(ServerRequestPtr request) {
    auto* r = dynamic_cast<RemoteConfigRequest*>(request.get());
    if (!r) return;
    // Merging over a copy of the values in use keeps what the answer leaves out: a kept
    // "ActivateXmasEvent" of -1 survives an answer without that name and is written back to the
    // file. Merge's result is not needed, as Completed has already checked the document.
    RemoteValues values = Current();
    values.Merge(r->GetJson(), "the values answer from " + engine::UrlForLog(engine::ServerBase() + m_Path));
    Current() = std::move(values);
    std::string error;
    const std::string json = Current().ToJson();
    if (!engine::WriteUserFile("", kStoreFile,
                               std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()), &error))
        engine::LogWarning("cannot keep the remote values (" + error + "); they hold for this run only");
    // Set even when the file could not be written, and before the handlers run, so one that looks
    // at the flag sees true.
    m_DataFetched = true;
    engine::Log("REMOTE CONFIG fetched");
    m_OnDataFetched.Raise(true);
}

// m_DataFetched stays false, so the next Init, for instance after a scene reload, tries again. The
// handlers are not called.
void InitRemoteConfigBase::CompletionFailed(ServerRequestPtr) {
    engine::LogWarning("the remote values could not be fetched; keeping the defaults and the kept values");
}

KIVO_COMPONENT(InitRemoteConfigBase);
KIVO_COMPONENT(InitRemoteConfig);

} // namespace kivo
