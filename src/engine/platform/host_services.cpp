/*
 * Routes calls from the game to its host and messages from the host back to named receivers.
 * Receivers add and remove themselves in a shared map as they are built and destroyed, and a
 * message goes to the last one in its name's list. The local host answers from inside the call
 * itself, so a receiver must be listening before the request is made. A quit is only noted here;
 * whoever runs the frames has to look at it.
 */
#include "engine/platform/host_services.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {

LocalHostServices& LocalHost() {
    static LocalHostServices host;
    return host;
}
HostServices*& Current() {
    static HostServices* current = nullptr;
    return current;
}
/// Listeners by name, newest last. Never destroyed: receivers that are statics themselves end after
/// it at exit, whatever the order.
std::map<std::string, std::vector<HostReceiver*>, std::less<>>& Receivers() {
    static auto* receivers = new std::map<std::string, std::vector<HostReceiver*>, std::less<>>();
    return *receivers;
}
std::optional<int>& Quit() {
    static std::optional<int> quit;
    return quit;
}

constexpr const char* kPermissionAnswer = "permissionRequestCallbackInternal";

} // namespace

bool LocalHostServices::CallActivity(const std::string& method) {
    Log("host: " + method);
    if (method == kVideoMethod) {
        // The handler runs before CallActivity returns. The result is true even when nobody was
        // listening.
        SendHostMessage(kVideoReceiver, kVideoFinished);
        return true;
    }
    return false;
}

void LocalHostServices::RequestPermission(const std::string& permission, const std::string& answerTo) {
    Log("host: permission " + permission + " (a desktop needs none)");
    SendHostMessage(answerTo, kPermissionAnswer, "PERMISSION_GRANTED");
}

void LocalHostServices::Quit(int exitCode) {
    Log("host: leaving with exit code " + std::to_string(exitCode));
    RequestQuit(exitCode);
}

HostServices& CurrentHost() {
    HostServices* h = Current();
    return h ? *h : LocalHost();
}

HostServices* SetHostServices(HostServices* host) {
    // With no host installed this is the local one's address, so handing the result back later
    // also works.
    HostServices* before = &CurrentHost();
    Current() = host;
    return before;
}

HostReceiver::HostReceiver(std::string name, HostMessageHandler handler)
    : m_Name(std::move(name)), m_Handler(std::move(handler)) {
    Receivers()[m_Name].push_back(this);
}

HostReceiver::~HostReceiver() {
    auto it = Receivers().find(m_Name);
    if (it == Receivers().end()) return;
    // Removal goes by address, so receivers of one name may end in any order.
    std::erase(it->second, this);
    if (it->second.empty()) Receivers().erase(it);
}

bool SendHostMessage(const std::string& target, const std::string& method, const std::string& argument) {
    auto it = Receivers().find(target);
    if (it == Receivers().end() || it->second.empty()) {
        LogWarning("host message " + method + " for \"" + target + "\": nobody listens under that name");
        return false;
    }
    // A copy: the handler may end its own receiver.
    const HostMessageHandler handler = it->second.back()->m_Handler;
    // Calling an empty std::function would throw; such a receiver still counts as having got the
    // message.
    if (handler) handler(method, argument);
    return true;
}

void RequestQuit(int exitCode) {
    // The test is for presence, not value, so a request with exit code 0 also blocks later ones.
    if (!Quit()) Quit() = exitCode;
}

std::optional<int> QuitRequested() {
    return Quit();
}

void ClearQuitRequest() {
    Quit().reset();
}

} // namespace engine
