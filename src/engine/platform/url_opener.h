#pragma once
// The host's "open this link": the grown-ups page and the more-apps page send the player to a web
// page. Only http and https links ever leave the game; anything else (file:, javascript:, intent:,
// a store scheme) is refused, and the log names only the scheme and host, since a link may carry a
// token. Links are read by the one strict URL reader (engine/net/url.h), so the host logged is the one
// a browser visits.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The scheme of `url`, lower-cased ("https"), or empty when it has none that reads as a scheme.
std::string UrlScheme(std::string_view url);
/// True for an http:// or https:// link that ParseUrl reads (a host, a sane port, nothing a URL
/// cannot hold, such as spaces, control characters or a backslash).
bool IsWebUrl(std::string_view url);

/// Opens links for the game. Open() is the one door: it checks the link and only hands web links to
/// the implementation; derived classes decide what opening means (a browser, a record, a log line).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    /// Opens `url` when IsWebUrl(url). A refused link logs one warning that names its scheme and the
    /// fault (never the link itself).
    /// True when the host took the link. Main thread.
    bool Open(std::string_view url);

private:
    /// Called with web links only. True when the host took it.
    virtual bool OpenWebUrl(const std::string& url) = 0;
};

/// The desktop: the system browser through SDL_OpenURL. A failure is logged with SDL's reason.
class DesktopUrlOpener : public UrlOpener {
private:
    bool OpenWebUrl(const std::string& url) override;
};

/// Runs with nobody to show a page to: logs the scheme and host of each link, opens nothing.
class LogOnlyUrlOpener : public UrlOpener {
private:
    bool OpenWebUrl(const std::string& url) override;
};

/// For tests and headless runs: remembers every link that got through, in order, logs its scheme and
/// host (so a scenario's log shows it), and opens nothing.
class RecordingUrlOpener : public UrlOpener {
public:
    const std::vector<std::string>& Opened() const { return m_Opened; }
    void Clear() { m_Opened.clear(); }

private:
    bool OpenWebUrl(const std::string& url) override;
    std::vector<std::string> m_Opened;
};

/// The opener links go to: a LogOnlyUrlOpener until the host installs another, so nothing can start a
/// browser from a test by accident.
UrlOpener& CurrentUrlOpener();
/// Installs `opener` (not owned; it must outlive its use; null restores the log-only one) and returns
/// the one that was current before (never null), so a scope can put it back.
UrlOpener* SetUrlOpener(UrlOpener* opener);
/// CurrentUrlOpener().Open(url).
bool OpenUrl(std::string_view url);

} // namespace engine
