#include "backend/PostgresFoundation.h"

#include "PostgresFoundationSql.h"

namespace quorvel::backend {

const std::string& postgresFoundation() {
    static const std::string text = std::string(kFoundationSql) + "\n" + kSqlServerFunctionsSql;
    return text;
}

}  // namespace quorvel::backend
