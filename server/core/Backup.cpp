#include "core/Backup.h"

#include "backend/SqliteStatement.h"
#include "core/IntegrityCheck.h"
#include "core/OwnerOnly.h"
#include "core/PlainFileName.h"
#include "core/PostgresBackup.h"
#include "core/Schema.h"
#include "core/SessionTriggers.h"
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

// Messages name a backup by its file name only: where the server keeps its data is none of the caller's business.
std::string nameOf(const std::filesystem::path& file) { return file.filename().string(); }

// Opens a backup for reading, with what its indexes were built with; throws unless it
// is a sound desk database.
void openSoundBackup(const std::filesystem::path& file, Handle& in) {
    if (sqlite3_open_v2(file.c_str(), &in.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw CallError(mw::IO_FAILED, "cannot read " + nameOf(file) + ": " + sqlite3_errmsg(in.db));
    sql::registerSqlServerFunctions(in.db);
    try {
        if (checkIntegrity(in.db, true) != std::vector<std::string>{"ok"}) throw CallError(mw::IO_FAILED, "damaged");
        backend::SqliteStatement tables(
            in.db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('Operator','qv_account')");
        tables.step();
        if (tables.integer(0) != 2) throw CallError(mw::IO_FAILED, "not a desk database");
    } catch (const backend::DatabaseError& e) {
        throw CallError(mw::IO_FAILED, nameOf(file) + " is not a usable backup (" + e.what() + ")");
    } catch (const CallError& e) {
        throw CallError(mw::IO_FAILED, nameOf(file) + " is not a usable backup (" + e.what() + ")");
    }
}

bool isSoundBackup(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec))) return false;
    try {
        Handle in;
        openSoundBackup(file, in);
        return true;
    } catch (const CallError&) {
        return false;
    }
}

constexpr std::string_view kPartialSuffix = ".part";

// Names ending in ".part" are kept for backups under way, whose leftovers a later backup removes.
bool isBackupName(const std::string& name) { return isPlainFileName(name) && !name.ends_with(kPartialSuffix); }

}  // namespace

std::filesystem::path resolveBackupPath(const std::filesystem::path& dataDir, const std::string& name) {
    if (!isBackupName(name))
        throw CallError(mw::BAD_REQUEST,
                        "a backup is named by a file name alone (no folder, no \"..\", not ending in \".part\"): it "
                        "is kept in the server's backup folder");
    return dataDir / "backup" / name;
}

void backupDatabase(Connection& live, const std::filesystem::path& target) {
    const bool postgres = live.dialect() == sql::Dialect::Postgres;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec)) &&
        !(postgres ? isPostgresBackup(target) : isSoundBackup(target)))
        throw CallError(mw::IO_FAILED, nameOf(target) + " exists and is not a backup: it is left as it is");
    // Written beside the target and renamed, so a failed backup never leaves a half file under its name.
    const std::filesystem::path partial = target.string() + std::string(kPartialSuffix);
    std::filesystem::remove(partial, ec);
    try {
        createOwnerOnlyDirectories(target.parent_path());
        makeOwnerOnlyFile(partial);  // a backup holds the members' data
    } catch (const std::system_error& e) {
        throw CallError(mw::IO_FAILED, "cannot write " + nameOf(target) + ": " + e.code().message());
    }
    try {
        if (postgres) {
            dumpPostgres(live, partial);
        } else {
            Handle out;
            if (sqlite3_open_v2(partial.c_str(), &out.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
                SQLITE_OK)
                throw CallError(mw::IO_FAILED, "cannot write " + nameOf(target) + ": " + sqlite3_errmsg(out.db));
            copyDatabase(live.backend().sqliteHandle(), out.db);
        }
    } catch (const CallError&) {
        std::filesystem::remove(partial, ec);
        throw;
    }
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        throw CallError(mw::IO_FAILED, "cannot write " + nameOf(target) + ": " + ec.message());
    }
}

void restoreDatabase(Connection& live, const std::filesystem::path& source, int passwordIterations) {
    if (!std::filesystem::is_regular_file(source)) throw CallError(mw::IO_FAILED, "no backup named " + nameOf(source));
    if (live.dialect() == sql::Dialect::Postgres) {
        restorePostgres(live, source);
    } else {
        Handle in;
        openSoundBackup(source, in);
        copyDatabase(in.db, live.backend().sqliteHandle());
    }
    // A backup may come from before the password table or the limits; a restored
    // PostgreSQL schema gets its rights back.
    ensurePasswordTable(live, passwordIterations);
    ensureColumnLimits(live);
    ensureSessionTriggers(live);
    ensureAccessRules(live);
}

}  // namespace quorvel::server
