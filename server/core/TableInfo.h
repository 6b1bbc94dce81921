#pragma once
// Names the client gives for tables and columns are checked against the
// database before they go into any statement.
#include "core/Connection.h"

#include <string>
#include <vector>

namespace quorvel::server {

struct ColumnInfo {
    std::string name;  // as the table spells it
    mw::FieldType type;
};

struct TableInfo {
    std::string name;  // as the database spells it
    std::vector<ColumnInfo> columns;

    // The column named name, matched without regard to case; throws BAD_REQUEST when missing.
    const ColumnInfo& column(const std::string& name) const;
};

// Throws BAD_REQUEST when there is no such table.
TableInfo describeTable(Connection& connection, const std::string& table);

}  // namespace quorvel::server
