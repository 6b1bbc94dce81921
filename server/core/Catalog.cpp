/*
 * Looks a table up by name in the backend's own catalog and returns the spelling stored there.
 */
#include "core/Catalog.h"

#include "core/Statement.h"

namespace quorvel::server {

std::optional<std::string> findTable(Connection& c, const std::string& name) {
    // On PostgreSQL only the asked name is lowered, so Orders finds orders but not a table created
    // as "Orders".
    Statement find(c, c.dialect() == sql::Dialect::Sqlite
                          ? "SELECT name FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE "
                            "AND name NOT LIKE 'sqlite_%'"
                          : "SELECT table_name FROM information_schema.tables WHERE table_schema=current_schema() "
                            "AND table_type='BASE TABLE' AND table_name=lower(?1)");
    find.bindText(1, name);
    if (!find.step()) return std::nullopt;
    return find.text(0);
}

}  // namespace quorvel::server
