#include "core/SessionCall.h"

namespace quorvel::server {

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
}

SessionCall::~SessionCall() {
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
    if (session_->pinned) return *session_->pinned;
    if (!leased_) leased_ = registry_.db_.acquire();
    return *leased_;
}

void SessionCall::pinConnection() {
    if (!session_->pinned) session_->pinned = leased_ ? std::move(leased_) : registry_.db_.acquire();
}

void SessionCall::unpinConnection() { registry_.db_.release(std::move(session_->pinned)); }

}  // namespace quorvel::server
