/*
 * Builds each SQL text on its first call and returns a reference to that one lasting copy
 * afterwards.
 */
#include "backend/PostgresFoundation.h"

#include "PostgresFoundationSql.h"

namespace quorvel::backend {

const std::string& postgresFoundation() {
    static const std::string text = std::string(kFoundationSql) + "\n" + kSqlServerFunctionsSql;
    return text;
}

const std::string& postgresAccessRules() {
    static const std::string text = kAccessSql;
    return text;
}

}  // namespace quorvel::backend
