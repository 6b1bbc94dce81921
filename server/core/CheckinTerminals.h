#pragma once
// The terminals that may call the check-in API: each is bound to one branch and known
// by the hash of its token, which is shown once, when the terminal is added.
#include "core/Connection.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel::server {

struct CheckinTerminal {
    int64_t id = 0;
    std::string name;
    std::string branch;
    bool revoked = false;
};

struct AddedTerminal {
    int64_t id = 0;
    std::string token;  // nowhere else to be had again
};

AddedTerminal addCheckinTerminal(Connection& c, const std::string& branch, const std::string& name);
// False when no terminal has that number.
bool revokeCheckinTerminal(Connection& c, int64_t id);
std::vector<CheckinTerminal> checkinTerminals(Connection& c);
// The terminal a token belongs to, revoked or not; nothing for a token never handed out.
std::optional<CheckinTerminal> checkinTerminalByToken(Connection& c, std::string_view token);

}  // namespace quorvel::server
