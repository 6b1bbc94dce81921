#pragma once
// Live sessions: who signed on, their bound role, and the connection a session
// keeps while its transaction is open.
#include "core/Database.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace quorvel::server {

struct Session {
    std::string token;
    Caller caller;  // the operator as last read; its role decides what the session may do
    uint64_t callerRead = std::numeric_limits<uint64_t>::max();  // the operators' version it was read at
    std::string boundRole;                                       // what the client bound with BindRoleId

    std::mutex callMutex;                // a session's calls run one at a time, in order
    std::unique_ptr<Connection> pinned;  // open transaction, if any
    bool ended = false;                  // guarded by callMutex
    std::atomic<bool> ending{false};     // set before callMutex is taken: stops the running call
    // Why the open transaction was rolled back under the desk (a stopped statement); until the
    // desk ends it, the session's calls are refused rather than run outside it. Guarded by callMutex.
    std::string lostTransaction;

    bool isAdministrator() const { return caller.isAdministrator(); }
};

class SessionRegistry {
public:
    using Clock = std::chrono::steady_clock;

    SessionRegistry(Database& db, Clock::duration idleTimeout, Clock::duration transactionIdleTimeout)
        : db_(db), idleTimeout_(idleTimeout), transactionIdleTimeout_(transactionIdleTimeout) {}

    std::shared_ptr<Session> open(const std::string& account, const std::string& operatorRole);
    // The live session of token, marked as seen now; nullptr when there is none.
    std::shared_ptr<Session> find(const std::string& token);
    // Ends a session: its open transaction is rolled back.
    void end(const std::string& token);

    // A liveness stream keeps its session alive; when the stream goes, the session goes.
    void attachListener(const std::string& token);
    void detachListener(const std::string& token);
    // Ends sessions without a listener that have not been seen for the idle timeout,
    // and sessions whose open transaction has had no call for the transaction timeout.
    void sweep();
    // Stops the running statement of every session, without waiting for it.
    void stopAll();
    void endAll();

    size_t count();

    // Operators or their accounts changed (committed): every session re-reads its operator.
    void operatorsChanged() { ++operatorsVersion_; }

private:
    struct Entry {
        std::shared_ptr<Session> session;
        Clock::time_point lastSeen;  // a call or a beat of the liveness stream
        Clock::time_point lastCall;
        int listeners = 0;
        int calls = 0;
    };
    void finish(const std::shared_ptr<Session>& session);

    friend class SessionCall;
    Database& db_;
    Clock::duration idleTimeout_;
    Clock::duration transactionIdleTimeout_;
    std::mutex mutex_;
    std::map<std::string, Entry> sessions_;
    std::atomic<uint64_t> operatorsVersion_{0};
};

}  // namespace quorvel::server
