#pragma once
// Backups of a PostgreSQL database: the server's schema in pg_dump's custom format,
// restored with pg_restore in one transaction, so a failed restore changes nothing.
#include "core/Connection.h"

#include <filesystem>

namespace quorvel::server {

// Writes the schema live reads into file.
void dumpPostgres(Connection& live, const std::filesystem::path& file);
// Whether file is an archive of pg_dump that holds a desk database.
bool isPostgresBackup(const std::filesystem::path& file);
// Puts the tables of backup in place of the live ones; throws, with nothing changed,
// when it is no desk database or the restore fails.
void restorePostgres(Connection& live, const std::filesystem::path& backup);

}  // namespace quorvel::server
