#pragma once
// Backups are whole database files written on the server; a restore copies one
// back over the live database while other sessions stay connected.
#include "core/Connection.h"

#include <filesystem>
#include <string>

namespace quorvel::server {

// Relative paths land in the data directory's "backup" folder.
std::filesystem::path resolveBackupPath(const std::filesystem::path& dataDir, const std::string& requested);

void backupDatabase(Connection& live, const std::filesystem::path& target);
// Refuses a file that is not a sound backup of a desk database; the live data is then untouched.
void restoreDatabase(Connection& live, const std::filesystem::path& source);

}  // namespace quorvel::server
