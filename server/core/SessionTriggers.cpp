/*
 * Stamps each new syslog row with the account and name of the session's operator, inside the
 * database. On SQLite the trigger calls two functions that registerCallerFunctions ties to a
 * Connection, so an insert into syslog fails on a connection that lacks them. With no caller they
 * return NULL and the row keeps the values it was inserted with.
 */
#include "core/SessionTriggers.h"

#include "core/Connection.h"

#include <string>

namespace quorvel::server {
namespace {

const Caller* callerOf(sqlite3_context* context) {
    return static_cast<const Connection*>(sqlite3_user_data(context))->caller();
}

void resultText(sqlite3_context* context, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller may change afterwards.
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

}  // namespace

// SQLite keeps the bare pointer, so the Connection must stay at its address for as long as db can
// run these functions. They are not marked deterministic, as their result changes with the caller.
void registerCallerFunctions(sqlite3* db, Connection& connection) {
    void* self = &connection;
    sqlite3_create_function(db, "qv_caller_account", 0, SQLITE_UTF8, self, callerAccount, nullptr, nullptr);
    sqlite3_create_function(db, "qv_caller_name", 0, SQLITE_UTF8, self, callerName, nullptr, nullptr);
}

void ensureSessionTriggers(Connection& c) {
    if (c.dialect() == sql::Dialect::Postgres) {
        // The caller functions read what the server sets on the connection for each session.
        c.exec(std::string("CREATE OR REPLACE FUNCTION ") + kSyslogStampTrigger +
               "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
               "IF qv_caller_account() IS NOT NULL THEN "
               "NEW.masteraccount := qv_caller_account(); NEW.mastername := qv_caller_name(); END IF; "
               "RETURN NEW; END $$; "
               "CREATE OR REPLACE TRIGGER " +
               kSyslogStampTrigger + " BEFORE INSERT ON syslog FOR EACH ROW EXECUTE FUNCTION " + kSyslogStampTrigger +
               "()");
        return;
    }
    // An SQLite trigger cannot assign to NEW as the PostgreSQL one does, so the row is updated by
    // rowid once it is in. IF NOT EXISTS leaves a trigger of this name as it is, even when its
    // text differs.
    const std::string stamp = std::string("CREATE TRIGGER IF NOT EXISTS ") + kSyslogStampTrigger +
                              " AFTER INSERT ON syslog WHEN qv_caller_account() IS NOT NULL BEGIN "
                              "UPDATE syslog SET masteraccount=qv_caller_account(), mastername=qv_caller_name() "
                              "WHERE rowid=NEW.rowid; END";
    c.exec(stamp);
}

}  // namespace quorvel::server
