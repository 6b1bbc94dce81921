#pragma once
// The one clock "now" is read from, by the desk and by the server's getdate()
// alike. It is the system clock unless a test fixes it, so dates a test expects
// never depend on the day or hour it runs.
#include <chrono>

namespace quorvel {

using Instant = std::chrono::time_point<std::chrono::system_clock, std::chrono::milliseconds>;

Instant now();

// From here on now() answers `instant` until clearFixedNow(); for tests.
void setFixedNow(Instant instant);
void clearFixedNow();
// Whether a test holds the clock (a database with a clock of its own is then told).
bool clockFixed();

}  // namespace quorvel
