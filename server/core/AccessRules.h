#pragma once
// What a session may do with its statements, decided from its operator's current
// role: the one table of rules the authorizer of every connection consults.
#include "sql/Tokenizer.h"

#include <optional>
#include <span>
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

// On PostgreSQL the database's privileges decide what each role may read and write
// (the server sets the role per statement); this judges, from a statement of the
// session's text, what privileges cannot refuse: statements that would change the
// connection's role or settings, control its transaction, create temporary objects
// or run code of their own, and functions that change the connection, take its
// locks or reach the server's files. Nothing when the statement may run.
std::optional<std::string> judgePostgresStatement(std::span<const sql::Token> statement);

// The database roles a session's statements run as on PostgreSQL.
constexpr const char* kDeskRole = "qv_desk";
constexpr const char* kAdministratorRole = "qv_admin";

// Whether a statement with this step changes who an operator is or whether it may
// sign on, so that sessions re-read their operator.
bool changesOperators(int action, const char* table);

}  // namespace quorvel::server
