#include "core/SessionCall.h"

#include "core/Statement.h"

#include <optional>

namespace quorvel::server {
namespace {

// The operator of account as the database holds it now; nothing when it may no
// longer sign on.
std::optional<Caller> readCaller(Connection& c, const std::string& account) {
    Statement op(c.handle(),
                 "SELECT OperatorId, OperatorName, trim(RoleId) FROM Operator WHERE OperatorId=?1 "
                 "AND EXISTS (SELECT 1 FROM qv_account WHERE id=?1)");
    op.bindText(1, account);
    if (!op.step()) return std::nullopt;
    auto text = [&](int col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(op.handle(), col));
        return std::string(p ? p : "");
    };
    return Caller{text(0), text(1), text(2)};
}

}  // namespace

SessionCall::SessionCall(SessionRegistry& registry, const std::string& token) : registry_(registry) {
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
    lock_ = std::unique_lock(session_->callMutex);
    if (session_->ended) {
        lock_.unlock();
        throw CallError(mw::NO_SESSION, "the session has ended");
    }
    readCallerIfChanged();
}

void SessionCall::readCallerIfChanged() {
    const uint64_t version = registry_.operatorsVersion_;
    if (session_->callerRead == version) return;
    Connection& c = connection();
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
    giveBack(std::move(leased_));
    if (session_->pinned) session_->pinned->actFor(nullptr);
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
    connection->actFor(nullptr);
    // Written and committed (or rolled back, which costs a re-read): a kept connection's
    // changes are noted when its transaction ends and it comes back here.
    if (connection->takeOperatorsChanged()) registry_.operatorsChanged();
    registry_.db_.release(std::move(connection));
}

Connection& SessionCall::connection() {
    Connection& c = session_->pinned ? *session_->pinned : *(leased_ ? leased_ : leased_ = registry_.db_.acquire());
    c.actFor(&session_->caller);
    return c;
}

void SessionCall::pinConnection() {
    if (!session_->pinned) session_->pinned = leased_ ? std::move(leased_) : registry_.db_.acquire();
}

void SessionCall::unpinConnection() { giveBack(std::move(session_->pinned)); }

}  // namespace quorvel::server
