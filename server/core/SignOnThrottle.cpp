/*
 * Counts failed sign-ons per account and per client address and turns each count into a delay.
 * Callers ask wait before checking a password, then report the outcome through failed or
 * succeeded. Both tables and the clock reading are used under one mutex, so waitFor and count
 * expect the lock to be held already.
 */
#include "core/SignOnThrottle.h"

#include "sql/AsciiCase.h"

#include <algorithm>

namespace quorvel::server {

namespace {

// Accounts compare as the database compares them: case-insensitive, trailing blanks
// ignored, so "ZQ001 " is tracked as "zq001" is.
std::string accountKey(const std::string& account) {
    const size_t end = account.find_last_not_of(' ');
    return sql::toUpperAscii(std::string_view(account).substr(0, end == std::string::npos ? 0 : end + 1));
}

}  // namespace

SignOnThrottle::SignOnThrottle(Now now) : SignOnThrottle(std::move(now), Limits{}) {}

SignOnThrottle::SignOnThrottle(Now now, Limits limits) : now_(std::move(now)), limits_(limits) {}

std::chrono::seconds SignOnThrottle::waitFor(const Table& table, const std::string& key, int freeFailures,
                                             Clock::time_point now) const {
    const auto it = table.find(key);
    // Age runs from the latest failure, not the first, so each new failure keeps the whole count
    // alive for another window.
    if (it == table.end() || now - it->second.last >= limits_.window) return {};
    const int excess = it->second.count - freeFailures;
    if (excess <= 0) return {};
    // 1, 2, 4, ... times the first delay; the shift stops early, long before it could overflow.
    const auto delay = std::min<std::chrono::seconds>(limits_.longestDelay,
                                                      limits_.firstDelay * (int64_t{1} << std::min(excess - 1, 30)));
    // With the default limits the 4th failure for an account gives excess 1 and a delay of 1 s,
    // the 6th gives excess 3 and 4 s, and the 13th would give 512 s but is capped at 300 s.
    const auto left = it->second.last + delay - now;
    if (left <= Clock::duration::zero()) return {};
    // Rounded up, so a remainder of 0.2 s is reported as 1 s and not as zero, which would mean go
    // ahead.
    return std::chrono::ceil<std::chrono::seconds>(left);
}

std::chrono::seconds SignOnThrottle::wait(const std::string& account, const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto now = now_();
    // The longer of the two waits applies; asking changes neither table.
    return std::max(waitFor(accounts_, accountKey(account), limits_.freeAccountFailures, now),
                    waitFor(addresses_, address, limits_.freeAddressFailures, now));
}

void SignOnThrottle::count(Table& table, const std::string& key, Clock::time_point now) {
    auto it = table.find(key);
    if (it == table.end()) {
        // Only a new key can push out an old one, and the scan for it is linear in the table's
        // size.
        if (table.size() >= limits_.maxTracked) {
            const auto stalest = std::min_element(
                table.begin(), table.end(), [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
            table.erase(stalest);
        }
        it = table.emplace(key, Failures{}).first;
    }
    Failures& f = it->second;
    // For a new entry this changes nothing, as its count is 0 already; for an old one it starts
    // the count afresh.
    if (now - f.last >= limits_.window) f.count = 0;
    ++f.count;
    f.last = now;
}

void SignOnThrottle::failed(const std::string& account, bool knownAccount, const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto now = now_();
    if (knownAccount) count(accounts_, accountKey(account), now);
    count(addresses_, address, now);
}

// The address keeps its count, so signing on to one account does not clear guesses made at others
// from there.
void SignOnThrottle::succeeded(const std::string& account) {
    std::lock_guard lock(mutex_);
    accounts_.erase(accountKey(account));
}

}  // namespace quorvel::server
