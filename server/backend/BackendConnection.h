#pragma once
// One connection to the database, whichever backend holds it. Texts are the backend's
// own dialect (the translator's output); failures throw DatabaseError.
#include "backend/BackendStatement.h"
#include "sql/Dialect.h"

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace quorvel::backend {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BackendConnection {
public:
    virtual ~BackendConnection() = default;

    virtual sql::Dialect dialect() const = 0;

    virtual std::unique_ptr<BackendStatement> prepare(const std::string& text) = 0;
    // Runs text that takes no parameters and returns no rows; it may hold several statements.
    virtual void exec(const std::string& text) = 0;

    // A transaction that writes: it waits for the database's writer lock at once, so
    // writing units follow one another as on SQLite and a count read in one stays true
    // until its commit.
    virtual void beginWrite() = 0;
    // A transaction that only reads, all of it from one snapshot.
    virtual void beginRead() = 0;
    virtual void commit() = 0;
    // Undoes the open transaction, if any; never throws.
    virtual void rollback() noexcept = 0;
    virtual bool inTransaction() const = 0;

    // Asked now and then while a statement runs or waits for a lock: true stops it.
    // Empty: statements run to their end.
    virtual void setStopCheck(std::function<bool()> check) = 0;

    // A number that changes with every commit of any connection to the database,
    // read at the start of the open transaction's snapshot; nullopt where the backend
    // has none, and then nothing may be kept across data versions.
    virtual std::optional<uint64_t> dataVersion() = 0;

    // False once the connection is lost for good (a database server that went away).
    virtual bool usable() const { return true; }

    // The SQLite handle of an SQLite connection (its authorizer, functions, online backup); nullptr otherwise.
    virtual sqlite3* sqliteHandle() const { return nullptr; }
};

}  // namespace quorvel::backend
