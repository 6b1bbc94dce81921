#include "core/Connection.h"

#include "core/ReplySize.h"
#include "core/ServerSecrets.h"
#include "core/SessionTriggers.h"
#include "core/Statement.h"
#include "sql/SqliteFunctions.h"
#include "sql/Translator.h"

#include <algorithm>
#include <memory>

namespace quorvel::server {
namespace {

constexpr auto kBusyTimeout = std::chrono::seconds(15);
// Virtual machine steps between two looks at the stop check: well under a millisecond.
constexpr int kStepsBetweenChecks = 1000;

}  // namespace

Connection::Connection(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw CallError(mw::IO_FAILED, "cannot open database " + file.string() + ": " + message);
    }
    sqlite3_busy_handler(db_, &Connection::onBusy, this);
    sql::registerSqlServerFunctions(db_);
    registerCallerFunctions(db_, *this);
    sqlite3_set_authorizer(db_, &Connection::authorize, this);
    // A sign-in once answered must survive a power cut.
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF;");
}

Connection::~Connection() { sqlite3_close_v2(db_); }

int Connection::authorize(void* self, int action, const char* first, const char* second, const char* database,
                          const char* trigger) {
    auto& c = *static_cast<Connection*>(self);
    // The password table is closed to every statement, the server's own included,
    // but the password code's.
    if (guardServerSecrets(&c.secretsOpen_, action, first, second, database, trigger) != SQLITE_OK) {
        if (c.judgingClient_) c.refusal_ = "no session may use the server's password table";
        return SQLITE_DENY;
    }
    if (changesOperators(action, first)) c.operatorsChanged_ = true;
    if (!c.judgingClient_ || !c.caller_) return SQLITE_OK;
    auto refusal = judge(*c.caller_, action, first, second, trigger);
    if (!refusal) return SQLITE_OK;
    c.refusal_ = std::move(*refusal);
    return SQLITE_DENY;
}

void Connection::setStopCheck(std::function<bool()> check) {
    stopCheck_ = std::move(check);
    if (stopCheck_)
        sqlite3_progress_handler(db_, kStepsBetweenChecks, &Connection::onProgress, this);
    else
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

int Connection::onProgress(void* self) { return static_cast<Connection*>(self)->stopCheck_() ? 1 : 0; }

// Waits for another connection's write lock in short steps, so that a stopped call
// does not wait on for the whole busy time-out.
int Connection::onBusy(void* self, int attempts) {
    auto& c = *static_cast<Connection*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (attempts == 0) c.busySince_ = now;
    if (now - c.busySince_ >= kBusyTimeout || (c.stopCheck_ && c.stopCheck_())) return 0;
    sqlite3_sleep(std::min(1 << std::min(attempts, 6), 50));
    return 1;
}

void Connection::exec(const std::string& sqliteText) {
    Judging judging(*this, false);
    char* error = nullptr;
    if (sqlite3_exec(db_, sqliteText.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw CallError(mw::SQL_FAILED, message);
    }
}

void Connection::atomically(const std::function<void()>& fn) {
    const bool nested = inTransaction();
    exec(nested ? "SAVEPOINT qv_unit" : "BEGIN IMMEDIATE");
    try {
        fn();
    } catch (...) {
        // The statement may already have ended the transaction; undo only what is open.
        Judging judging(*this, false);
        if (nested) {
            sqlite3_exec(db_, "ROLLBACK TO qv_unit; RELEASE qv_unit", nullptr, nullptr, nullptr);
        } else if (inTransaction()) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        throw;
    }
    exec(nested ? "RELEASE qv_unit" : "COMMIT");
}

uint32_t Connection::dataVersion() {
    {
        // The server's own read, whichever call it serves: the schema cookie begins the snapshot.
        Judging judging(*this, false);
        Statement begin(db_, "PRAGMA schema_version");
        begin.step();
    }
    unsigned int version = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        throw CallError(mw::SQL_FAILED, "cannot read the database's data version");
    return version;
}

std::vector<std::string> Connection::translate(const std::string& sqlServerText) const {
    try {
        auto statements = sql::translateForSqlite(sqlServerText).statements;
        if (statements.empty()) throw CallError(mw::BAD_REQUEST, "no SQL statement given");
        return statements;
    } catch (const sql::TranslateError& e) {
        throw CallError(mw::UNSUPPORTED_SQL, e.what());
    }
}

int64_t Connection::execute(const std::string& sqlServerText) {
    return asClient([&] { return executeAsClient(sqlServerText); });
}

int64_t Connection::executeAsClient(const std::string& sqlServerText) {
    const auto statements = translate(sqlServerText);
    int64_t changed = 0;
    auto run = [&] {
        for (const auto& text : statements) {
            Statement stmt(db_, text);
            while (stmt.step()) {
            }
            if (!sqlite3_stmt_readonly(stmt.handle())) changed = sqlite3_changes64(db_);
        }
    };
    if (statements.size() == 1)
        run();
    else
        atomically(run);
    return changed;
}

mw::Dataset Connection::query(const std::string& sqlServerText) {
    mw::Dataset result;
    queryInBlocks(sqlServerText, 0, [&](mw::Dataset&& whole) {
        result = std::move(whole);
        return true;
    });
    return result;
}

mw::Dataset Connection::queryFirstRow(const std::string& sqlServerText) {
    mw::Dataset first;
    queryInBlocks(sqlServerText, 1, [&](mw::Dataset&& block) {
        first = std::move(block);
        return false;
    });
    return first;
}

void Connection::queryInBlocks(const std::string& sqlServerText, int blockSize,
                               const std::function<bool(mw::Dataset&&)>& sink) {
    asClient([&] { queryAsClient(sqlServerText, blockSize, sink); });
}

void Connection::queryAsClient(const std::string& sqlServerText, int blockSize,
                               const std::function<bool(mw::Dataset&&)>& sink) {
    const auto statements = translate(sqlServerText);
    // One result set answers one statement: of a longer text, either the statements
    // after the select would never run or those before it would run unasked.
    if (statements.size() != 1)
        throw CallError(mw::BAD_REQUEST,
                        "a read takes exactly one select; send other statements as commands or a batch");
    Statement stmt(db_, statements.front());
    // Statements that return columns are reads even when they begin with WITH or PRAGMA.
    if (stmt.columnCount() == 0) throw CallError(mw::BAD_REQUEST, "the statement returns no result set");
    mw::Dataset header;  // fields only; the first block carries them to the client
    mw::Dataset block;
    ReplySize size;
    bool described = false;
    bool sentAny = false;
    auto flush = [&] {
        if (!sentAny) *block.mutable_fields() = header.fields();
        sentAny = true;
        const bool more = sink(std::move(block));
        block = mw::Dataset();
        size = ReplySize();
        return more;
    };
    while (stmt.step()) {
        if (!described) {
            stmt.describe(header);
            size = ReplySize(header.ByteSizeLong());
            described = true;
        }
        stmt.readRow(header, block);
        const size_t rowBytes = ReplySize::of(block.rows(block.rows_size() - 1));
        if (blockSize > 0 && block.rows_size() > 1 && !size.fits(rowBytes)) {
            // The row opens the next block, so blocks of large rows stay under the cap.
            std::unique_ptr<mw::Row> row(block.mutable_rows()->ReleaseLast());
            if (!flush()) return;
            block.mutable_rows()->AddAllocated(row.release());
        }
        size.add(rowBytes);
        if (blockSize > 0 && block.rows_size() >= blockSize && !flush()) return;
    }
    if (!described) stmt.describe(header);  // no rows: declared types still describe the columns
    if (!sentAny || block.rows_size() > 0) flush();
}

}  // namespace quorvel::server
