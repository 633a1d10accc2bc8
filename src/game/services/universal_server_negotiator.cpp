/*
 * Drives a request through its attempts. Request runs it and, if a transfer started, hands it to
 * the Receive routine, which waits for the answer and ends in the success hook or in Retry. Retry
 * either gives up through CompletionFailed or lets RequestLater wait and call Request again.
 */
#include "game/services/universal_server_negotiator.h"

#include "engine/core/registry.h"

namespace kivo {

void UniversalServerNegotiator::Request(ServerRequestPtr request) {
    if (!request) return;
    request->Reset();
    // Sets m_Sender for the length of Run only; the destructor clears it even if Run throws.
    struct SenderScope {
        ServerRequest& r;
        SenderScope(ServerRequest& req, UniversalServerNegotiator* s) : r(req) { r.m_Sender = s; }
        ~SenderScope() { r.m_Sender = nullptr; }
    };
    bool started = false;
    {
        SenderScope scope(*request, this);
        started = request->Run();
    }
    if (!started) return;
    engine::Log("REQUEST " + request->ToString());
    StartRoutine(Receive(std::move(request)));
}

engine::Routine UniversalServerNegotiator::Receive(ServerRequestPtr request) {
    engine::HttpRequest www = request->Www;
    co_await www;
    try {
        const std::string& error = www.Error();
        // HandleError returning true lets the answer go on to SetData despite the error. A throw
        // from any step in this block counts as a failed attempt.
        if (!error.empty() && !request->HandleError()) throw ServerRequestError("Receive error : " + error);
        request->SetData(www.Body());
        request->Completed();
        request->State = ServerRequestState::Completed;
        CompletionSuccessfull(request);
    } catch (const std::exception& e) {
        engine::Log("          Error : " + request->ToString() + " " + e.what());
        request->State = ServerRequestState::Error;
    } catch (...) {
        engine::Log("          Error : " + request->ToString() + " unknown error");
        request->State = ServerRequestState::Error;
    }
    if (request->State == ServerRequestState::Error) Retry(std::move(request));
}

void UniversalServerNegotiator::Retry(ServerRequestPtr request) {
    // Tries counts the retries left, not the first attempt: a request starting with 2 is run up to
    // three times.
    if (request->Tries <= 0) {
        CompletionFailed(std::move(request));
        return;
    }
    engine::Log("     Retry : " + request->ToString());
    --request->Tries;
    request->Reset();
    // Read before the call below, because the move there may empty the pointer first.
    const float wait = float(request->RetryWait);
    StartRoutine(RequestLater(std::move(request), wait));
}

engine::Routine UniversalServerNegotiator::RequestLater(ServerRequestPtr request, float seconds) {
    co_await engine::WaitForSeconds(seconds);
    Request(std::move(request));
}

void UniversalServerNegotiator::CompletionSuccessfull(ServerRequestPtr) {}

void UniversalServerNegotiator::CompletionFailed(ServerRequestPtr) {}

KIVO_COMPONENT(UniversalServerNegotiator);

} // namespace kivo
