#pragma once
// The C library reads the local time zone again before every local-time conversion
// unless TZ names it: without TZ, glibc checks /etc/localtime on disk each time,
// which a large read with dates pays per value.
namespace quorvel {

// Names the system's zone file in TZ when TZ is unset, so the zone is read once.
// Call first thing in main, before any thread starts: it changes the environment.
// A process started after a change of the system's time zone keeps the old one
// until it restarts, as Qt's own record of the zone does.
void keepTimeZoneLoaded();

}  // namespace quorvel
