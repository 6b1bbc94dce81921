#pragma once
// What a session may do with its statements, decided from its operator's current
// role: the one table of rules the authorizer of every connection consults.
#include <optional>
#include <string>

namespace quorvel::server {

// The operator a session acts for, as the database holds it now.
struct Caller {
    std::string account;  // OperatorId
    std::string name;     // OperatorName
    std::string role;     // RoleId

    bool isAdministrator() const { return role == "00"; }
};

// The refusal of one step of a client statement, as SQLite's authorizer describes
// it (action code, its two arguments, the trigger it is coded for); nothing when
// the caller may.
std::optional<std::string> judge(const Caller& caller, int action, const char* first, const char* second,
                                 const char* trigger);

// Whether a statement with this step changes who an operator is or whether it may
// sign on, so that sessions re-read their operator.
bool changesOperators(int action, const char* table);

}  // namespace quorvel::server
