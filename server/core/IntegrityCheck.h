#pragma once
// SQLite's own integrity checks, run with the collations and functions that the desk
// database's indexes were built with (the stock sqlite3 shell lacks them).
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::server {

// The check's report: "ok" alone when the database is sound, otherwise one line per
// problem. `quick` leaves out comparing the indexes with their tables. The caller has
// registered our functions on `db`.
std::vector<std::string> checkIntegrity(sqlite3* db, bool quick);

// Opens a database file without ever creating it and runs the full check.
// Throws CallError when the file cannot be opened or read as a database.
std::vector<std::string> checkDatabaseFile(const std::filesystem::path& file);

}  // namespace quorvel::server
