#pragma once
// What the database holds, asked of the backend's own catalog.
#include "core/Connection.h"

#include <optional>
#include <string>

namespace quorvel::server {

// The table's name as the database keeps it, found in any case; nullopt when there is none.
std::optional<std::string> findTable(Connection& c, const std::string& name);

}  // namespace quorvel::server
