/*
 * Runs statements and transactions on one SQLite handle, which the constructor opens and the
 * destructor closes. The stop check is asked from two SQLite callbacks, one while a statement runs
 * and one while it waits for a lock. Both get this object's address, so it must stay in place
 * while the handle is open.
 */
#pragma once
// The embedded database: one SQLite connection with the SQL Server functions and
// collations registered, in WAL mode with full syncs.
#include "backend/BackendConnection.h"

#include <chrono>
#include <filesystem>

namespace quorvel::backend {

class SqliteConnection : public BackendConnection {
public:
    explicit SqliteConnection(const std::filesystem::path& file);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sql::Dialect dialect() const override { return sql::Dialect::Sqlite; }
    std::unique_ptr<BackendStatement> prepare(const std::string& text) override;
    void exec(const std::string& text) override;
    // IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not
    // at the first change.
    void beginWrite() override { exec("BEGIN IMMEDIATE"); }
    void beginRead() override { exec("BEGIN"); }
    void commit() override { exec("COMMIT"); }
    void rollback() noexcept override;
    bool inTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }
    void setStopCheck(std::function<bool()> check) override;
    std::optional<uint64_t> dataVersion() override;
    sqlite3* sqliteHandle() const override { return db_; }

private:
    static int onProgress(void* self);
    static int onBusy(void* self, int attempts);

    sqlite3* db_ = nullptr;
    std::function<bool()> stopCheck_;
    std::chrono::steady_clock::time_point busySince_;
};

}  // namespace quorvel::backend
