#pragma once
// The newsletter sender: a persistent queue of addresses to subscribe, each sent to the newsletter
// relay's list-members endpoint through the request runner, and sent again at every start until a
// request completes. The relay's address and the list ids are deployment settings; with none set the
// addresses stay queued and nothing is sent. The address travels in a JSON body built by the JSON
// library, never in the URL; the client holds no account secret (a key, if a deployment ever sets
// one, is a setting that is never logged).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/http.h"
#include "game/services/json_helper.h"
#include "game/services/universal_server_negotiator.h"

namespace kivo {

/// Which list the sender uses.
enum class GameOSType : int32_t { Android = 0, iOS = 1, iOSFree = 2 };

/// The messages of the subscribe field; each names a child "Text" + name of the subscribe button.
enum class SubscribeState : int32_t { NoInternet = 0, BadEmail = 1, Sending = 2, Subscribed = 3, Done = 4 };
inline constexpr const char* kSubscribeStateNames[] = {"NoInternet", "BadEmail", "Sending", "Subscribed",
                                                       "Done"};

struct MailChimpInfoEntity {
    std::string Email;
    bool Sending = false;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(MailChimpInfoEntity, Email, Sending)
};

/// The queue as stored under "MailChimpService".
struct MailChimpInfo {
    std::vector<MailChimpInfoEntity> Emails;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(MailChimpInfo, Emails)
};

/// The service's answer, also to a refusal (an address already on the list, say).
struct ChimpMailResult {
    std::string status;
    int32_t code = 0;
    std::string name;
    std::string error;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(ChimpMailResult, status, code, name, error)
};

struct RequiredParameter {
    std::string parameterKey;
    std::string parameterValue;
    std::string parameterStruct;
    bool operator==(const RequiredParameter&) const = default;
};
/// Kept by the sender; not sent.
using OptionalParameter = RequiredParameter;

/// One address to subscribe: a raw JSON POST.
class ChimpMailRequest : public ServerRequest {
public:
    static constexpr int32_t kTries = 3;
    static constexpr int32_t kRetryWait = 5; // seconds

    ChimpMailRequest(std::string url, std::vector<uint8_t> data, std::string email,
                     engine::HttpFields headers);

    std::string m_Url;
    std::vector<uint8_t> m_Data;
    std::string m_Email;
    engine::HttpFields m_Headers;

    /// A refusal of this address (a 4xx answer whose body reads as a ChimpMailResult) completes the
    /// request: sending it again would be refused again. Server faults (5xx) and anything unreadable
    /// are retried, so the address is not lost to a passing outage.
    bool HandleError() override;
    bool Run() override;
    /// Names no address and no header: the log is no place for either.
    std::string ToString() const override { return "ChimpMailRequest"; }
};

class MailchimpPluginBase : public UniversalServerNegotiator {
public:
    /// Settings key of the queue.
    static constexpr const char* kQueueKey = "MailChimpService";
    /// Settings keys of the deployment's list ids, per GameOSType; they replace m_ListIDs entries.
    static constexpr const char* kListIdKeys[3] = {"NewsletterListAndroid", "NewsletterListiOS",
                                                   "NewsletterListiOSFree"};
    /// Settings key of an account key, for a deployment that talks to the service without a relay.
    static constexpr const char* kApiKeyKey = "NewsletterApiKey";

    /// Called with true once the address's request completed, false once it failed after its retries.
    using Callback = std::function<void(bool completed)>;

    GameOSType m_OSType = GameOSType::Android;
    /// The list id per GameOSType, in that order (deployment settings override them).
    std::vector<std::string> m_ListIDs;
    /// The list-members path under the services' base address; {0} is the list id.
    std::string m_URL = "/3.0/lists/{0}/members";
    /// Entry 0: the account key (from the settings, never the scene); entry 1: the list id.
    std::vector<RequiredParameter> requiredParameters;
    std::vector<OptionalParameter> optionalParameters;
    bool debugMode = false;
    MailChimpInfo m_List;

    void Fields(engine::FieldVisitor& v) override;

    /// Not empty, holds "@", is valid UTF-8 and holds no control character; logs "Not Valid" otherwise.
    static bool IsEmail(std::string_view text);
    /// Queues `email` (once), saves the queue and sends what is unsent; `onFinished` hears how this
    /// address ends. Returns what the field should show now: Sending while a request for it is on its
    /// way, Subscribed when it waits in the queue (no endpoint, or left from an earlier start and not
    /// being sent right now), BadEmail when IsEmail refuses it.
    SubscribeState AddEmail(const std::string& email, Callback onFinished);
    /// Sends every queued address that is not on its way already (nothing without an endpoint).
    void SendNotSent();
    /// Writes the queue under kQueueKey and the store to disk.
    void Save();
    /// Reads the queue back; a stored queue that does not read is dropped with a warning.
    void LoadFropPrefs();
    /// Builds and sends the request for one address.
    void encodeData(const std::string& email);
    /// Each list becomes the union of its entries and the given ones (optional entries are equal when
    /// their parameterStruct and parameterKey are).
    void SetParameters(const std::vector<RequiredParameter>& required,
                       const std::vector<OptionalParameter>& optional = {});
    /// The relay's address and a list id are set: addresses can be sent.
    bool Available() const;
    /// The endpoint for the current list ("" when not available).
    std::string Endpoint() const;

    void CompletionSuccessfull(ServerRequestPtr request) override;
    void CompletionFailed(ServerRequestPtr request) override;

protected:
    void Start() override;

private:
    MailChimpInfoEntity* Find(const std::string& email);
    void Finish(const std::string& email, bool completed);
    Callback callback;
    std::string m_CallbackEmail;
    /// Addresses queued by this launch (the others were left by an earlier start).
    std::vector<std::string> m_AddedNow;
    bool m_Started = false;
};

class MailchimpPlugin : public MailchimpPluginBase {};

} // namespace kivo
