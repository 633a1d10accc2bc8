#pragma once
// The application the game runs inside (an Android activity of a regional publisher, or nothing on a
// desktop). The game calls it by method name and it answers by messages to named receivers. This
// build's host, LocalHostServices, logs each call and answers at once; an Android host implements the
// same interface. Everything here is main-thread only.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// The host the game calls.
class HostServices {
public:
    virtual ~HostServices() = default;
    /// Runs the host activity's method `method` (no arguments). True when the host has such a screen
    /// or service and ran it; false when it has none. May throw when the host's call fails: callers
    /// catch, so nothing of it reaches a click.
    virtual bool CallActivity(const std::string& method) = 0;
    /// The install referrer the store handed the host ("utm_source=a&utm_medium=b"), "" when none.
    virtual std::string InstallReferrer() = 0;
    /// Asks the player for `permission` ("WRITE_EXTERNAL_STORAGE"). The answer arrives, now or later,
    /// as the message "permissionRequestCallbackInternal" to `answerTo`, with "PERMISSION_GRANTED" or
    /// "PERMISSION_DENIED".
    virtual void RequestPermission(const std::string& permission, const std::string& answerTo) = 0;
    /// Leaves the program with `exitCode` once the current frame has ended.
    virtual void Quit(int exitCode) = 0;
};

/// This build's host: no publisher screens. Each call is logged ("host: KeFu"); the rewarded video
/// ("GameVideo") has nothing to show and reports itself finished at once ("GameVideoCallBack" to
/// "AndroidObj"), so nothing is withheld; every other screen is missing (false), and the game shows
/// its own pages. A desktop needs no permission to write its data folder: granted at once. Quit asks
/// the frame loop to end (RequestQuit).
class LocalHostServices : public HostServices {
public:
    /// Receiver and message of the video-finished answer.
    static constexpr const char* kVideoMethod = "GameVideo";
    static constexpr const char* kVideoReceiver = "AndroidObj";
    static constexpr const char* kVideoFinished = "GameVideoCallBack";

    bool CallActivity(const std::string& method) override;
    std::string InstallReferrer() override { return {}; }
    void RequestPermission(const std::string& permission, const std::string& answerTo) override;
    void Quit(int exitCode) override;
};

/// The host calls go to: a LocalHostServices until another is installed.
HostServices& CurrentHost();
/// Installs `host` (not owned; it must outlive its use; null restores the local one) and returns the
/// one that was current before (never null), so a scope can put it back.
HostServices* SetHostServices(HostServices* host);

// ---- messages from the host ----------------------------------------------------------------------

using HostMessageHandler = std::function<void(const std::string& method, const std::string& argument)>;

/// Listens for host messages addressed to `name` while it lives (the newest listener of a name gets
/// them). Not copyable or movable: the registration is tied to this object's address.
class HostReceiver {
public:
    /// Starts listening under `name`; `handler` runs on the main thread, inside SendHostMessage.
    HostReceiver(std::string name, HostMessageHandler handler);
    /// Stops listening; a message sent later goes to the next newest receiver of the name, if any.
    ~HostReceiver();
    HostReceiver(const HostReceiver&) = delete;
    HostReceiver& operator=(const HostReceiver&) = delete;

    /// The name it listens under.
    const std::string& Name() const { return m_Name; }

private:
    friend bool SendHostMessage(const std::string&, const std::string&, const std::string&);
    std::string m_Name;
    HostMessageHandler m_Handler;
};

/// Hands a message to the newest receiver listening under `target`. False, with a warning naming the
/// target and method, when nobody listens.
bool SendHostMessage(const std::string& target, const std::string& method, const std::string& argument = {});

// ---- leaving the program -------------------------------------------------------------------------

/// Asks the frame loop (the window's, or a headless run's) to end with `exitCode` after this frame.
/// The first request wins.
void RequestQuit(int exitCode);
/// The exit code asked for, or nothing while the program goes on.
std::optional<int> QuitRequested();
/// Forgets a request (a new headless run starts without one).
void ClearQuitRequest();

} // namespace engine
