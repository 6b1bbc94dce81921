#pragma once
// The data directory holds members' data and the first operator's password: what
// the server creates there is its own user's alone, whatever umask it started with.
#include <filesystem>

namespace quorvel::server {

// Creates `dir` and its missing parents with mode 0700; folders that exist are left as they are.
// Throws std::system_error.
void createOwnerOnlyDirectories(const std::filesystem::path& dir);

// Creates `file` empty with mode 0600, or gives an existing one that mode. Throws std::system_error.
void makeOwnerOnlyFile(const std::filesystem::path& file);

}  // namespace quorvel::server
