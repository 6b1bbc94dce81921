#pragma once
// One database connection and the operations the middleware needs on it: the
// client's SQL Server text translated for the backend and judged for its session.
#include "backend/BackendConnection.h"
#include "core/AccessRules.h"
#include "core/PagedTotals.h"
#include "middleware.pb.h"
#include "sql/Tokenizer.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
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

// A backend's failure as the client sees it: what the database refused the session's
// role is NOT_ALLOWED, anything else SQL_FAILED.
inline CallError failedStatement(const backend::DatabaseError& e) {
    return CallError(e.refused() ? mw::NOT_ALLOWED : mw::SQL_FAILED, e.what());
}

class Statement;

class Connection {
public:
    explicit Connection(std::unique_ptr<backend::BackendConnection> db);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    backend::BackendConnection& backend() const { return *db_; }
    sql::Dialect dialect() const { return db_->dialect(); }

    // While one lives, statements prepared on the connection may use the server's
    // password table; outside it every statement naming it is refused.
    class SecretAccess {
    public:
        explicit SecretAccess(Connection& c) : c_(c), was_(c.secretsOpen_) { c_.secretsOpen_ = true; }
        ~SecretAccess() { c_.secretsOpen_ = was_; }
        SecretAccess(const SecretAccess&) = delete;
        SecretAccess& operator=(const SecretAccess&) = delete;

    private:
        Connection& c_;
        bool was_;
    };

    // Asked now and then while a statement runs or waits for the write lock: true
    // stops it (SQLite then fails it as interrupted or busy). Empty: statements run
    // to their end, and wait for the lock as long as any connection does.
    void setStopCheck(std::function<bool()> check) { db_->setStopCheck(std::move(check)); }
    bool inTransaction() const { return db_->inTransaction(); }

    // The session the client's statements are judged for (its rules, its audit
    // stamp); nullptr: none, the server's own rules (everything allowed).
    void actFor(const Caller* caller) { caller_ = caller; }
    // A statement of the backend's text, prepared for the session acted for.
    std::unique_ptr<backend::BackendStatement> prepare(const std::string& backendText);
    const Caller* caller() const { return caller_; }

    // Runs fn with every statement it prepares judged as the client's; a refused one
    // throws NOT_ALLOWED naming what was refused.
    template <class Fn>
    auto asClient(Fn&& fn) -> decltype(fn());

    // True, once, after a statement wrote the operators or their accounts; on PostgreSQL
    // also after any connection, other servers' included, committed such a write.
    bool takeOperatorsChanged();
    // True, once, after another connection committed a write of the operators or their
    // accounts (PostgreSQL announces them; on SQLite the server sees its own statements).
    bool heardOperatorsChanged();

    // Runs the server's own text in the backend's dialect that takes no parameters
    // and returns no rows.
    void exec(const std::string& backendText);

    // Transactions the caller ends itself: one that writes takes the write lock at once,
    // one that reads sees one snapshot. The rollback never throws.
    void beginWrite();
    void beginRead();
    void commit();
    void rollback() noexcept;

    // Runs fn as one unit: inside an open transaction as a savepoint, otherwise
    // in a transaction of its own that takes the write lock at once.
    void atomically(const std::function<void()>& fn);

    // The client's SQL Server text as the backend's statements; text it may not run on
    // PostgreSQL is refused NOT_ALLOWED, text that does not translate UNSUPPORTED_SQL.
    std::vector<std::string> translate(const std::string& sqlServerText,
                                       sql::Placeholders placeholders = sql::Placeholders::Refused) const;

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
    // that would pass the reply cap ends early. sink returns false to stop. The sink may
    // take the block or leave rows in it; what it leaves is cleared and filled again.
    void queryInBlocks(const std::string& sqlServerText, int blockSize, const std::function<bool(mw::Dataset&&)>& sink);

    // The totals of the selects paged on this connection.
    PagedTotals& pagedTotals() { return pagedTotals_; }
    // The version of the data the open transaction reads, which begins its snapshot:
    // it changes with every commit of any connection, this one's included. nullopt
    // where the backend keeps none.
    std::optional<uint64_t> dataVersion();

private:
    // Sets whether statements prepared now are the client's, until the scope ends.
    class Judging {
    public:
        Judging(Connection& c, bool client) : flag_(c.judgingClient_), was_(flag_) { flag_ = client; }
        ~Judging() { flag_ = was_; }
        Judging(const Judging&) = delete;
        Judging& operator=(const Judging&) = delete;

    private:
        bool& flag_;
        bool was_;
    };

    // Runs fn as the server's own work: its statements are not judged as the client's,
    // and a backend failure surfaces as SQL_FAILED.
    template <class Fn>
    auto asServer(Fn&& fn) -> decltype(fn()) {
        Judging judging(*this, false);
        try {
            return fn();
        } catch (const backend::DatabaseError& e) {
            throw failedStatement(e);
        }
    }

    static int authorize(void* self, int action, const char* first, const char* second, const char* database,
                         const char* trigger);
    // Who the statements prepared now run as where the backend checks it.
    backend::SessionIdentity identity() const;
    int64_t executeAsClient(const std::string& sqlServerText);
    void queryAsClient(const std::string& sqlServerText, int blockSize, const std::function<bool(mw::Dataset&&)>& sink);

    std::unique_ptr<backend::BackendConnection> db_;
    bool secretsOpen_ = false;
    const Caller* caller_ = nullptr;
    bool judgingClient_ = false;
    bool operatorsChanged_ = false;
    std::string refusal_;  // why the authorizer refused the last client statement
    PagedTotals pagedTotals_;
};

template <class Fn>
auto Connection::asClient(Fn&& fn) -> decltype(fn()) {
    Judging judging(*this, true);
    refusal_.clear();
    try {
        return fn();
    } catch (const CallError&) {
        if (refusal_.empty()) throw;
        throw CallError(mw::NOT_ALLOWED, std::exchange(refusal_, {}));
    }
}

}  // namespace quorvel::server
