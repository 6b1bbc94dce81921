/*
 * Turns a table name given by a client into the database's own spelling plus a list of typed
 * columns, found by describing an empty select over it; column lookups then scan that list.
 */
#include "core/TableInfo.h"

#include "core/Catalog.h"
#include "core/Statement.h"

#include <strings.h>

namespace quorvel::server {

using sql::quoteName;

const ColumnInfo& TableInfo::column(const std::string& wanted) const {
    for (const auto& c : columns)
        if (strcasecmp(c.name.c_str(), wanted.c_str()) == 0) return c;
    throw CallError(mw::BAD_REQUEST, "table " + name + " has no column " + wanted);
}

TableInfo describeTable(Connection& connection, const std::string& table) {
    TableInfo info;
    auto found = findTable(connection, table);
    if (!found) throw CallError(mw::BAD_REQUEST, "no such table: " + table);
    info.name = std::move(*found);
    // Declared types decide how values are bound, as they decide how they are read.
    Statement columns(connection, "SELECT * FROM " + quoteName(info.name, connection.dialect()) + " LIMIT 0");
    // The select is never stepped, so there is no current row and the types must come from the
    // declared columns.
    mw::Dataset header;
    columns.describe(header);
    for (const auto& field : header.fields()) info.columns.push_back({field.name(), field.type()});
    return info;
}

}  // namespace quorvel::server
