#include "core/SessionCall.h"

#include "core/Statement.h"

#include <optional>
#include <utility>

namespace quorvel::server {
namespace {

// The operator of account as the database holds it now; nothing when it may no
// longer sign on.
std::optional<Caller> readCaller(Connection& c, const std::string& account) {
    Statement op(c,
                 "SELECT OperatorId, OperatorName, trim(RoleId) FROM Operator WHERE OperatorId=?1 "
                 "AND EXISTS (SELECT 1 FROM qv_account WHERE id=?1)");
    op.bindText(1, account);
    if (!op.step()) return std::nullopt;
    return Caller{op.text(0), op.text(1), op.text(2)};
}

}  // namespace

SessionCall::SessionCall(SessionRegistry& registry, const std::string& token, CallLimit limit)
    : registry_(registry), limit_(std::move(limit)) {
    {
        std::lock_guard lock(registry_.mutex_);
        auto it = registry_.sessions_.find(token);
        if (it != registry_.sessions_.end()) {
            session_ = it->second.session;
            it->second.lastSeen = it->second.lastCall = SessionRegistry::Clock::now();
            ++it->second.calls;
        }
    }
    if (!session_) throw CallError(mw::NO_SESSION, "no live session: connect first");
    limit_.endsWith(session_->ending);
    lock_ = std::unique_lock(session_->callMutex);
    if (session_->ended) {
        lock_.unlock();
        throw CallError(mw::NO_SESSION, "the session has ended");
    }
    readCallerIfChanged();
}

void SessionCall::readCallerIfChanged() {
    // Read even in a transaction rolled back under the desk: ending it is still the desk's.
    Connection& c = currentConnection();
    // Other servers' commits are heard on the connections of this one.
    if (c.heardOperatorsChanged()) registry_.operatorsChanged();
    const uint64_t version = registry_.operatorsVersion_;
    if (session_->callerRead == version) return;
    c.actFor(nullptr);
    if (auto caller = readCaller(c, session_->caller.account)) {
        session_->caller = std::move(*caller);
        session_->callerRead = version;
        c.actFor(&session_->caller);
        return;
    }
    {
        std::lock_guard lock(registry_.mutex_);
        registry_.sessions_.erase(session_->token);
    }
    session_->ended = true;
    giveBack(std::move(leased_));
    giveBack(std::move(session_->pinned));  // rolls back what is open
    throw CallError(mw::NO_SESSION, "the session has ended: its operator may no longer sign on");
}

SessionCall::~SessionCall() {
    // The session keeps its transaction's connection; the limit goes with the call.
    if (session_->pinned) {
        session_->pinned->setStopCheck({});
        session_->pinned->actFor(nullptr);
    }
    giveBack(std::move(leased_));
    if (lock_.owns_lock()) lock_.unlock();
    std::lock_guard lock(registry_.mutex_);
    auto it = registry_.sessions_.find(session_->token);
    if (it != registry_.sessions_.end()) {
        --it->second.calls;
        it->second.lastSeen = it->second.lastCall = SessionRegistry::Clock::now();
    }
}

void SessionCall::giveBack(std::unique_ptr<Connection> connection) {
    if (!connection) return;
    // Written and committed (or rolled back, which costs a re-read): a kept connection's
    // changes are noted when its transaction ends and it comes back here.
    if (connection->takeOperatorsChanged()) registry_.operatorsChanged();
    registry_.db_.release(std::move(connection));
}

Connection& SessionCall::connection() {
    if (!session_->lostTransaction.empty())
        throw CallError(mw::SQL_FAILED, session_->lostTransaction + "; end it before anything else");
    return currentConnection();
}

Connection& SessionCall::currentConnection() {
    Connection& c = session_->pinned ? *session_->pinned : *(leased_ ? leased_ : leased_ = registry_.db_.acquire());
    c.actFor(&session_->caller);
    c.setStopCheck([this] { return limit_.expired(); });
    return c;
}

void SessionCall::failed(std::exception_ptr error) {
    const bool stopped = !limit_.reason().empty();
    if (session_->pinned && (stopped || !session_->pinned->inTransaction())) {
        session_->lostTransaction =
            "the transaction was rolled back: " + (stopped ? limit_.reason() : std::string("its statement failed"));
        unpinConnection();
    }
    if (stopped) throw CallError(mw::SQL_FAILED, limit_.reason());
    std::rethrow_exception(error);
}

std::optional<std::string> SessionCall::takeLostTransaction() {
    if (session_->lostTransaction.empty()) return std::nullopt;
    return std::exchange(session_->lostTransaction, {});
}

void SessionCall::pinConnection() {
    if (!session_->pinned) session_->pinned = leased_ ? std::move(leased_) : registry_.db_.acquire();
}

void SessionCall::unpinConnection() { giveBack(std::move(session_->pinned)); }

}  // namespace quorvel::server
