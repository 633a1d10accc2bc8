#pragma once
// Remotely steered values: content versions, the seasonal switch and dates, the ad rotation, the request
// retry count. The values in use are the defaults, overridden by the last answer kept in the data folder
// ("RemoteConfig.json"), overridden by what the server answers at start. A value that does not read as its
// kind is dropped alone (one warning naming it); everything else of the answer still counts.
//
//   RemoteConfigSubscription m_Sub = InitRemoteConfigBase::m_OnDataFetched.Add([this](bool) { Init(); });
//   ... InitRemoteConfigBase::Values().GetInt(InitRemoteConfigBase::XMAS)
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/services/universal_server_negotiator.h"

namespace kivo {

enum class RemoteValueKind : uint8_t { Int, Bool, Text };

/// One value the server may steer: its name, kind and the default used until a value is known
/// (nullopt: no default entry, the reader falls back to its own).
struct RemoteValueRow {
    std::string_view name;
    RemoteValueKind kind;
    std::optional<std::variant<int32_t, bool, std::string_view>> fallback;
};

using RemoteValue = std::variant<int32_t, bool, std::string>;

/// A set of values by name.
class RemoteValues {
public:
    /// The defaults table.
    static RemoteValues Defaults();

    std::optional<int32_t> FindInt(std::string_view name) const;
    std::optional<bool> FindBool(std::string_view name) const;
    std::optional<std::string> FindText(std::string_view name) const;
    int32_t GetInt(std::string_view name, int32_t fallback = 0) const {
        return FindInt(name).value_or(fallback);
    }
    bool GetBool(std::string_view name, bool fallback = false) const {
        return FindBool(name).value_or(fallback);
    }
    std::string GetText(std::string_view name, std::string_view fallback = {}) const {
        return FindText(name).value_or(std::string(fallback));
    }

    /// Takes every known value of the JSON object `text` that reads as its kind; each one that does not
    /// is left out with a warning naming `source` and the value. False (nothing taken, the reason in
    /// `error`) when `text` is not a JSON object at all.
    bool Merge(std::string_view text, const std::string& source, std::string* error = nullptr);
    /// The values as one JSON object (what the data folder keeps).
    std::string ToJson() const;
    void Set(std::string_view name, RemoteValue value);
    size_t Size() const { return m_Values.size(); }

private:
    std::map<std::string, RemoteValue, std::less<>> m_Values;
};

class RemoteConfigNotification;

/// A handler's registration; it ends with this handle, so a destroyed component is never called.
class RemoteConfigSubscription {
public:
    RemoteConfigSubscription() = default;
    RemoteConfigSubscription(RemoteConfigSubscription&& o) noexcept : m_Id(o.m_Id) { o.m_Id = 0; }
    RemoteConfigSubscription& operator=(RemoteConfigSubscription&& o) noexcept;
    RemoteConfigSubscription(const RemoteConfigSubscription&) = delete;
    RemoteConfigSubscription& operator=(const RemoteConfigSubscription&) = delete;
    ~RemoteConfigSubscription() { Reset(); }
    /// Unregisters now.
    void Reset();
    bool Active() const { return m_Id != 0; }

private:
    friend class RemoteConfigNotification;
    explicit RemoteConfigSubscription(int id) : m_Id(id) {}
    int m_Id = 0;
};

/// The process-wide "values fetched" notification.
class RemoteConfigNotification {
public:
    using Handler = std::function<void(bool newRemoteConfigValues)>;
    /// Registers `handler` for as long as the returned handle lives.
    [[nodiscard]] RemoteConfigSubscription Add(Handler handler);
    /// Calls every handler registered now; one that unregisters others meanwhile is honoured.
    void Raise(bool newRemoteConfigValues);
    size_t Count() const { return m_Handlers.size(); }

private:
    friend class RemoteConfigSubscription;
    void Remove(int id);
    std::vector<std::pair<int, Handler>> m_Handlers;
    int m_NextId = 0;
};

/// GETs the values document; an answer that is not a JSON object is an error (retried).
class RemoteConfigRequest : public ServerRequest {
public:
    explicit RemoteConfigRequest(std::string url) : m_Url(std::move(url)) {}
    bool Run() override;
    void Completed() override;
    std::string ToString() const override { return "RemoteConfig"; }
    const std::string& GetJson() const { return m_Json; }

private:
    std::string m_Url;
    std::string m_Json;
};

/// Owns the value names and defaults, the values in use and the fetch at start.
class InitRemoteConfigBase : public UniversalServerNegotiator {
public:
    static constexpr const char* PUSH_NOTIFICATION_VERSION = "PushNotificationVesion";
    static constexpr const char* SIDE_BANNER_VERSION = "SideBanerVersion";
    static constexpr const char* MORE_APPS_VERSION = "MoreAppsVersion";
    static constexpr const char* MORE_APPS_ICON_VERSION = "MoreAppsIconVersion";
    static constexpr const char* CROSS_PROMO_VERSION = "CrossPromoteVersion";
    /// 0 (the default) or positive: the seasonal event follows its calendar; negative: it is off.
    static constexpr const char* XMAS = "ActivateXmasEvent";
    /// First and last day of the seasonal event, "MM-DD".
    static constexpr const char* XMAS_FIRST_DAY = "XmasEventFirstDay";
    static constexpr const char* XMAS_LAST_DAY = "XmasEventLastDay";
    static constexpr const char* CROSS_PROMO_UNLOCK_TIME = "CrossPromoteUnlockTime";
    static constexpr const char* CAN_WATCH_ADS = "CanWatchAds";
    static constexpr const char* ADS_PRIORITY = "AdsPriority";
    static constexpr const char* REQUEST_RETRY_TIMES = "RequestRetryTimes";
    static constexpr int32_t DefaultVersionInt = 0;
    static constexpr const char* DefualtVersion = "0";
    /// Most retries a served "RequestRetryTimes" may ask for; more would keep a dead server busy.
    static constexpr int32_t kMaxRetryTimes = 10;
    /// The file in the data folder that keeps the last values the server sent.
    static constexpr const char* kStoreFile = "RemoteConfig.json";
    /// Largest values document taken (bytes): a few hundred bytes are expected.
    static constexpr size_t kMaxDocumentBytes = size_t(64) << 10;

    /// Every known value, in the order of the defaults table.
    static std::span<const RemoteValueRow> Table();
    static const RemoteValueRow* Find(std::string_view name);

    /// Values have come from the server in this process.
    static inline bool m_DataFetched = false;
    static inline RemoteConfigNotification m_OnDataFetched;
    /// The values in use.
    static const RemoteValues& Values();
    /// Retries for a service request: "RequestRetryTimes" when known, else the runner's default.
    static int32_t RequestRetryTimes();
    /// Back to the defaults, not fetched (a fresh process; tests).
    static void ResetValues();
    /// The values in use from now on (tests; values read by hand).
    static void UseValues(RemoteValues values);

    /// Path of the values document under the server base.
    std::string m_Path = "/RemoteConfig";
    /// Whole-transfer limit of one attempt, real seconds.
    float m_TimeoutSeconds = 10;

    void Fields(engine::FieldVisitor& v) override;

    /// Defaults, then the kept file, then (when a server is set and nothing was fetched yet) the fetch.
    void Init();

    void CompletionSuccessfull(ServerRequestPtr request) override;
    void CompletionFailed(ServerRequestPtr request) override;

protected:
    void Start() override;
};

class InitRemoteConfig : public InitRemoteConfigBase {};

} // namespace kivo
