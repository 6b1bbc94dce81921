#include "core/SessionTriggers.h"

#include "common/SqlQuote.h"
#include "core/Connection.h"
#include "core/Statement.h"
#include "sql/AsciiCase.h"

#include <string>

namespace quorvel::server {
namespace {

const Caller* callerOf(sqlite3_context* context) {
    return static_cast<const Connection*>(sqlite3_user_data(context))->caller();
}

void resultText(sqlite3_context* context, const std::string& text) {
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void callerAccount(sqlite3_context* context, int, sqlite3_value**) {
    if (const Caller* caller = callerOf(context))
        resultText(context, caller->account);
    else
        sqlite3_result_null(context);
}

void callerName(sqlite3_context* context, int, sqlite3_value**) {
    if (const Caller* caller = callerOf(context))
        resultText(context, caller->name);
    else
        sqlite3_result_null(context);
}

void callerIsAdministrator(sqlite3_context* context, int, sqlite3_value**) {
    const Caller* caller = callerOf(context);
    sqlite3_result_int(context, !caller || caller->isAdministrator() ? 1 : 0);
}

void refuse(sqlite3_context* context, int, sqlite3_value** argv) {
    const auto* why = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    static_cast<Connection*>(sqlite3_user_data(context))->noteRefusal(why ? why : "refused");
    sqlite3_result_error(context, why ? why : "refused", -1);
}

// Every column of Operator but the password stays as it was.
std::string othersUnchanged(Connection& c) {
    std::string unchanged;
    Statement columns(c.handle(), "SELECT name FROM pragma_table_info('Operator')");
    while (columns.step()) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(columns.handle(), 0));
        if (sql::equalsIgnoreCase(name, "OperatorPassword")) continue;
        const std::string column = quoteIdentifier(name);
        unchanged += " OR NEW." + column + " IS NOT OLD." + column;
    }
    return unchanged;
}

}  // namespace

void registerCallerFunctions(sqlite3* db, Connection& connection) {
    void* self = &connection;
    sqlite3_create_function(db, "qv_caller_account", 0, SQLITE_UTF8, self, callerAccount, nullptr, nullptr);
    sqlite3_create_function(db, "qv_caller_name", 0, SQLITE_UTF8, self, callerName, nullptr, nullptr);
    sqlite3_create_function(db, "qv_caller_is_administrator", 0, SQLITE_UTF8, self, callerIsAdministrator, nullptr,
                            nullptr);
    sqlite3_create_function(db, "qv_refuse", 1, SQLITE_UTF8, self, refuse, nullptr, nullptr);
}

void ensureSessionTriggers(Connection& c) {
    const std::string stamp = std::string("CREATE TRIGGER IF NOT EXISTS ") + kSyslogStampTrigger +
                              " AFTER INSERT ON syslog WHEN qv_caller_account() IS NOT NULL BEGIN "
                              "UPDATE syslog SET masteraccount=qv_caller_account(), mastername=qv_caller_name() "
                              "WHERE rowid=NEW.rowid; END";
    const std::string ownPassword =
        std::string("CREATE TRIGGER IF NOT EXISTS ") + kOwnPasswordTrigger +
        " BEFORE UPDATE ON Operator WHEN NOT qv_caller_is_administrator() AND "
        "(OLD.OperatorId IS NOT qv_caller_account()" +
        othersUnchanged(c) +
        ") BEGIN SELECT qv_refuse('only the administrator role may change an operator other than the own "
        "password'); END";
    c.atomically([&] {
        c.exec(stamp);
        c.exec(ownPassword);
    });
}

}  // namespace quorvel::server
