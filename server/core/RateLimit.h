#pragma once
// How often one key (a terminal, an address) may call: a bucket of `burst` calls that
// refills at `perSecond`. Keys not seen for a while are forgotten, so the table stays small.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quorvel::server {

class RateLimit {
public:
    using Clock = std::chrono::steady_clock;

    RateLimit(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}

    // Takes one call from the key's bucket; false when it is empty.
    bool take(const std::string& key);

private:
    struct Bucket {
        double calls;
        Clock::time_point filled;
    };

    const double perSecond_;
    const double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace quorvel::server
