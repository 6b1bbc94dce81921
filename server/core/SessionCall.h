#pragma once
// One call on behalf of a live session: holds the session's call lock and gives
// the connection the call runs on (the session's transaction, if one is open),
// which judges the client's statements by the session operator's current role.
#include "core/CallLimit.h"
#include "core/SessionRegistry.h"

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quorvel::server {

class SessionCall {
public:
    // Throws CallError(NO_SESSION) when token names no live session, or when the
    // session's operator no longer exists (the session is ended).
    SessionCall(SessionRegistry& registry, const std::string& token, CallLimit limit);
    ~SessionCall();
    SessionCall(const SessionCall&) = delete;
    SessionCall& operator=(const SessionCall&) = delete;

    Session& session() { return *session_; }
    // Throws while a stopped statement's transaction waits for the desk to end it.
    Connection& connection();

    // Rolls back what the failure left open and throws what the caller is told: a
    // statement stopped by the call's limit ends its session's transaction with it
    // (SQLite already rolled back one whose stopped statement wrote).
    [[noreturn]] void failed(std::exception_ptr error);
    // Why the transaction was rolled back under the desk, once: ending it clears this.
    std::optional<std::string> takeLostTransaction();

    // Keeps the call's connection with the session after the call (transaction begun).
    void pinConnection();
    // Gives the session's kept connection back to the pool (transaction ended).
    void unpinConnection();

private:
    // Re-reads the session's operator after operators changed.
    void readCallerIfChanged();
    // Gives a connection back to the pool, noting committed changes to the operators.
    void giveBack(std::unique_ptr<Connection> connection);
    // The connection the call runs on, whatever became of the session's transaction.
    Connection& currentConnection();

    SessionRegistry& registry_;
    std::shared_ptr<Session> session_;
    std::unique_lock<std::mutex> lock_;
    std::unique_ptr<Connection> leased_;
    CallLimit limit_;
};

}  // namespace quorvel::server
