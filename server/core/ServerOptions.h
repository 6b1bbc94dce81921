#pragma once
#include "core/CheckinApi.h"
#include "core/PasswordHash.h"
#include "core/SignOnThrottle.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace quorvel::server {

struct ServerOptions {
    std::filesystem::path dataDir;
    // A postgresql:// URL: the data lives there instead of in the data directory's file.
    std::string databaseUrl;
    std::string listen = "127.0.0.1";
    int taskPort = 5881;  // 0 picks a free port (tests)
    int messagePort = 5882;
    int webPort = 1880;
    // The web port also serves the reference SMS gateway at /sms/.
    bool smsGateway = false;
    // The web port also takes terminals' sign-ins at /api/checkin, with these rules.
    bool checkinApi = false;
    CheckinSettings checkin;
    std::string initPassword;  // first operator's password for a new database; empty: generated
    std::string transferKey;
    std::filesystem::path tlsCertificate;  // both set: the task and message ports speak TLS
    std::filesystem::path tlsKey;
    std::chrono::milliseconds heartbeat{1000};
    std::chrono::milliseconds idleTimeout{std::chrono::minutes(2)};  // sessions without a liveness stream
    // An open transaction with no call for this long is rolled back and its session ended. A
    // desk's transaction is a few calls in a row, never a wait on the operator; 10 s is as
    // soon as a vanished desk's stream is noticed, and less than the 15 s another desk's
    // write waits for the lock, so that write still goes through.
    std::chrono::milliseconds transactionIdleTimeout{std::chrono::seconds(10)};
    // The cost of each stored password; tests make it tiny.
    int passwordIterations = kDefaultPasswordIterations;
    // The clock wrong passwords are slowed down by; tests turn it by hand.
    SignOnThrottle::Now signOnClock = SignOnThrottle::Clock::now;
    // The longest a call's statements may run, whatever deadline the caller set or did not
    // set, so that no runaway statement holds the write lock for good.
    std::chrono::milliseconds statementTimeLimit{std::chrono::seconds(60)};
};

}  // namespace quorvel::server
