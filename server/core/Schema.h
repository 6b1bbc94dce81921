#pragma once
// The tables of a desk database and the rows a new installation starts with.
#include "core/Connection.h"

#include <string>

namespace quorvel::server {

// Creates whatever tables are missing and holds every column to its declared type
// (ensureColumnLimits). Returns true when the database was new.
bool ensureSchema(Connection& connection, int passwordIterations);

// Creates the server's password table once, moving into it, as slow hashes, the
// passwords a database from before it kept in Operator in a reversible cipher; the
// cipher is removed in the same transaction. A database that has the table is left alone.
void ensurePasswordTable(Connection& connection, int passwordIterations);

// Gives every column of every table the limits of its declared type (int range, text
// width) that it lacks: those of a database written before the limits existed too.
void ensureColumnLimits(Connection& connection);

// On PostgreSQL, makes sure of the sessions' roles and their rights on every table
// (the administrator role owning them, the password table open to none).
void ensureAccessRules(Connection& connection);

// Fills a new database: organisation, roles, branch, first operator and its
// account, function tree, a card level, a category and a meeting.
void seedNewDatabase(Connection& connection, const std::string& firstOperatorPassword, int passwordIterations);

}  // namespace quorvel::server
