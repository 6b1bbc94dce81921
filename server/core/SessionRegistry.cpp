/*
 * Keeps the live sessions in a map by token and ends them on request, when their last listener
 * leaves, or when sweep finds them stale. mutex_ guards the map and its entries, while each
 * session's callMutex guards its pinned connection during calls. To end a session, its entry is
 * first removed under mutex_, then finish runs with mutex_ released. A running SessionCall may
 * need mutex_ before it lets go of callMutex, so holding the one while waiting for the other would
 * deadlock.
 */
#include "core/SessionRegistry.h"

#include <random>
#include <vector>

namespace quorvel::server {
namespace {

std::string newToken() {
    static thread_local std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i) token += hex[rd() % 16];
    return token;
}

}  // namespace

// The caller's name stays empty here: callerRead starts at its maximum, which differs from the
// registry's version, so the first SessionCall reads the operator from the database.
std::shared_ptr<Session> SessionRegistry::open(const std::string& account, const std::string& operatorRole) {
    auto session = std::make_shared<Session>();
    session->token = newToken();
    session->caller.account = account;
    session->caller.role = operatorRole;
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    sessions_[session->token] = Entry{session, now, now, 0, 0};
    return session;
}

std::shared_ptr<Session> SessionRegistry::find(const std::string& token) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(token);
    if (it == sessions_.end()) return nullptr;
    it->second.lastSeen = Clock::now();
    return it->second.session;
}

// A call already waiting for callMutex gets it after this, sees ended and throws NO_SESSION.
void SessionRegistry::finish(const std::shared_ptr<Session>& session) {
    session->ending = true;  // the running call stops and lets go of callMutex
    std::lock_guard lock(session->callMutex);
    session->ended = true;
    db_.release(std::move(session->pinned));  // release rolls back what is open
}

void SessionRegistry::end(const std::string& token) {
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(token);
        if (it == sessions_.end()) return;
        session = it->second.session;
        // Whoever erases the entry finishes the session, so of two concurrent ends the second
        // finds nothing and returns.
        sessions_.erase(it);
    }
    finish(session);
}

void SessionRegistry::attachListener(const std::string& token) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(token);
    if (it != sessions_.end()) ++it->second.listeners;
}

void SessionRegistry::detachListener(const std::string& token) {
    bool gone = false;
    {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(token);
        if (it != sessions_.end()) gone = --it->second.listeners == 0;
    }
    // Runs after the block because end locks mutex_ itself, and that mutex is not recursive.
    if (gone) end(token);
}

void SessionRegistry::sweep() {
    std::vector<std::shared_ptr<Session>> stale;
    {
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            const Entry& e = it->second;
            // find moves lastSeen but not lastCall, so a beating stream does not save an abandoned
            // transaction: with a 10 s limit, one whose last call was 11 s ago goes.
            const bool unseen = e.listeners == 0 && now - e.lastSeen > idleTimeout_;
            // Other desks' writes wait on an open transaction, so one left without calls is not kept
            // for long. With no call under way only this lock's holder looks at the connection.
            const bool abandonedTransaction =
                e.calls == 0 && e.session->pinned && now - e.lastCall > transactionIdleTimeout_;
            if (e.calls == 0 && (unseen || abandonedTransaction)) {
                stale.push_back(e.session);
                it = sessions_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& session : stale) finish(session);
}

void SessionRegistry::stopAll() {
    // The sessions stay in the map; endAll removes them.
    std::lock_guard lock(mutex_);
    for (auto& [token, entry] : sessions_) entry.session->ending = true;
}

void SessionRegistry::endAll() {
    std::map<std::string, Entry> all;
    {
        std::lock_guard lock(mutex_);
        all.swap(sessions_);
    }
    for (auto& [token, entry] : all) finish(entry.session);
}

size_t SessionRegistry::count() {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

}  // namespace quorvel::server
