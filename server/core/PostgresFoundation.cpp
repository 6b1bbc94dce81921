/*
 * Joins two SQL texts into one script, built once on the first call.
 */
#include "core/PostgresFoundation.h"

#include "PostgresFoundationSql.h"

namespace quorvel::server {

const std::string& postgresFoundation() {
    static const std::string text = std::string(kFoundationSql) + "\n" + kSqlServerFunctionsSql;
    return text;
}

}  // namespace quorvel::server
