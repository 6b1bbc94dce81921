#include "common/Clock.h"

#include <atomic>
#include <limits>

namespace quorvel {
namespace {

// Milliseconds since the epoch of the fixed instant; the sentinel means none.
// Atomic: the server's threads read it while a test sets it.
constexpr long long kSystem = std::numeric_limits<long long>::min();
std::atomic<long long> fixedMs{kSystem};

}  // namespace

Instant now() {
    const long long fixed = fixedMs.load();
    if (fixed != kSystem) return Instant(std::chrono::milliseconds(fixed));
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

void setFixedNow(Instant instant) { fixedMs.store(instant.time_since_epoch().count()); }

void clearFixedNow() { fixedMs.store(kSystem); }

bool clockFixed() { return fixedMs.load() != kSystem; }

}  // namespace quorvel
