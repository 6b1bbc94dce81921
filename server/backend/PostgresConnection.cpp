#include "backend/PostgresConnection.h"

#include "backend/PostgresStatement.h"

#include <poll.h>

#include <cstdlib>
#include <memory>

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

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

std::string errorOf(const PGresult* result) {
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    if (primary) return primary;
    return trimmed(PQresultErrorMessage(result));
}

PostgresConnection::PostgresConnection(const std::string& url) {
    conn_ = PQconnectdb(url.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const std::string message = conn_ ? trimmed(PQerrorMessage(conn_)) : "out of memory";
        PQfinish(conn_);
        conn_ = nullptr;
        throw DatabaseError("cannot connect to the PostgreSQL database: " + message);
    }
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // Texts travel as UTF-8 and date-times in ISO form, whatever the database's defaults.
    run("SET client_encoding TO 'UTF8'; SET DateStyle TO 'ISO, YMD'; SET IntervalStyle TO 'postgres'");
}

PostgresConnection::~PostgresConnection() { PQfinish(conn_); }

std::unique_ptr<BackendStatement> PostgresConnection::prepare(const std::string& text) {
    // Looked up before any statement streams its rows, which keeps the connection busy.
    if (!bitType_) {
        Result r(PQexec(conn_, "SELECT coalesce(to_regtype('qv_bit')::oid, 0)"));
        if (PQresultStatus(r.get()) == PGRES_TUPLES_OK) bitType_ = static_cast<Oid>(std::atoll(PQgetvalue(r.get(), 0, 0)));
    }
    return std::make_unique<PostgresStatement>(*this, text);
}

std::string PostgresConnection::error() const { return trimmed(PQerrorMessage(conn_)); }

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
            cancelled = true;
        }
    }
    return PQgetResult(conn_);
}

void PostgresConnection::drain() noexcept {
    while (PGresult* r = nextResult()) PQclear(r);
}

std::string PostgresConnection::run(const std::string& text) {
    if (!PQsendQuery(conn_, text.c_str())) throw DatabaseError(error());
    std::string status;
    std::string failure;
    while (PGresult* raw = nextResult()) {
        Result r(raw);
        const auto kind = PQresultStatus(r.get());
        if (kind == PGRES_FATAL_ERROR || kind == PGRES_BAD_RESPONSE) {
            if (failure.empty()) failure = errorOf(r.get());
        } else {
            status = PQcmdStatus(r.get());
        }
    }
    if (!failure.empty()) throw DatabaseError(failure);
    return status;
}

void PostgresConnection::exec(const std::string& text) { run(text); }

void PostgresConnection::beginWrite() {
    run("BEGIN ISOLATION LEVEL READ COMMITTED");
    try {
        run(kWriterLock);
    } catch (...) {
        rollback();
        throw;
    }
}

void PostgresConnection::beginRead() { run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); }

void PostgresConnection::commit() {
    // A transaction that failed ends with ROLLBACK even when asked to commit.
    if (run("COMMIT") == "ROLLBACK")
        throw DatabaseError("the transaction failed earlier and was rolled back; nothing of it was kept");
}

void PostgresConnection::rollback() noexcept {
    if (!inTransaction()) return;
    if (PQsendQuery(conn_, "ROLLBACK")) drain();
}

bool PostgresConnection::inTransaction() const {
    const auto status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

}  // namespace quorvel::backend
