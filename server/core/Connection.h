#pragma once
// One SQLite connection with the SQL Server functions and collations registered,
// and the operations the middleware needs on it.
#include "middleware.pb.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::server {

// A failure the client should see with its error code.
class CallError : public std::runtime_error {
public:
    CallError(mw::ErrorCode code, const std::string& text) : std::runtime_error(text), code_(code) {}
    mw::ErrorCode code() const { return code_; }

private:
    mw::ErrorCode code_;
};

class Statement;

class Connection {
public:
    explicit Connection(const std::filesystem::path& file);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }

    // Asked now and then while a statement runs or waits for the write lock: true
    // stops it (SQLite then fails it as interrupted or busy). Empty: statements run
    // to their end, and wait for the lock as long as any connection does.
    void setStopCheck(std::function<bool()> check);
    bool inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

    // Runs SQLite text that takes no parameters and returns no rows.
    void exec(const std::string& sqliteText);

    // Runs fn as one unit: inside an open transaction as a savepoint, otherwise
    // in a transaction of its own that takes the write lock at once.
    void atomically(const std::function<void()>& fn);

    // Runs the client's SQL Server text: every statement of it in order.
    // Returns the rows changed by the last statement that changes rows.
    int64_t execute(const std::string& sqlServerText);

    // Runs the client's one select and returns its result set; text of more than
    // one statement is refused whole, and so is a result past the reply cap.
    mw::Dataset query(const std::string& sqlServerText);
    // The same with at most the first row: the rest is never read.
    mw::Dataset queryFirstRow(const std::string& sqlServerText);

    // Streams the result of the client's one select in blocks of blockSize rows
    // (0: the whole result in one block); the first block carries the fields. A block
    // that would pass the reply cap ends early. sink returns false to stop.
    void queryInBlocks(const std::string& sqlServerText, int blockSize, const std::function<bool(mw::Dataset&&)>& sink);

private:
    std::vector<std::string> translate(const std::string& sqlServerText) const;
    static int onProgress(void* self);
    static int onBusy(void* self, int attempts);

    sqlite3* db_ = nullptr;
    std::function<bool()> stopCheck_;
    std::chrono::steady_clock::time_point busySince_;
};

}  // namespace quorvel::server
