#pragma once
// What the database itself does for the calling session: stamping audit rows with
// its operator and keeping operators outside the administrator role to their own
// password. Both triggers read the caller through functions each connection registers.
#include <sqlite3.h>

namespace quorvel::server {

class Connection;

constexpr const char* kSyslogStampTrigger = "qv_syslog_stamp";
constexpr const char* kOwnPasswordTrigger = "qv_operator_own_password";

// qv_caller_account(), qv_caller_name() (NULL for the server's own statements),
// qv_caller_is_administrator() (1 for the server's own statements) and
// qv_refuse(why), which fails the statement as a refusal.
void registerCallerFunctions(sqlite3* db, Connection& connection);

// Creates the triggers where they are missing (a new database, a restored backup).
void ensureSessionTriggers(Connection& connection);

}  // namespace quorvel::server
