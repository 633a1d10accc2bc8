#pragma once
// Promotional content kept on the device: one JSON document per kind of content and the pictures it
// names. A download fetches the document, then every picture; only when all of them have arrived and
// read as pictures are they written into a fresh folder, and then the document, the folder and the
// version switch together in one save of the settings store. The set in use is never touched by a
// download that fails or is cut off; the folder it replaces is removed afterwards.
//
// Pictures are checked and written by a worker thread, the switch's save by the settings store's writer,
// and a replaced set's pixels are freed on a worker, so a download costs the frame next to nothing. The
// replaced folder goes only once the settings file on disk names the new one.
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/image_io.h"
#include "game/services/universal_server_negotiator.h"

namespace kivo {

/// Who asks: sent to the publisher's server as the form field "text" of every content request.
struct AppInfo {
    std::string AppName;
    std::string OS;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(AppInfo, AppName, OS)
    void Fields(engine::FieldVisitor& v);
};

/// A picture of a content set: fetched by GET and checked for its structure only (the worker decodes it).
class ContentPngRequest : public PngRequest {
public:
    using PngRequest::PngRequest;
    void Completed() override;
};

/// Decodes Base64 text (padding optional, whitespace skipped); nullopt when it is not Base64.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text);

/// The document-independent half of a content downloader.
class UniversalServerAdvertsBase : public UniversalServerNegotiator {
public:
    /// Largest document (bytes), picture (bytes), number of pictures and whole set (bytes) taken.
    static constexpr size_t kMaxDocumentBytes = size_t(1) << 20;
    static constexpr size_t kMaxPictureBytes = size_t(4) << 20;
    static constexpr size_t kMaxPictures = 64;
    static constexpr size_t kMaxSetBytes = size_t(48) << 20;
    /// Pictures fetched at the same time; the others wait their turn. Each transfer takes up to a slice
    /// of its body every frame, so twenty at once would cost a fast connection's frame several ms.
    static constexpr size_t kPicturesInFlight = 4;

    /// The settings key of the finished document; the set's folder is kept under it + kFolderSuffix.
    std::string m_PrefsKey;
    static constexpr const char* kFolderSuffix = "Folder";
    /// The picture requests of the download in progress; null until the document has arrived.
    std::optional<std::vector<std::shared_ptr<PngRequest>>> m_PngRequests;
    /// Whole-transfer limit of each attempt, real seconds.
    float m_TimeoutSeconds = 20;

    void Fields(engine::FieldVisitor& v) override;

    /// Called once a new set is stored and loaded. Base: nothing.
    virtual void DownloadedSuccessfull();
    /// The owner's folder under the data folder (the game's own words, '/'-separated); each set lives
    /// in a folder of its own inside it.
    virtual std::string GetPersistentPath() const;
    /// Text form in log lines.
    virtual std::string ToString() const;

    /// The folder of the set in use, or "" when none is stored.
    std::string CurrentFolder() const;
    /// A picture of the set in use by its name ("Main.png"), or null when it is missing or unreadable.
    std::shared_ptr<engine::Texture2D> LoadPersistentImage(std::string_view name);
    /// Forgets the download in progress; the set in use stays as it was.
    void Stop();
    /// Sends a picture request (m_PngRequests must have been created).
    void AddPngRequest(const std::string& url, const std::string& name);
    /// Adds a picture that came inside the document (a Base64 icon) to the set being made.
    void AddPictureBytes(const std::string& name, std::vector<uint8_t> bytes);
    /// A download is in progress (document, pictures or writing).
    bool Busy() const;
    /// Lets go of a texture of a replaced set. Its pixels, when nothing else holds the texture, are
    /// freed on a worker: handing a whole set's pictures back to the system costs several ms.
    void Retire(std::shared_ptr<engine::Texture2D> texture);

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // What the typed half answers.
    virtual bool HasDocumentRequest() const = 0;
    virtual ServerRequestState DocumentState() const = 0;
    virtual void RequestPngsFromDocument() = 0;
    virtual std::string DocumentJson() const = 0;
    virtual void DropDocumentRequest() = 0;
    /// Settings written in the same save as the new document (the owner's version key).
    virtual void WriteWithDocument() {}
    virtual void LoadStored() = 0;

    /// Call when a download starts: an older one still writing is no longer wanted.
    void BeginDownload();

private:
    struct Job {
        uint64_t generation = 0;
        std::string folder; // relative to the data folder
        std::string error;  // empty: every file written
        std::map<std::string, engine::Image> images;
        bool cleanupOnly = false;
    };
    void Commit();
    void FinishJob(Job job);
    void StartCleanup();
    /// Removes a folder on the worker.
    void RemoveLater(std::string dir);

    /// Sends waiting pictures while fewer than kPicturesInFlight are on their way.
    void SendWaitingPictures();

    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_InlinePictures;
    size_t m_NextPicture = 0; // the first picture of m_PngRequests not sent yet
    std::future<Job> m_Job;
    std::string m_PendingJson;
    bool m_Writing = false;
    bool m_LoadPending = false;   // a new set is stored; DownloadedSuccessfull comes at the next step
    uint64_t m_SwitchSave = 0;    // the settings save that switched to the new set, until it is on disk
    std::string m_ReplacedFolder; // the set it replaced, removed once the switch is on disk
    uint64_t m_Generation = 0;
    /// Pictures of the set just stored, decoded already: used instead of reading the files again.
    std::map<std::string, engine::Image> m_Fresh;
    /// Pixels to free on a worker at the next step.
    std::vector<engine::Image> m_Retired;
    void FreeRetired();
};

/// A downloader of documents of type T (see the top of this file).
template <JsonPayload T> class UniversalServerAdverts : public UniversalServerAdvertsBase {
public:
    std::shared_ptr<JsonRequest<T>> m_JsonRequest;

    /// Starts a download. Base: nothing.
    virtual void DownloadMainJson(const std::string& version) { (void)version; }
    /// Called once the document has arrived: the owner creates m_PngRequests and adds its pictures.
    /// Base: abandons the download.
    virtual void RequestPngs(const T& objects) {
        (void)objects;
        engine::Log("Json no requests for pngs" + ToString());
        m_JsonRequest = nullptr;
    }

protected:
    /// Sends `request` as the document of a new download.
    void SendDocument(std::shared_ptr<JsonRequest<T>> request) {
        BeginDownload();
        request->TimeoutSeconds = m_TimeoutSeconds;
        request->MaxResponseBytes = kMaxDocumentBytes;
        m_JsonRequest = request;
        Request(std::move(request));
    }

    bool HasDocumentRequest() const override { return m_JsonRequest != nullptr; }
    ServerRequestState DocumentState() const override { return m_JsonRequest->State; }
    void RequestPngsFromDocument() override {
        const T* doc = m_JsonRequest->GetObject();
        if (!doc) {
            engine::Log("Json null " + ToString());
            Stop();
            return;
        }
        RequestPngs(*doc);
    }
    std::string DocumentJson() const override { return m_JsonRequest->GetJson(); }
    void DropDocumentRequest() override { m_JsonRequest = nullptr; }
};

} // namespace kivo
