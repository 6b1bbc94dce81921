#include "core/TableInfo.h"

#include "common/SqlQuote.h"
#include "core/Statement.h"

#include <strings.h>

namespace quorvel::server {

const ColumnInfo& TableInfo::column(const std::string& wanted) const {
    for (const auto& c : columns)
        if (strcasecmp(c.name.c_str(), wanted.c_str()) == 0) return c;
    throw CallError(mw::BAD_REQUEST, "table " + name + " has no column " + wanted);
}

TableInfo describeTable(Connection& connection, const std::string& table) {
    TableInfo info;
    {
        Statement find(connection.handle(),
                       "SELECT name FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE "
                       "AND name NOT LIKE 'sqlite_%'");
        find.bindText(1, table);
        if (!find.step()) throw CallError(mw::BAD_REQUEST, "no such table: " + table);
        info.name = reinterpret_cast<const char*>(sqlite3_column_text(find.handle(), 0));
    }
    // Declared types decide how values are bound, as they decide how they are read.
    Statement columns(connection.handle(), "SELECT * FROM " + quoteIdentifier(info.name) + " LIMIT 0");
    mw::Dataset header;
    columns.describe(header);
    for (const auto& field : header.fields()) info.columns.push_back({field.name(), field.type()});
    return info;
}

}  // namespace quorvel::server
