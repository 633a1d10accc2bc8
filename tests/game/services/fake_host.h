#pragma once
// A host that records the activity calls it gets and answers as a test tells it; installed for the
// lifetime of the object.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/host_services.h"

namespace kivo::test {

class FakeHost : public engine::HostServices {
public:
    FakeHost() { m_Before = engine::SetHostServices(this); }
    ~FakeHost() override { engine::SetHostServices(m_Before == this ? nullptr : m_Before); }

    std::vector<std::string> calls;
    /// What CallActivity answers; `throws` makes every call fail as a broken host's would.
    bool hasScreens = true;
    bool throws = false;
    std::string referrer;
    /// The answer sent to a permission request.
    std::string permissionAnswer = "PERMISSION_DENIED";
    int quits = -1;

    bool CallActivity(const std::string& method) override {
        calls.push_back(method);
        if (throws) throw std::runtime_error("no activity");
        return hasScreens;
    }
    std::string InstallReferrer() override {
        if (throws) throw std::runtime_error("no referral class");
        return referrer;
    }
    void RequestPermission(const std::string&, const std::string& answerTo) override {
        if (throws) throw std::runtime_error("no permission class");
        engine::SendHostMessage(answerTo, "permissionRequestCallbackInternal", permissionAnswer);
    }
    void Quit(int exitCode) override {
        if (throws) throw std::runtime_error("no activity");
        quits = exitCode;
    }

private:
    engine::HostServices* m_Before = nullptr;
};

} // namespace kivo::test
