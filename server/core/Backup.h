#pragma once
// Backups are whole database files kept in the data directory's "backup" folder;
// a restore copies one back over the live database while other sessions stay connected.
#include "core/Connection.h"

#include <filesystem>
#include <string>

namespace quorvel::server {

// A backup is named by a bare file name: a folder part, "..", a NUL or a ".part" ending is refused
// before any file is looked at, so no answer tells what exists outside the folder.
std::filesystem::path resolveBackupPath(const std::filesystem::path& dataDir, const std::string& name);

// Writes over an earlier backup of the same name, never over a file that is not one.
void backupDatabase(Connection& live, const std::filesystem::path& target);
// Refuses a file that is not a sound backup of a desk database; the live data is then untouched.
// A backup from before the server kept passwords itself has them converted (passwordIterations).
void restoreDatabase(Connection& live, const std::filesystem::path& source, int passwordIterations);

}  // namespace quorvel::server
