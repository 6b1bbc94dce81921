#pragma once
// The server's own secrets in the database: the password table. Only the server's
// password code reads or writes it; no session's statement even names it.
#include <sqlite3.h>

namespace quorvel::server {

inline constexpr const char* kPasswordTable = "qv_password";

// An SQLite authorizer: refuses any statement that touches the password table unless
// *static_cast<bool*>(open) is set (the server's own statements).
int guardServerSecrets(void* open, int action, const char* first, const char* second, const char* database,
                       const char* trigger);

}  // namespace quorvel::server
