#include "game/services/cached_content.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/user_files.h"
#include "engine/render/image_io.h"
#include "engine/settings/settings_store.h"
#include "game/services/remote_config.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

/// A new set's folder name: unique within the owner's folder, made of safe characters only.
std::string NewSetName() {
    static std::atomic<uint32_t> counter{0};
    static engine::RandomStream rng("content sets", engine::RandomStream::Unseeded::Entropy);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return "set-" + std::to_string(ms) + "-" + std::to_string(++counter) + "-" +
           std::to_string(rng.Engine()() % 100000);
}

/// The full path of a folder under the data folder ("" when the folder is not acceptable).
std::string FolderPath(std::string_view folder) {
    const std::string probe = engine::UserFilePath(folder, "x");
    return probe.empty() ? std::string() : fs::path(probe).parent_path().string();
}

// On the worker: the log is the main thread's, so a folder that will not go is left for the next start.
template <class F> auto OnWorker(F work) -> std::future<decltype(work())> {
    // A thread of its own, let go: a future of std::async would join it in get(), and the thread still
    // frees the job's buffers after handing over the result, which the main thread need not wait for.
    std::promise<decltype(work())> promise;
    auto future = promise.get_future();
    std::thread([promise = std::move(promise), work = std::move(work)]() mutable {
        try {
            promise.set_value(work());
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
        engine::ReleaseDecoderThreadState();
    }).detach();
    return future;
}

void RemoveTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

} // namespace

void AppInfo::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, AppName);
    KIVO_FIELD(v, OS);
}

void ContentPngRequest::Completed() {
    const engine::EncodedImageInfo info = engine::InspectEncodedImage(*Data);
    if (!info.problem.empty()) throw ServerRequestError("not a picture we take: " + info.problem);
    Www = {};
}

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    std::vector<uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    size_t padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding) return std::nullopt; // data after the padding
        const int v = value(c);
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
        }
    }
    if (bits >= 6 || padding > 2) return std::nullopt; // a lone character cannot carry a byte
    return out;
}

// ---- UniversalServerAdvertsBase ------------------------------------------------------------------------

void UniversalServerAdvertsBase::Fields(engine::FieldVisitor& v) {
    UniversalServerNegotiator::Fields(v);
    KIVO_FIELD(v, m_TimeoutSeconds);
}

void UniversalServerAdvertsBase::DownloadedSuccessfull() {}

std::string UniversalServerAdvertsBase::GetPersistentPath() const {
    return "Content/" + m_PrefsKey;
}

std::string UniversalServerAdvertsBase::ToString() const {
    return Owner() ? Owner()->Name() : std::string("content");
}

std::string UniversalServerAdvertsBase::CurrentFolder() const {
    const std::string folder = engine::SettingsStore::Instance().GetString(m_PrefsKey + kFolderSuffix);
    const std::string root = GetPersistentPath() + "/";
    // Only a set folder of this owner counts: the key could have been edited by hand.
    if (!folder.starts_with(root) || !engine::IsSafeFileName(std::string_view(folder).substr(root.size())))
        return {};
    return folder;
}

std::shared_ptr<engine::Texture2D> UniversalServerAdvertsBase::LoadPersistentImage(std::string_view name) {
    const std::string file = engine::SafeFileName(name);
    std::shared_ptr<engine::Texture2D> texture;
    if (auto it = m_Fresh.find(file); it != m_Fresh.end()) {
        // Each picture of a new set is asked for once: hand its pixels over rather than copy them.
        texture = engine::Texture2D::FromImage(file, std::move(it->second));
        m_Fresh.erase(it);
    } else {
        const std::string folder = CurrentFolder();
        if (folder.empty() || !engine::UserFileExists(folder, file)) return nullptr;
        std::string error;
        std::optional<engine::Image> image =
            engine::LoadImageFile(engine::UserFilePath(folder, file), &error);
        if (!image) {
            engine::LogWarning("Cant load image " + engine::UserFilePath(folder, file) + " (" + error + ")");
            return nullptr;
        }
        texture = engine::Texture2D::FromImage(file, std::move(*image));
    }
    if (texture) texture->SetFilter(engine::TextureFilter::Linear);
    return texture;
}

void UniversalServerAdvertsBase::Stop() {
    DropDocumentRequest();
    m_PngRequests.reset();
    m_NextPicture = 0;
    m_InlinePictures.clear();
}

void UniversalServerAdvertsBase::BeginDownload() {
    ++m_Generation; // a set still being written for an earlier download is thrown away
    Stop();
}

void UniversalServerAdvertsBase::AddPngRequest(const std::string& url, const std::string& name) {
    if (!m_PngRequests) m_PngRequests.emplace();
    auto png = std::make_shared<ContentPngRequest>(url, name);
    png->Tries = InitRemoteConfigBase::RequestRetryTimes();
    png->TimeoutSeconds = m_TimeoutSeconds;
    png->MaxResponseBytes = kMaxPictureBytes;
    m_PngRequests->push_back(png);
    SendWaitingPictures();
}

void UniversalServerAdvertsBase::SendWaitingPictures() {
    if (!m_PngRequests) return;
    size_t inFlight = 0;
    for (size_t i = 0; i < m_NextPicture && i < m_PngRequests->size(); ++i)
        inFlight += (*m_PngRequests)[i]->State == ServerRequestState::Initial;
    while (inFlight < kPicturesInFlight && m_NextPicture < m_PngRequests->size()) {
        Request((*m_PngRequests)[m_NextPicture++]);
        ++inFlight;
    }
}

void UniversalServerAdvertsBase::AddPictureBytes(const std::string& name, std::vector<uint8_t> bytes) {
    m_InlinePictures.emplace_back(name, std::move(bytes));
}

void UniversalServerAdvertsBase::Retire(std::shared_ptr<engine::Texture2D> texture) {
    if (!texture || texture.use_count() != 1 || texture->IsPlaceholder()) return;
    // The last holder: the texture itself goes here (a device copy belongs to this thread), its
    // pixels go to the worker. The texture's image is its own (mutable) member, so moving out of it is
    // sound; nothing can read the texture after this.
    m_Retired.push_back(std::move(const_cast<engine::Image&>(texture->GetImage())));
}

void UniversalServerAdvertsBase::FreeRetired() {
    if (m_Retired.empty()) return;
    std::thread([images = std::move(m_Retired)]() mutable { images.clear(); }).detach();
    m_Retired.clear();
}

bool UniversalServerAdvertsBase::Busy() const {
    return HasDocumentRequest() || m_Writing || m_LoadPending || m_SwitchSave != 0;
}

void UniversalServerAdvertsBase::Start() {
    LoadStored();
    StartCleanup();
}

void UniversalServerAdvertsBase::StartCleanup() {
    // Sets left by a download cut off half-way, or by a switch whose old folder was not removed yet.
    const std::string root = FolderPath(GetPersistentPath());
    const std::string current = CurrentFolder();
    const std::string keep = current.empty() ? std::string() : FolderPath(current);
    if (root.empty()) return;
    m_Writing = true;
    m_Job = OnWorker([root, keep] {
        std::error_code ec;
        std::vector<std::string> doomed;
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().string() != keep) doomed.push_back(it->path().string());
        for (const std::string& d : doomed)
            RemoveTree(d);
        Job job;
        job.cleanupOnly = true;
        return job;
    });
}

void UniversalServerAdvertsBase::RemoveLater(std::string dir) {
    // Never the data folder itself, nor the set in use.
    if (dir.empty() || dir == FolderPath("") || dir == FolderPath(CurrentFolder())) return;
    m_Writing = true;
    m_Job = OnWorker([dir = std::move(dir)] {
        RemoveTree(dir);
        Job job;
        job.cleanupOnly = true;
        return job;
    });
}

void UniversalServerAdvertsBase::OnDestroy() {
    FreeRetired();
    if (m_Job.valid()) m_Job.wait();
    UniversalServerNegotiator::OnDestroy();
}

void UniversalServerAdvertsBase::FixedUpdate() {
    FreeRetired(); // what the owner let go since the last step
    if (m_LoadPending) {
        // A step after the switch, so saving the store and making the textures share no frame.
        m_LoadPending = false;
        DownloadedSuccessfull();
        for (auto& [name, image] : m_Fresh) // pictures the owner did not take
            m_Retired.push_back(std::move(image));
        m_Fresh.clear();
        FreeRetired();
        return;
    }
    if (m_SwitchSave) {
        const std::optional<bool> saved = engine::SettingsStore::Instance().SaveOutcome(m_SwitchSave);
        if (!saved) return;
        m_SwitchSave = 0;
        if (*saved) {
            if (!m_ReplacedFolder.empty()) RemoveLater(FolderPath(m_ReplacedFolder));
        } else {
            // The file on disk still names the old set: keep its folder for the next start.
            engine::LogWarning(ToString() + ": the new content is in use for this run only");
        }
        m_ReplacedFolder.clear();
        return;
    }
    if (m_Writing) {
        if (m_Job.valid() && m_Job.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            m_Writing = false;
            Job job = m_Job.get();
            if (!job.cleanupOnly) FinishJob(std::move(job));
        }
        return;
    }
    if (!HasDocumentRequest()) return;
    try {
        const ServerRequestState state = DocumentState();
        if (state == ServerRequestState::Completed) {
            if (!m_PngRequests) {
                engine::Log("PNGS " + ToString());
                RequestPngsFromDocument();
                return;
            }
            SendWaitingPictures();
            bool anyError = false;
            bool all = true;
            for (const auto& png : *m_PngRequests) {
                anyError |= png->State == ServerRequestState::Error;
                all &= png->State == ServerRequestState::Completed;
            }
            if (anyError) {
                engine::Log("Textures download has errors " + ToString());
                Stop();
            } else if (all) {
                Commit();
            }
        } else if (state == ServerRequestState::Error) {
            engine::Log("Cant download json request so abort update " + ToString());
            Stop();
        }
    } catch (const std::exception& e) {
        engine::LogWarning(ToString() + ": " + e.what());
        Stop();
    }
}

void UniversalServerAdvertsBase::Commit() {
    engine::Log("FULL OK " + ToString());
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const auto& png : *m_PngRequests)
        files.emplace_back(png->GetName() + ".png",
                           png->Data ? std::move(*png->Data) : std::vector<uint8_t>());
    for (auto& inline_ : m_InlinePictures)
        files.emplace_back(inline_.first + ".png", std::move(inline_.second));
    std::string json = DocumentJson();
    Stop();

    size_t total = 0;
    for (const auto& f : files)
        total += f.second.size();
    if (files.size() > kMaxPictures || total > kMaxSetBytes) {
        engine::LogWarning(ToString() + ": the content names " + std::to_string(files.size()) +
                           " pictures of " + std::to_string(total) + " bytes, more than the " +
                           std::to_string(kMaxPictures) + " pictures and " + std::to_string(kMaxSetBytes) +
                           " bytes kept; keeping what is stored");
        return;
    }
    const std::string folder = GetPersistentPath() + "/" + NewSetName();
    const std::string dir = FolderPath(folder);
    if (dir.empty()) {
        engine::LogWarning(ToString() + ": no folder for the content; keeping what is stored");
        return;
    }
    struct Planned {
        std::string file, path;
        std::vector<uint8_t> bytes;
    };
    std::vector<Planned> plan;
    for (auto& [name, bytes] : files) {
        const std::string file = engine::SafeFileName(name);
        plan.push_back({file, engine::UserFilePath(folder, file), std::move(bytes)});
    }
    m_Writing = true;
    m_PendingJson = std::move(json);
    m_Job = OnWorker([plan = std::move(plan), folder, dir, gen = m_Generation]() mutable {
        Job job;
        job.generation = gen;
        job.folder = folder;
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) job.error = "cannot make the folder " + dir + ": " + ec.message();
        for (Planned& p : plan) {
            if (!job.error.empty()) break;
            std::string why;
            std::optional<engine::Image> image = engine::DecodeImage(p.bytes, p.file, &why);
            if (!image) {
                job.error = "Cant load image " + p.file + " (" + why + ")";
                break;
            }
            if (!engine::WriteFileAtomic(p.path, p.bytes, &why)) {
                job.error = "cannot write " + p.path + ": " + why;
                break;
            }
            job.images.emplace(p.file, std::move(*image));
        }
        if (!job.error.empty()) {
            job.images.clear();
            fs::remove_all(dir, ec);
        }
        return job;
    });
}

void UniversalServerAdvertsBase::FinishJob(Job job) {
    if (job.generation != m_Generation) {
        RemoveLater(FolderPath(job.folder)); // a newer download took its place
        return;
    }
    if (!job.error.empty()) {
        engine::Log(job.error);
        engine::LogWarning(ToString() + ": the new content was not stored; keeping what is stored");
        return;
    }
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    const std::string old = CurrentFolder();
    store.SetString(m_PrefsKey, m_PendingJson);
    store.SetString(m_PrefsKey + kFolderSuffix, job.folder);
    WriteWithDocument();
    m_PendingJson.clear();
    // The old folder goes once the file on disk names the new one (see FixedUpdate).
    m_SwitchSave = store.Save();
    m_ReplacedFolder = old != job.folder ? old : std::string();
    engine::Log("FINISHED " + ToString() + " " + m_PrefsKey);
    m_Fresh = std::move(job.images);
    m_LoadPending = true;
}

} // namespace kivo
