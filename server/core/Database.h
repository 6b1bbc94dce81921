#pragma once
// The database the server keeps its data in, and a pool of connections to it.
#include "core/Connection.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvel::server {

// Where the data lives: the embedded file, or a PostgreSQL database when a URL is given.
struct DatabaseLocation {
    std::filesystem::path sqliteFile;
    std::string postgresUrl;
};

// The database file of a data directory.
std::filesystem::path databaseFileIn(const std::filesystem::path& dataDir);

// A new connection; throws CallError (IO_FAILED) when the database cannot be reached.
std::unique_ptr<Connection> openConnection(const DatabaseLocation& where);

class Database {
public:
    explicit Database(DatabaseLocation where);

    const DatabaseLocation& location() const { return where_; }

    std::unique_ptr<Connection> acquire();
    // A connection comes back without an open transaction; one left open is rolled back.
    void release(std::unique_ptr<Connection> connection);

private:
    DatabaseLocation where_;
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
