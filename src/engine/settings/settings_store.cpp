#include "engine/settings/settings_store.h"

#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/json_fields.h"

namespace engine {
namespace fs = std::filesystem;

struct SettingsStore::SaveLedger {
    pid_t pid = ::getpid();
    std::mutex mutex;
    uint64_t finished = 0; // the highest save whose write has ended
    uint64_t written = 0;  // the highest save the file holds
    std::vector<std::string> refusals;
};

namespace {

using Ledger = SettingsStore::SaveLedger;

struct SaveJob {
    std::string path;
    std::shared_ptr<Ledger> ledger;
    uint64_t number = 0;
    std::function<std::string(std::string& error)> render;
};

void WriteNow(SaveJob& job) {
    std::string error;
    const std::string text = job.render(error);
    const bool ok = !text.empty() && WriteFileAtomic(job.path, text, &error);
    std::lock_guard lock(job.ledger->mutex);
    job.ledger->finished = std::max(job.ledger->finished, job.number);
    if (ok)
        job.ledger->written = std::max(job.ledger->written, job.number);
    else
        job.ledger->refusals.push_back(std::move(error));
}

/// The one thread that writes settings files, for every store of the process, in order.
class SettingsWriter {
public:
    /// The process's writer, started on first use (again in a forked child, which has no threads
    /// but the one that forked).
    static SettingsWriter& Get() {
        if (!s_Writer || s_Writer->m_Pid != ::getpid()) {
            // A writer left behind by fork is let go as it is: its thread and lock are not in this process.
            s_Writer = new SettingsWriter();
            static const bool registered = std::atexit([] {
                                               if (s_Writer && s_Writer->m_Pid == ::getpid())
                                                   s_Writer->Stop();
                                           }) == 0;
            (void)registered;
        }
        return *s_Writer;
    }
    /// Waits for every write of this process, if it has a writer at all.
    static void DrainIfAny() {
        if (s_Writer && s_Writer->m_Pid == ::getpid()) s_Writer->Drain();
    }

    void Put(SaveJob job) {
        std::unique_lock lock(m_Mutex);
        if (m_Stopped) {
            // Past exit's drain: nobody is left to wait for, so write at once.
            lock.unlock();
            WriteNow(job);
            return;
        }
        // A save still waiting at the end of the queue, of the same store and file, gives way: the new
        // copy holds everything it held. (Only the last one, so saves of other stores keep their order.)
        if (!m_Queue.empty() && m_Queue.back().ledger == job.ledger && m_Queue.back().path == job.path)
            m_Queue.back() = std::move(job);
        else
            m_Queue.push_back(std::move(job));
        if (!m_Thread.joinable()) m_Thread = std::thread([this] { Run(); });
        m_Wake.notify_one();
    }

    void Drain() {
        std::unique_lock lock(m_Mutex);
        m_Idle.wait(lock, [&] { return m_Queue.empty() && !m_Busy; });
    }

private:
    SettingsWriter() = default;

    void Run() {
        std::unique_lock lock(m_Mutex);
        for (;;) {
            m_Wake.wait(lock, [&] { return m_Quit || !m_Queue.empty(); });
            if (m_Queue.empty()) return;
            SaveJob job = std::move(m_Queue.front());
            m_Queue.pop_front();
            m_Busy = true;
            lock.unlock();
            WriteNow(job);
            job = {}; // the copy of the values goes on this thread
            lock.lock();
            m_Busy = false;
            if (m_Queue.empty()) m_Idle.notify_all();
        }
    }

    void Stop() {
        {
            std::lock_guard lock(m_Mutex);
            m_Quit = true;
            m_Stopped = true;
        }
        m_Wake.notify_one();
        if (m_Thread.joinable()) m_Thread.join(); // it writes what is queued first
    }

    static inline SettingsWriter* s_Writer = nullptr;
    const pid_t m_Pid = ::getpid();
    std::mutex m_Mutex;
    std::condition_variable m_Wake, m_Idle;
    std::deque<SaveJob> m_Queue;
    bool m_Busy = false, m_Quit = false, m_Stopped = false;
    std::thread m_Thread;
};

} // namespace

SettingsStore& SettingsStore::Instance() {
    static SettingsStore store;
    static bool first = true;
    if (first) {
        // Read on first use, so a caller that opens another file first (a headless run, its own data
        // folder) does not read, and warn about, the default one as well.
        first = false;
        store.m_Path = (fs::path(DataFolder()) / "settings.json").string();
        store.m_Pending = true;
    }
    return store;
}

void SettingsStore::EnsureOpen() const {
    if (m_Pending) const_cast<SettingsStore*>(this)->Open(m_Path);
}

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. The file is JSON, which
// holds Unicode text only.
bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = (unsigned char)s[i];
        size_t n = 0;
        uint32_t cp = 0, min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        for (size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size()) return false;
            const auto cc = (unsigned char)s[i + k];
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// A key as it may appear in a warning: keys that are not text are shown by their bytes.
std::string Printable(std::string_view key) {
    if (ValidUtf8(key)) return std::string(key);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : key) {
        if (c >= 0x20 && c < 0x7F) {
            out += (char)c;
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

void SettingsStore::Open(std::string path) {
    // Saves still on their way (of this store or another) land before the file is read.
    SettingsWriter::DrainIfAny();
    ReportRefusals();
    m_Pending = false;
    m_Path = std::move(path);
    m_Values.clear();
    std::ifstream in(m_Path, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    std::string error;
    if (LoadText(ss.str(), "Settings file " + m_Path, &error)) return;
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::string aside = m_Path + ".corrupt-" + stamp;
    for (int n = 1; fs::exists(aside); ++n)
        aside = m_Path + ".corrupt-" + stamp + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(m_Path, aside, ec);
    LogWarning("Settings file " + m_Path + " could not be read (" + error + "); kept it as " + aside +
               " and started with empty settings");
}

bool SettingsStore::LoadText(std::string_view text, const std::string& source, std::string* error) {
    m_Pending = false;
    m_Values.clear();
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    nlohmann::json j;
    std::string why;
    // A number beyond double range (1e400) costs its entry only, not the file.
    if (!json_util::ReadJsonMarkingOverflow(text, j, why)) return fail(why);
    if (!j.is_object()) return fail("the top level is not an object");
    auto values = j.find("values");
    if (values == j.end() || !values->is_object()) return fail("there is no object \"values\"");
    for (auto& [key, v] : values->items()) {
        const std::string& k = key; // a lambda may not capture a structured binding (clang 14)
        auto drop = [&](const std::string& what) {
            LogWarning(source + ": the entry \"" + k + "\" is left out (" + what +
                       "); the other settings are kept");
        };
        const auto type = v.is_object() ? v.find("type") : v.end();
        if (!v.is_object() || type == v.end() || !type->is_string()) {
            drop("expected {\"type\": ..., \"value\": ...}, got " + json_util::Quote(v));
            continue;
        }
        const std::string& t = type->get_ref<const std::string&>();
        const auto value = v.find("value");
        if (value == v.end()) {
            drop("it has no \"value\"");
            continue;
        }
        Value val{};
        bool ok = false;
        if (t == "int") {
            val.kind = Value::Int;
            ok = json_util::ToInt(*value, val.i);
        } else if (t == "float") {
            val.kind = Value::Float;
            ok = json_util::ToFloat(*value, val.f);
        } else if (t == "string") {
            val.kind = Value::String;
            ok = value->is_string() && !json_util::OutOfRangeMark(*value);
            if (ok) val.s = value->get<std::string>();
        } else {
            drop("unknown type \"" + t + "\"");
            continue;
        }
        if (!ok) {
            const char* mark = json_util::OutOfRangeMark(*value);
            drop("expected " +
                 std::string(t == "int"     ? "an integer in the int range"
                             : t == "float" ? "a number within float range"
                                            : "a text") +
                 ", got " + (mark ? std::string(mark) : json_util::Quote(*value)));
            continue;
        }
        m_Values[k] = std::move(val);
    }
    return true;
}

void SettingsStore::Refuse(std::string_view key, const char* what) const {
    // The value itself is not logged: stored texts may be personal (the newsletter queue).
    LogWarning("Settings: " + std::string(what) + " for \"" + Printable(key) +
               "\" is refused; the old value is kept");
}

void SettingsStore::SetInt(std::string_view key, int v) {
    EnsureOpen();
    if (!ValidUtf8(key)) {
        Refuse(key, "a key that is not UTF-8 text");
        return;
    }
    Value val{};
    val.kind = Value::Int;
    val.i = v;
    m_Values.insert_or_assign(std::string(key), std::move(val));
}
void SettingsStore::SetFloat(std::string_view key, float v) {
    EnsureOpen();
    if (!ValidUtf8(key)) {
        Refuse(key, "a key that is not UTF-8 text");
        return;
    }
    if (!std::isfinite(v)) {
        Refuse(key, std::isnan(v) ? "NaN" : "an infinite value");
        return;
    }
    Value val{};
    val.kind = Value::Float;
    val.f = v;
    m_Values.insert_or_assign(std::string(key), std::move(val));
}
void SettingsStore::SetString(std::string_view key, std::string_view v) {
    EnsureOpen();
    if (!ValidUtf8(key)) {
        Refuse(key, "a key that is not UTF-8 text");
        return;
    }
    if (!ValidUtf8(v)) {
        Refuse(key, "a text that is not UTF-8");
        return;
    }
    Value val{};
    val.kind = Value::String;
    val.s = std::string(v);
    m_Values.insert_or_assign(std::string(key), std::move(val));
}

int SettingsStore::GetInt(std::string_view key, int fallback) const {
    EnsureOpen();
    auto it = m_Values.find(key);
    return it != m_Values.end() && it->second.kind == Value::Int ? it->second.i : fallback;
}
float SettingsStore::GetFloat(std::string_view key, float fallback) const {
    EnsureOpen();
    auto it = m_Values.find(key);
    return it != m_Values.end() && it->second.kind == Value::Float ? it->second.f : fallback;
}
std::string SettingsStore::GetString(std::string_view key, std::string_view fallback) const {
    EnsureOpen();
    auto it = m_Values.find(key);
    return it != m_Values.end() && it->second.kind == Value::String ? it->second.s : std::string(fallback);
}
bool SettingsStore::HasKey(std::string_view key) const {
    EnsureOpen();
    return m_Values.find(key) != m_Values.end();
}
void SettingsStore::DeleteKey(std::string_view key) {
    EnsureOpen();
    if (auto it = m_Values.find(key); it != m_Values.end()) m_Values.erase(it);
}
void SettingsStore::DeleteAll() {
    EnsureOpen();
    m_Values.clear();
}

std::string SettingsStore::Render(const Values& values, std::string& error) {
    nlohmann::json entries = nlohmann::json::object();
    for (auto& [k, v] : values) {
        switch (v.kind) {
        case Value::Int:
            entries[k] = {{"type", "int"}, {"value", v.i}};
            break;
        case Value::Float:
            entries[k] = {{"type", "float"}, {"value", v.f}};
            break;
        case Value::String:
            entries[k] = {{"type", "string"}, {"value", v.s}};
            break;
        }
    }
    try {
        return nlohmann::json{{"version", 1}, {"values", entries}}.dump(1);
    } catch (const nlohmann::json::exception& e) {
        // The setters let nothing through that cannot be written; should that ever fail, say so.
        error = e.what();
        return {};
    }
}

SettingsStore::SaveLedger& SettingsStore::Ledger() {
    if (!m_Ledger || m_Ledger->pid != ::getpid()) m_Ledger = std::make_shared<SaveLedger>();
    return *m_Ledger;
}

void SettingsStore::ReportRefusals() {
    if (!m_Ledger || m_Ledger->pid != ::getpid()) return;
    std::vector<std::string> refusals;
    {
        std::lock_guard lock(m_Ledger->mutex);
        refusals.swap(m_Ledger->refusals);
    }
    for (const std::string& why : refusals)
        LogWarning("Settings could not be saved (" + why + "); the previous file is kept");
}

uint64_t SettingsStore::Save() {
    EnsureOpen();
    ReportRefusals();
    if (m_Path.empty()) return 0;
    Ledger();
    const uint64_t number = ++m_Saves;
    SettingsWriter::Get().Put({m_Path, m_Ledger, number,
                               [values = m_Values](std::string& error) { return Render(values, error); }});
    return number;
}

std::optional<bool> SettingsStore::SaveOutcome(uint64_t number) {
    ReportRefusals();
    if (number == 0) return false;
    SaveLedger& ledger = Ledger();
    std::lock_guard lock(ledger.mutex);
    if (number > ledger.finished) return std::nullopt;
    return ledger.written >= number;
}

bool SettingsStore::Flush() {
    SettingsWriter::DrainIfAny();
    ReportRefusals();
    SaveLedger& ledger = Ledger();
    std::lock_guard lock(ledger.mutex);
    return ledger.written == ledger.finished;
}

} // namespace engine
