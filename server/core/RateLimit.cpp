/*
 * Keeps a bucket per key, refilled from the time elapsed at each call; one mutex guards the table.
 */
#include "core/RateLimit.h"

#include <algorithm>

namespace quorvel::server {
namespace {

constexpr size_t kMostKeys = 10000;

}  // namespace

bool RateLimit::take(const std::string& key) {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    const auto refilled = [&](const Bucket& b) {
        // At 2 per second, 1.5 seconds add 3 calls, up to burst_.
        return std::min(burst_, b.calls + std::chrono::duration<double>(now - b.filled).count() * perSecond_);
    };
    // A full bucket equals a new one, so dropping it changes no answer.
    if (buckets_.size() >= kMostKeys)
        std::erase_if(buckets_, [&](const auto& kept) { return refilled(kept.second) >= burst_; });
    auto [it, added] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& bucket = it->second;
    bucket.calls = refilled(bucket);
    bucket.filled = now;
    if (bucket.calls < 1) return false;
    bucket.calls -= 1;
    return true;
}

}  // namespace quorvel::server
