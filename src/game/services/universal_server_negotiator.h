#pragma once
#include "engine/core/component.h"
#include "game/services/server_request.h"

namespace kivo {

/// Sends ServerRequests, waits for each answer in a routine of its own, and retries a failed request
/// after its RetryWait until its Tries are spent. Components that talk to a server derive from it and
/// override the completion hooks; owners may also just poll a request's State.
///
/// The runner owns the transfers it starts: destroying it (or deactivating its object) ends the
/// routines and the transfers with them, and their requests stay as they were.
class UniversalServerNegotiator : public engine::Component {
public:
    /// Resets and runs `request`. A request that finished by itself (Run returned false) is done; one
    /// that started a transfer is logged as "REQUEST " + its text form and received by a routine.
    void Request(ServerRequestPtr request);

    /// Another attempt after `RetryWait` seconds while `Tries` last, else CompletionFailed.
    virtual void Retry(ServerRequestPtr request);
    /// The request's State is Completed; its Completed() has run.
    virtual void CompletionSuccessfull(ServerRequestPtr request);
    /// The last attempt failed; the request stays in State Error.
    virtual void CompletionFailed(ServerRequestPtr request);

private:
    engine::Routine Receive(ServerRequestPtr request);
    engine::Routine RequestLater(ServerRequestPtr request, float seconds);
};

} // namespace kivo
