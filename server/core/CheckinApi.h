#pragma once
// POST /api/checkin on the web port: a terminal signs a member in by card, mobile or
// card-face number with the sign-in desk's own rules (the server's sign-in writer),
// in the meeting the time of day is in. The terminal names itself by its token
// ("Authorization: Bearer …"), which is bound to one branch; its calls are limited
// in rate, and every call is written to qv_checkin.
#include "core/RateLimit.h"
#include "core/WebPort.h"

namespace quorvel::server {

class Database;

struct CheckinSettings {
    int lockDays = 30;       // as the desks' "lockdays"
    int nextMeetingAt = 50;  // as the desks' "Number"
    double callsPerSecond = 5;
    double burst = 10;
};

class CheckinApi {
public:
    CheckinApi(Database& db, CheckinSettings settings);
    WebRoute route();

private:
    WebReply answer(const WebRequest& request);

    Database& db_;
    const CheckinSettings settings_;
    RateLimit perTerminal_;
    RateLimit refusedPerAddress_;  // calls without a valid token, per address
};

}  // namespace quorvel::server
