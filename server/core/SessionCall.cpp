#include "core/SessionCall.h"

#include <utility>

namespace quorvel::server {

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
}

SessionCall::~SessionCall() {
    // The session keeps its transaction's connection; the limit goes with the call.
    if (session_->pinned) session_->pinned->setStopCheck({});
    if (leased_) registry_.db_.release(std::move(leased_));
    if (lock_.owns_lock()) lock_.unlock();
    std::lock_guard lock(registry_.mutex_);
    auto it = registry_.sessions_.find(session_->token);
    if (it != registry_.sessions_.end()) {
        --it->second.calls;
        it->second.lastSeen = it->second.lastCall = SessionRegistry::Clock::now();
    }
}

Connection& SessionCall::connection() {
    if (!session_->lostTransaction.empty())
        throw CallError(mw::SQL_FAILED, session_->lostTransaction + "; end it before anything else");
    if (!session_->pinned && !leased_) leased_ = registry_.db_.acquire();
    Connection& c = session_->pinned ? *session_->pinned : *leased_;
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

void SessionCall::unpinConnection() { registry_.db_.release(std::move(session_->pinned)); }

}  // namespace quorvel::server
