#include "core/IntegrityCheck.h"

#include "core/Connection.h"
#include "core/Statement.h"
#include "sql/SqliteFunctions.h"

namespace quorvel::server {

std::vector<std::string> checkIntegrity(sqlite3* db, bool quick) {
    Statement check(db, quick ? "PRAGMA quick_check" : "PRAGMA integrity_check");
    std::vector<std::string> report;
    while (check.step()) {
        const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(check.handle(), 0));
        report.emplace_back(line ? line : "");
    }
    return report;
}

std::vector<std::string> checkDatabaseFile(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    // Read-write, as a WAL database needs, but without CREATE: a missing file stays missing.
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};
    if (rc != SQLITE_OK)
        throw CallError(mw::IO_FAILED, "cannot open database " + file.string() + ": " + sqlite3_errmsg(db));
    sql::registerSqlServerFunctions(db);
    return checkIntegrity(db, false);
}

}  // namespace quorvel::server
