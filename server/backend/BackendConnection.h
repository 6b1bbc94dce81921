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
    explicit DatabaseError(const std::string& text, bool refused = false)
        : std::runtime_error(text), refused_(refused) {}
    // The database refused the session's role what it asked.
    bool refused() const { return refused_; }

private:
    bool refused_;
};

// Who the statements run as, where the backend checks it itself (PostgreSQL's roles and
// the audit trigger's settings); SQLite asks the server's rules instead.
struct SessionIdentity {
    std::string role;  // the database role of the session's operator; empty: the server's own login
    std::string account;
    std::string name;
    std::string clock;  // the local date-time getdate() answers while a test holds the clock; empty: the database's
    bool operator==(const SessionIdentity&) const = default;
};

class BackendConnection {
public:
    virtual ~BackendConnection() = default;

    virtual sql::Dialect dialect() const = 0;

    // Statements prepared and texts run from now on run as identity.
    virtual void actAs(const SessionIdentity& identity) { (void)identity; }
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

    // Asks to hear of commits that announce a change on channel, of any connection to
    // the database (other servers' included) and this one's.
    virtual void listen(const std::string& channel) { (void)channel; }
    // Whether such a commit was heard since last asked; false where the backend
    // announces nothing (one SQLite server sees every statement itself).
    virtual bool heard(const std::string& channel) {
        (void)channel;
        return false;
    }

    // False once the connection is lost for good (a database server that went away).
    virtual bool usable() const { return true; }

    // The SQLite handle of an SQLite connection (its authorizer, functions, online backup); nullptr otherwise.
    virtual sqlite3* sqliteHandle() const { return nullptr; }
};

}  // namespace quorvel::backend
