#include "core/IntegrityCheck.h"

#include "core/Connection.h"
#include "backend/SqliteStatement.h"
#include "sql/SqliteFunctions.h"

namespace quorvel::server {

std::vector<std::string> checkIntegrity(sqlite3* db, bool quick) {
    std::vector<std::string> report;
    try {
        backend::SqliteStatement check(db, quick ? "PRAGMA quick_check" : "PRAGMA integrity_check");
        while (check.step()) report.emplace_back(check.text(0));
    } catch (const backend::DatabaseError& e) {
        throw CallError(mw::SQL_FAILED, e.what());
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
