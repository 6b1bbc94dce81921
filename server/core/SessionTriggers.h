#pragma once
// What the database itself does for the calling session: stamping audit rows with
// its operator. The trigger reads the caller through functions each connection registers.
#include <sqlite3.h>

namespace quorvel::server {

class Connection;

constexpr const char* kSyslogStampTrigger = "qv_syslog_stamp";

// qv_caller_account() and qv_caller_name() on SQLite: NULL for the server's own
// statements. (PostgreSQL's read settings of the connection, see Connection::actFor.)
void registerCallerFunctions(sqlite3* db, Connection& connection);

// Creates the trigger where they are missing (a new database, a restored backup).
void ensureSessionTriggers(Connection& connection);

}  // namespace quorvel::server
