#include "core/Backup.h"

#include "core/Schema.h"
#include "core/Statement.h"
#include "sql/SqliteFunctions.h"

#include <system_error>

namespace quorvel::server {
namespace {

constexpr int kBusyRetries = 300;  // with 100 ms waits: half a minute for open transactions to end

struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
};

void copyDatabase(sqlite3* from, sqlite3* to) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) throw CallError(mw::IO_FAILED, sqlite3_errmsg(to));
    int rc;
    int retries = 0;
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (++retries > kBusyRetries) break;
        sqlite3_sleep(100);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw CallError(mw::IO_FAILED, std::string("copying the database failed: ") + sqlite3_errstr(rc));
}

}  // namespace

std::filesystem::path resolveBackupPath(const std::filesystem::path& dataDir, const std::string& requested) {
    if (requested.empty()) throw CallError(mw::BAD_REQUEST, "a backup needs a file path");
    std::filesystem::path path(requested);
    return path.is_absolute() ? path : dataDir / "backup" / path;
}

void backupDatabase(Connection& live, const std::filesystem::path& target) {
    std::error_code ec;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    // Written beside the target and renamed, so a failed backup never leaves a half file under its name.
    const std::filesystem::path partial = target.string() + ".part";
    std::filesystem::remove(partial, ec);
    {
        Handle out;
        if (sqlite3_open_v2(partial.c_str(), &out.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw CallError(mw::IO_FAILED, "cannot write " + target.string() + ": " + sqlite3_errmsg(out.db));
        copyDatabase(live.handle(), out.db);
    }
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        throw CallError(mw::IO_FAILED, "cannot write " + target.string() + ": " + ec.message());
    }
}

void restoreDatabase(Connection& live, const std::filesystem::path& source) {
    if (!std::filesystem::is_regular_file(source)) throw CallError(mw::IO_FAILED, "no backup file " + source.string());
    Handle in;
    if (sqlite3_open_v2(source.c_str(), &in.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw CallError(mw::IO_FAILED, "cannot read " + source.string() + ": " + sqlite3_errmsg(in.db));
    sql::registerSqlServerFunctions(in.db);  // the check reads indexes built with our collations
    try {
        Statement check(in.db, "PRAGMA quick_check");
        if (!check.step() || std::string(reinterpret_cast<const char*>(sqlite3_column_text(check.handle(), 0))) != "ok")
            throw CallError(mw::IO_FAILED, "damaged");
        Statement tables(in.db,
                         "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('Operator','qv_account')");
        tables.step();
        if (sqlite3_column_int(tables.handle(), 0) != 2) throw CallError(mw::IO_FAILED, "not a desk database");
    } catch (const CallError& e) {
        throw CallError(mw::IO_FAILED, source.string() + " is not a usable backup (" + e.what() + ")");
    }
    copyDatabase(in.db, live.handle());
    ensureColumnLimits(live);  // a backup may come from before the limits
}

}  // namespace quorvel::server
