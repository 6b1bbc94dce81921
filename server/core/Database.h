#pragma once
// The embedded database file and a pool of connections to it.
#include "core/Connection.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace quorvel::server {

// The database file of a data directory.
std::filesystem::path databaseFileIn(const std::filesystem::path& dataDir);

class Database {
public:
    explicit Database(std::filesystem::path file);

    const std::filesystem::path& file() const { return file_; }

    std::unique_ptr<Connection> acquire();
    // A connection comes back without an open transaction; one left open is rolled back.
    void release(std::unique_ptr<Connection> connection);

private:
    std::filesystem::path file_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

// A connection borrowed from the pool for one call.
class Lease {
public:
    explicit Lease(Database& db) : db_(db), connection_(db.acquire()) {}
    ~Lease() { db_.release(std::move(connection_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }

private:
    Database& db_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace quorvel::server
