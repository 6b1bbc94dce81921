#pragma once
// One connection to a PostgreSQL database through libpq. Every wait for the server
// asks the stop check now and then and cancels the running statement when it says so.
#include "backend/BackendConnection.h"

#include <libpq-fe.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace quorvel::backend {

class PostgresStatement;

class PostgresConnection : public BackendConnection {
public:
    // url: a libpq connection URI (postgresql://…) or keyword/value string.
    explicit PostgresConnection(const std::string& url);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    sql::Dialect dialect() const override { return sql::Dialect::Postgres; }
    void actAs(const SessionIdentity& identity) override { wanted_ = identity; }
    std::unique_ptr<BackendStatement> prepare(const std::string& text) override;
    void exec(const std::string& text) override;
    void beginWrite() override;
    void beginRead() override;
    void commit() override;
    void rollback() noexcept override;
    bool inTransaction() const override;
    void setStopCheck(std::function<bool()> check) override { stopCheck_ = std::move(check); }
    std::optional<uint64_t> dataVersion() override;
    void listen(const std::string& channel) override;
    bool heard(const std::string& channel) override;
    bool usable() const override { return PQstatus(conn_) == CONNECTION_OK; }

    // Sets the connection's role and caller settings to identity's, unless they are already;
    // nothing may be streaming.
    void apply(const SessionIdentity& identity);

    PGconn* handle() const { return conn_; }
    // The connection's parameters as a libpq keyword/value string, without its password,
    // for the database's own tools (which find the password where libpq does).
    std::string parametersWithoutPassword() const;
    // What a table's column is declared as, where a server's domain says more than the
    // type PostgreSQL reports (which is the domain's base type).
    struct Declared {
        bool boolean = false;  // qv_bit
        int width = 0;         // qv_text_<width>
        std::string name;      // as declared, where the column's comment keeps it
    };
    // nullptr when the column has none of the domains.
    const Declared* declared(Oid table, int column) const;
    // The tables may have changed: their columns are read again before the next statement.
    void schemaChanged() { catalogStale_ = true; }
    // Notes a command's outcome: one that created, altered or dropped something changes the schema.
    void noteCommand(PGresult* result);
    // The next result of what was sent, waiting as long as the stop check allows;
    // nullptr when the results are over.
    PGresult* nextResult();
    // Reads and drops every result still to come.
    void drain() noexcept;
    // One statement at a time streams its rows; before the connection sends anything
    // else, the rest of them are read into that statement.
    void streaming(PostgresStatement* statement) { streaming_ = statement; }
    void stoppedStreaming(const PostgresStatement* statement) {
        if (streaming_ == statement) streaming_ = nullptr;
    }
    void readStreamingRest();
    // The connection's error, for a send that failed.
    std::string error() const;

private:
    // Runs text and returns the status of its last result; throws on any error.
    std::string run(const std::string& text);

    void readCatalog();

    PGconn* conn_ = nullptr;
    SessionIdentity wanted_;
    // As the connection has it; unknown after a rollback, which undoes settings made in it.
    std::optional<SessionIdentity> applied_;
    std::set<std::string> heard_;
    // The last snapshot dataVersion() read, and its number on this connection.
    std::string snapshot_;
    uint64_t snapshotVersion_ = 0;
    PostgresStatement* streaming_ = nullptr;
    std::map<std::pair<Oid, int>, Declared> declared_;
    bool catalogStale_ = true;
    std::function<bool()> stopCheck_;
};

// The failure of a result: the server's message without libpq's "ERROR:" prefix, and
// whether the session's role was refused.
DatabaseError failureOf(const PGresult* result);

}  // namespace quorvel::backend
