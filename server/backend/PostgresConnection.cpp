/*
 * Runs the backend's statements over one libpq connection. Such a connection carries one command
 * at a time, so a statement still streaming its rows is remembered in streaming_ and read to its
 * end before another command goes out. run sends text and collects its results through nextResult,
 * which also serves the stop check while it waits. The wanted identity is sent only when it
 * differs from applied_, which is forgotten after a rollback. Column declarations come from the
 * catalog, read again before a prepare once they are stale.
 */
#include "backend/PostgresConnection.h"

#include "backend/PostgresStatement.h"
#include "sql/ColumnLimits.h"

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace quorvel::backend {
namespace {

// Every server's writing units take this one lock of the database (an advisory lock,
// held to the end of the transaction).
constexpr const char* kWriterLock = "SELECT pg_advisory_xact_lock(7146375)";
// How often a wait looks at the stop check.
constexpr int kPollMilliseconds = 5;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// libpq ends its messages with a newline, which has no place in an exception's text.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

DatabaseError failureOf(const PGresult* result) {
    // The limits of a column's type, in SQL Server's words as SQLite's limit triggers give them.
    const std::string_view state = PQresultErrorField(result, PG_DIAG_SQLSTATE) ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : "";
    const char* constraint = PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME);
    // State 23514 is any failed CHECK, so the constraint's name decides; other checks fall through
    // to the server's own message below.
    if (state == "23514" && constraint && sql::isWidthCheck(constraint)) {
        if (const auto column = sql::widthCheckColumn(constraint))
            return DatabaseError(sql::truncationRefusal(column->first, column->second));
        return DatabaseError("String or binary data would be truncated.");
    }
    if (state == "22001") return DatabaseError("String or binary data would be truncated.");
    if (state == "22003") return DatabaseError("Arithmetic overflow error converting expression to data type int.");
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    // The primary message comes without the "ERROR:" prefix that the full text has, and the full
    // text serves when there is none.
    return DatabaseError(primary ? primary : trimmed(PQresultErrorMessage(result)),
                         state == "42501" /* insufficient_privilege */);
}

PostgresConnection::PostgresConnection(const std::string& url) {
    conn_ = PQconnectdb(url.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        // The message is copied before PQfinish frees it. The connection is closed here because a
        // constructor that throws gets no destructor call.
        const std::string message = conn_ ? trimmed(PQerrorMessage(conn_)) : "out of memory";
        PQfinish(conn_);
        conn_ = nullptr;
        throw DatabaseError("cannot connect to the PostgreSQL database: " + message);
    }
    // Without a processor of its own, libpq prints the server's notices to stderr.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // Texts travel as UTF-8 and date-times in ISO form, whatever the database's defaults.
    run("SET client_encoding TO 'UTF8'; SET DateStyle TO 'ISO, YMD'; SET IntervalStyle TO 'postgres'");
}

PostgresConnection::~PostgresConnection() { PQfinish(conn_); }

std::string PostgresConnection::parametersWithoutPassword() const {
    std::string parameters;
    PQconninfoOption* options = PQconninfo(conn_);
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
        if (!o->val || !*o->val || std::string_view(o->keyword) == "password") continue;
        std::string value;
        for (const char* c = o->val; *c; ++c) {
            // Inside the quotes a quote or backslash needs a backslash before it: a'b becomes
            // 'a\'b'.
            if (*c == '\'' || *c == '\\') value += '\\';
            value += *c;
        }
        parameters += std::string(parameters.empty() ? "" : " ") + o->keyword + "='" + value + "'";
    }
    PQconninfoFree(options);
    return parameters;
}

std::unique_ptr<BackendStatement> PostgresConnection::prepare(const std::string& text) {
    // Read before the statement streams its rows, which keeps the connection busy.
    if (catalogStale_) readCatalog();
    return std::make_unique<PostgresStatement>(*this, text, wanted_);
}

void PostgresConnection::readCatalog() {
    // PQexec throws away results not yet fetched, so a streaming statement must take its rows
    // first.
    readStreamingRest();
    Result r(PQexec(conn_,
                    "SELECT a.attrelid, a.attnum, t.typname, d.description FROM pg_attribute a "
                    "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_type t ON t.oid = a.atttypid "
                    "LEFT JOIN pg_description d ON d.objoid = a.attrelid AND d.objsubid = a.attnum "
                    "AND d.classoid = 'pg_class'::regclass "
                    "WHERE c.relnamespace IN (SELECT oid FROM pg_namespace WHERE nspname = ANY (current_schemas(false))) "
                    "AND a.attnum > 0 AND NOT a.attisdropped"));
    // In a failed transaction nothing can be read: the next statement tries again.
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) return;
    // Cleared only after the query succeeded; until then the earlier declarations stay in use.
    declared_.clear();
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        const std::string_view type = PQgetvalue(r.get(), row, 2);
        Declared d;
        d.boolean = type == "qv_bit";
        // The digits after the prefix are the width: qv_text_30 gives 30.
        if (type.starts_with("qv_text_")) d.width = std::atoi(type.data() + std::strlen("qv_text_"));
        // A column without a description gives NULL, which PQgetvalue returns as an empty string.
        d.name = PQgetvalue(r.get(), row, 3);
        declared_[{static_cast<Oid>(std::strtoul(PQgetvalue(r.get(), row, 0), nullptr, 10)),
                   std::atoi(PQgetvalue(r.get(), row, 1))}] = d;
    }
    catalogStale_ = false;
}

// The pointer leads into declared_ and is valid only until readCatalog next clears the map.
const PostgresConnection::Declared* PostgresConnection::declared(Oid table, int column) const {
    const auto found = declared_.find({table, column});
    return found == declared_.end() ? nullptr : &found->second;
}

std::string PostgresConnection::error() const { return trimmed(PQerrorMessage(conn_)); }

// Waits in steps of at most 5 ms, so the stop check is asked even while the server sends nothing.
// Returns nullptr once the command has no more results, and callers must read that far before they
// send another.
PGresult* PostgresConnection::nextResult() {
    bool cancelled = false;
    while (PQisBusy(conn_)) {
        pollfd fd{PQsocket(conn_), POLLIN, 0};
        if (poll(&fd, 1, kPollMilliseconds) < 0 && errno != EINTR) break;
        if (!PQconsumeInput(conn_)) break;
        if (!cancelled && stopCheck_ && stopCheck_()) {
            // The server ends the statement with an error, which the caller then reads.
            if (PGcancel* cancel = PQgetCancel(conn_)) {
                char buffer[256];
                PQcancel(cancel, buffer, sizeof buffer);
                PQfreeCancel(cancel);
            }
            // The cancel goes out once; the loop then goes on waiting, since the statement may
            // still finish before the request reaches it.
            cancelled = true;
        }
    }
    return PQgetResult(conn_);
}

void PostgresConnection::readStreamingRest() {
    // streaming_ is emptied before readRest runs, so a call that throws or comes back here does
    // not start it again.
    if (PostgresStatement* statement = std::exchange(streaming_, nullptr)) statement->readRest();
}

void PostgresConnection::drain() noexcept {
    while (PGresult* r = nextResult()) PQclear(r);
}

std::string PostgresConnection::run(const std::string& text) {
    readStreamingRest();
    if (!PQsendQuery(conn_, text.c_str())) throw DatabaseError(error());
    std::string status;
    std::optional<DatabaseError> failure;
    // Reads on after a failure, as libpq takes no new command until the results are used up. The
    // first failure is thrown at the end; otherwise the last command's tag is returned.
    while (PGresult* raw = nextResult()) {
        Result r(raw);
        const auto kind = PQresultStatus(r.get());
        if (kind == PGRES_FATAL_ERROR || kind == PGRES_BAD_RESPONSE) {
            if (!failure) failure = failureOf(r.get());
        } else {
            status = PQcmdStatus(r.get());
            noteCommand(r.get());
        }
    }
    if (failure) throw *failure;
    return status;
}

void PostgresConnection::exec(const std::string& text) {
    readStreamingRest();
    apply(wanted_);
    run(text);
}

void PostgresConnection::apply(const SessionIdentity& identity) {
    // A failed transaction takes nothing but its end, which undoes the settings anyway.
    if (applied_ == identity || PQtransactionStatus(conn_) == PQTRANS_INERROR) return;
    // The role of the login itself is "none".
    const char* values[] = {identity.role.empty() ? "none" : identity.role.c_str(), identity.account.c_str(),
                            identity.name.c_str(), identity.clock.c_str()};
    // The false makes each setting last for the session, beyond the transaction's commit.
    Result r(PQexecParams(conn_,
                          "SELECT set_config('role', $1, false), set_config('qv.caller_account', $2, false), "
                          "set_config('qv.caller_name', $3, false), set_config('qv.clock', $4, false)",
                          4, nullptr, values, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) throw failureOf(r.get());
    // Recorded only after success, so a failed attempt is repeated next time.
    applied_ = identity;
}

std::optional<uint64_t> PostgresConnection::dataVersion() {
    // Two snapshots that read alike (the transactions they see as done and as under way)
    // see the same data: the version moves whenever the snapshot does.
    readStreamingRest();
    Result r(PQexec(conn_, "SELECT pg_current_snapshot()::text"));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) throw failureOf(r.get());
    const std::string snapshot = PQgetvalue(r.get(), 0, 0);
    // For example, "100:104:100,102" becomes "100:104:100" when transaction 102 ends, and the
    // version goes up by one. A transaction that rolled back moves it too, which costs a needless
    // reread but never hides a change.
    if (snapshot != snapshot_) {
        snapshot_ = snapshot;
        ++snapshotVersion_;
    }
    return snapshotVersion_;
}

void PostgresConnection::listen(const std::string& channel) {
    // Quoting keeps the channel's case, which an unquoted name would lose.
    std::unique_ptr<char, decltype(&PQfreemem)> name(PQescapeIdentifier(conn_, channel.data(), channel.size()),
                                                     &PQfreemem);
    if (!name) throw DatabaseError(error());
    run("LISTEN " + std::string(name.get()));
}

bool PostgresConnection::heard(const std::string& channel) {
    // Announcements wait in the socket until read; reading takes no round trip.
    PQconsumeInput(conn_);
    while (PGnotify* notice = PQnotifies(conn_)) {
        // Names of other channels stay in heard_ until they are asked for.
        heard_.insert(notice->relname);
        PQfreemem(notice);
    }
    return heard_.erase(channel) > 0;
}

void PostgresConnection::noteCommand(PGresult* result) {
    const std::string_view command = PQcmdStatus(result);
    if (command.starts_with("CREATE") || command.starts_with("ALTER") || command.starts_with("DROP") ||
        command.starts_with("COMMENT"))
        schemaChanged();
    // ROLLBACK and ROLLBACK TO undo the settings made since.
    if (command == "ROLLBACK") applied_.reset();
}

void PostgresConnection::beginWrite() {
    try {
        // READ COMMITTED gives each statement a new snapshot, so those after the lock see what the
        // previous writer committed. One snapshot for the whole transaction would date from before
        // the wait.
        run(std::string("BEGIN ISOLATION LEVEL READ COMMITTED; ") + kWriterLock);
    } catch (...) {
        // BEGIN may have succeeded although the wait for the lock was stopped, so the transaction
        // is undone here.
        rollback();
        throw;
    }
}

void PostgresConnection::beginRead() { run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); }

// The server reports no error in that case; the command tag is the only sign.
void PostgresConnection::commit() {
    // A transaction that failed ends with ROLLBACK even when asked to commit.
    if (run("COMMIT") == "ROLLBACK")
        throw DatabaseError("the transaction failed earlier and was rolled back; nothing of it was kept");
}

void PostgresConnection::rollback() noexcept {
    if (!inTransaction()) return;
    try {
        readStreamingRest();
    } catch (...) {
        // The rest could not be read in order, so it is discarded; ROLLBACK cannot be sent while
        // results are pending.
        drain();
    }
    // This ROLLBACK bypasses run and therefore noteCommand, so the settings are forgotten here.
    applied_.reset();
    if (PQsendQuery(conn_, "ROLLBACK")) drain();
}

bool PostgresConnection::inTransaction() const {
    const auto status = PQtransactionStatus(conn_);
    // ACTIVE, a command still under way, counts too, so rollback also clears up after a statement
    // that is streaming.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

}  // namespace quorvel::backend
