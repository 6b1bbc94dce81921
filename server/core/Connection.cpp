#include "core/Connection.h"

#include "common/Clock.h"
#include "core/ReplySize.h"
#include "core/ServerSecrets.h"
#include "core/SessionTriggers.h"
#include "core/Statement.h"
#include "sql/AsciiCase.h"
#include "sql/DateTime.h"
#include "sql/StatementKind.h"
#include "sql/TokenNesting.h"
#include "sql/Translator.h"

#include <algorithm>
#include <memory>

namespace quorvel::server {

namespace {

// Announced by the database when a commit changed the operators or their accounts
// (the triggers of the PostgreSQL access rules).
constexpr const char* kOperatorsChannel = "qv_operators";

bool startsWithWord(const std::string& text, std::string_view word) {
    return text.size() > word.size() && sql::equalsIgnoreCase(std::string_view(text).substr(0, word.size()), word) &&
           (text[word.size()] == ' ' || text[word.size()] == '\n' || text[word.size()] == '\t');
}

}  // namespace

Connection::Connection(std::unique_ptr<backend::BackendConnection> db) : db_(std::move(db)) {
    if (sqlite3* handle = db_->sqliteHandle()) {
        registerCallerFunctions(handle, *this);
        sqlite3_set_authorizer(handle, &Connection::authorize, this);
    }
    db_->listen(kOperatorsChannel);
}

Connection::~Connection() = default;

int Connection::authorize(void* self, int action, const char* first, const char* second, const char* database,
                          const char* trigger) {
    auto& c = *static_cast<Connection*>(self);
    // The password table is closed to every statement, the server's own included,
    // but the password code's.
    if (guardServerSecrets(&c.secretsOpen_, action, first, second, database, trigger) != SQLITE_OK) {
        if (c.judgingClient_)
            c.refusal_ = std::string("no session may use the server's password table ") + kPasswordTable;
        return SQLITE_DENY;
    }
    if (changesOperators(action, first)) c.operatorsChanged_ = true;
    if (!c.judgingClient_ || !c.caller_) return SQLITE_OK;
    auto refusal = judge(*c.caller_, action, first, second, trigger);
    if (!refusal) return SQLITE_OK;
    c.refusal_ = std::move(*refusal);
    return SQLITE_DENY;
}

backend::SessionIdentity Connection::identity() const {
    backend::SessionIdentity identity;
    if (clockFixed()) identity.clock = sql::canonicalDateTime(sql::currentLocalDateTime());
    if (!caller_) return identity;
    // The audit trigger stamps the caller on the server's own statements too, as on SQLite.
    identity.account = caller_->account;
    identity.name = caller_->name;
    if (judgingClient_) identity.role = caller_->isAdministrator() ? kAdministratorRole : kDeskRole;
    return identity;
}

std::unique_ptr<backend::BackendStatement> Connection::prepare(const std::string& backendText) {
    db_->actAs(identity());
    return db_->prepare(backendText);
}

void Connection::exec(const std::string& backendText) {
    asServer([&] {
        db_->actAs(identity());
        db_->exec(backendText);
    });
}

bool Connection::takeOperatorsChanged() {
    const bool heard = heardOperatorsChanged();
    return std::exchange(operatorsChanged_, false) || heard;
}

bool Connection::heardOperatorsChanged() { return db_->heard(kOperatorsChannel); }

void Connection::beginWrite() {
    asServer([&] { db_->beginWrite(); });
}

void Connection::beginRead() {
    asServer([&] { db_->beginRead(); });
}

void Connection::commit() {
    asServer([&] { db_->commit(); });
}

void Connection::rollback() noexcept {
    Judging judging(*this, false);
    db_->rollback();
}

void Connection::atomically(const std::function<void()>& fn) {
    const bool nested = inTransaction();
    // Savepoints are the same for every role: they run as the connection acts now,
    // which spares PostgreSQL a change of role around each of a desk's statements.
    if (nested)
        asServer([&] { db_->exec("SAVEPOINT qv_unit"); });
    else
        beginWrite();
    try {
        fn();
    } catch (...) {
        // The statement may already have ended the transaction; undo only what is open.
        if (nested) {
            Judging judging(*this, false);
            try {
                db_->exec("ROLLBACK TO qv_unit; RELEASE qv_unit");
            } catch (const backend::DatabaseError&) {
                // the error being thrown says more than this one
            }
        } else {
            rollback();
        }
        throw;
    }
    if (nested)
        asServer([&] { db_->exec("RELEASE qv_unit"); });
    else
        commit();
}

std::optional<uint64_t> Connection::dataVersion() {
    return asServer([&] { return db_->dataVersion(); });
}

std::vector<std::string> Connection::translate(const std::string& sqlServerText, sql::Placeholders placeholders) const {
    try {
        const auto tokens = sql::tokenize(sqlServerText, placeholders);
        auto statements = sql::translate(tokens, dialect()).statements;
        if (statements.empty()) throw CallError(mw::BAD_REQUEST, "no SQL statement given");
        if (dialect() == sql::Dialect::Postgres) {
            for (std::span<const sql::Token> statement : sql::splitStatements(tokens))
                if (auto refusal = judgePostgresStatement(statement)) throw CallError(mw::NOT_ALLOWED, *refusal);
        }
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
            Statement stmt(*this, text);
            while (stmt.step()) {
            }
            if (stmt.writes()) changed = stmt.changes();
        }
        // What the administrator creates is open to the desk roles as the server's tables are.
        const bool creates = std::any_of(statements.begin(), statements.end(),
                                         [](const std::string& t) { return startsWithWord(t, "CREATE"); });
        if (dialect() == sql::Dialect::Postgres && creates)
            asServer([&] { Statement(*this, "SELECT qv_grant_session_rights()").step(); });
    };
    // Several statements are one unit. On PostgreSQL every write is one, so that it takes
    // the writer lock as SQLite's writes take theirs, and inside a transaction a failed
    // statement undoes only itself, as on SQLite and SQL Server.
    if (statements.size() == 1 && dialect() == sql::Dialect::Sqlite)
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
    Statement stmt(*this, statements.front());
    // Statements that return columns are reads even when they begin with WITH or PRAGMA.
    // PostgreSQL answers that only in a round trip of its own, which a select need not take.
    const bool surelyRead = dialect() == sql::Dialect::Postgres && sql::isSelectStatement(sqlServerText);
    if (!surelyRead && stmt.columnCount() == 0)
        throw CallError(mw::BAD_REQUEST, "the statement returns no result set");
    mw::Dataset header;  // fields only; the first block carries them to the client
    mw::Dataset block;
    ReplySize size;
    bool described = false;
    bool sentAny = false;
    auto flush = [&] {
        if (!sentAny) *block.mutable_fields() = header.fields();
        sentAny = true;
        const bool more = sink(std::move(block));
        // What the sink gave back is emptied, its rows' messages kept for the next block.
        block.Clear();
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
