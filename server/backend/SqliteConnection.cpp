#include "backend/SqliteConnection.h"

#include "backend/SqliteStatement.h"
#include "sql/SqliteFunctions.h"

#include <algorithm>

namespace quorvel::backend {
namespace {

constexpr auto kBusyTimeout = std::chrono::seconds(15);
// Virtual machine steps between two looks at the stop check: well under a millisecond.
constexpr int kStepsBetweenChecks = 1000;

}  // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw DatabaseError("cannot open database " + file.string() + ": " + message);
    }
    sqlite3_busy_handler(db_, &SqliteConnection::onBusy, this);
    sql::registerSqlServerFunctions(db_);
    // A sign-in once answered must survive a power cut.
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF;");
}

SqliteConnection::~SqliteConnection() { sqlite3_close_v2(db_); }

std::unique_ptr<BackendStatement> SqliteConnection::prepare(const std::string& text) {
    return std::make_unique<SqliteStatement>(db_, text);
}

void SqliteConnection::exec(const std::string& text) {
    char* error = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw DatabaseError(message);
    }
}

void SqliteConnection::rollback() noexcept {
    // The failed statement may already have ended the transaction.
    if (inTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteConnection::setStopCheck(std::function<bool()> check) {
    stopCheck_ = std::move(check);
    if (stopCheck_)
        sqlite3_progress_handler(db_, kStepsBetweenChecks, &SqliteConnection::onProgress, this);
    else
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

int SqliteConnection::onProgress(void* self) { return static_cast<SqliteConnection*>(self)->stopCheck_() ? 1 : 0; }

// Waits for another connection's write lock in short steps, so that a stopped call
// does not wait on for the whole busy time-out.
int SqliteConnection::onBusy(void* self, int attempts) {
    auto& c = *static_cast<SqliteConnection*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (attempts == 0) c.busySince_ = now;
    if (now - c.busySince_ >= kBusyTimeout || (c.stopCheck_ && c.stopCheck_())) return 0;
    sqlite3_sleep(std::min(1 << std::min(attempts, 6), 50));
    return 1;
}

std::optional<uint64_t> SqliteConnection::dataVersion() {
    // The schema cookie's read begins the snapshot.
    SqliteStatement begin(db_, "PRAGMA schema_version");
    begin.step();
    unsigned int version = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        throw DatabaseError("cannot read the database's data version");
    return version;
}

}  // namespace quorvel::backend
