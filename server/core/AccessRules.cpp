#include "core/AccessRules.h"

#include "core/SessionTriggers.h"
#include "sql/AsciiCase.h"

#include <sqlite3.h>

#include <initializer_list>
#include <string_view>

namespace quorvel::server {
namespace {

// Nobody includes the administrator: may() has no branch that lets it through.
enum class Who { Everyone, Administrator, Nobody };

bool may(Who who, const Caller& caller) {
    return who == Who::Everyone || (who == Who::Administrator && caller.isAdministrator());
}

// The size check comes first because substr() would otherwise hand a shorter text to the
// comparison; "qv" does not start with "qv_".
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && sql::equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Statements other than reads and row writes.
struct StatementRule {
    // An SQLite authorizer action code. judge() stops at the first rule with that code, so a
    // second entry for the same code would have no effect.
    int action;
    Who who;
    const char* refusal;
};

constexpr const char* kTransactionRefusal =
    "a statement may not begin, commit or roll back a transaction: use the transaction calls";
constexpr const char* kStructureRefusal = "only the administrator role may change the database's structure";
constexpr const char* kTemporaryRefusal =
    "this session may not create or drop temporary objects: they would outlive its call on a shared connection";

// A code without an entry here is allowed by judge(), so a new kind of statement to be refused
// needs its own line. SQLite reports temporary objects under separate codes, which is why CREATE
// TEMP TABLE is refused to an administrator who may run CREATE TABLE.
const StatementRule kStatementRules[] = {
    {SQLITE_ATTACH, Who::Nobody, "this session may not ATTACH a database"},
    {SQLITE_DETACH, Who::Nobody, "this session may not DETACH a database"},
    {SQLITE_TRANSACTION, Who::Nobody, kTransactionRefusal},
    {SQLITE_SAVEPOINT, Who::Nobody, kTransactionRefusal},
    {SQLITE_CREATE_TABLE, Who::Administrator, kStructureRefusal},
    {SQLITE_CREATE_INDEX, Who::Administrator, kStructureRefusal},
    {SQLITE_CREATE_TRIGGER, Who::Administrator, kStructureRefusal},
    {SQLITE_CREATE_VIEW, Who::Administrator, kStructureRefusal},
    {SQLITE_CREATE_VTABLE, Who::Administrator, kStructureRefusal},
    {SQLITE_DROP_TABLE, Who::Administrator, kStructureRefusal},
    {SQLITE_DROP_INDEX, Who::Administrator, kStructureRefusal},
    {SQLITE_DROP_TRIGGER, Who::Administrator, kStructureRefusal},
    {SQLITE_DROP_VIEW, Who::Administrator, kStructureRefusal},
    {SQLITE_DROP_VTABLE, Who::Administrator, kStructureRefusal},
    {SQLITE_ALTER_TABLE, Who::Administrator, kStructureRefusal},
    {SQLITE_REINDEX, Who::Administrator, kStructureRefusal},
    {SQLITE_ANALYZE, Who::Administrator, kStructureRefusal},
    {SQLITE_CREATE_TEMP_TABLE, Who::Nobody, kTemporaryRefusal},
    {SQLITE_CREATE_TEMP_INDEX, Who::Nobody, kTemporaryRefusal},
    {SQLITE_CREATE_TEMP_TRIGGER, Who::Nobody, kTemporaryRefusal},
    {SQLITE_CREATE_TEMP_VIEW, Who::Nobody, kTemporaryRefusal},
    {SQLITE_DROP_TEMP_TABLE, Who::Nobody, kTemporaryRefusal},
    {SQLITE_DROP_TEMP_INDEX, Who::Nobody, kTemporaryRefusal},
    {SQLITE_DROP_TEMP_TRIGGER, Who::Nobody, kTemporaryRefusal},
    {SQLITE_DROP_TEMP_VIEW, Who::Nobody, kTemporaryRefusal},
};

// Tables only the administrator role writes (a name ending in '*' is a prefix).
struct TableRule {
    const char* table;
    Who who;
};

// Tables without an entry may be written by every role. The administrator must pass "sqlite_*"
// because SQLite also asks about writes to its schema table while it runs CREATE or DROP; refusing
// those would block the structure changes that kStatementRules allows.
const TableRule kTableRules[] = {
    {"Operator", Who::Administrator}, {"Role", Who::Administrator}, {"OperatorClass", Who::Administrator},
    {"domain", Who::Administrator},   {"qv_*", Who::Administrator},  // the server's own tables
    {"sqlite_*", Who::Administrator},                                // SQLite's own: the schema, the identity counters
};

// Columns updated under another rule than their table's.
struct ColumnRule {
    const char* table;
    const char* column;  // "*": every column
    Who who;
    // Compared exactly, case included, with the trigger name the authorizer reports; nullptr means
    // that no trigger is exempt.
    const char* allowedInTrigger;  // the server's trigger that may update it all the same, if any
};

// Consulted before kTableRules, and the first match settles the step. A desk may therefore update
// domain.youtusignature although domain belongs to the administrator. SQLite asks once per updated
// column, so adding another domain column to the same UPDATE still gets it refused.
const ColumnRule kColumnRules[] = {
    // Every desk renews the face-service signature at start-up, whatever its role.
    {"domain", "youtusignature", Who::Everyone, nullptr},
    {"domain", "youtuexpirestime", Who::Everyone, nullptr},
    // Audit rows name who wrote them: the server stamps that, nobody changes it.
    {"syslog", "masteraccount", Who::Nobody, kSyslogStampTrigger},
    {"syslog", "mastername", Who::Nobody, kSyslogStampTrigger},
};

// Pragmas a session may run: schema descriptions, and reading (never setting)
// the connection's durability settings.
const char* const kSchemaPragmas[] = {"table_info", "table_xinfo", "index_list",
                                      "index_info", "index_xinfo", "foreign_key_list"};
const char* const kReadablePragmas[] = {"journal_mode", "synchronous", "foreign_keys"};

const char* const kRefusedFunctions[] = {"load_extension"};

// The statements of PostgreSQL a session may run, by their first words; what each
// role may do with them its privileges decide. Its other commands are refused; a
// word that starts none is left to PostgreSQL to answer as a syntax error.
const char* const kPostgresStatements[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH", "TRUNCATE"};
// A verb and the words that may follow it directly. Only that second word is compared, so anything
// standing between verb and object needs an entry of its own.
struct StructureStatement {
    const char* verb;
    std::initializer_list<const char*> objects;
};
// UNIQUE is listed as an object because in CREATE UNIQUE INDEX it is the second word. A match lets
// the statement go on whatever the caller's role; the database's privileges then decide.
const StructureStatement kPostgresStructure[] = {
    {"CREATE", {"TABLE", "INDEX", "UNIQUE", "VIEW"}},
    {"DROP", {"TABLE", "INDEX", "VIEW"}},
    {"ALTER", {"TABLE"}},
};
// CREATE, DROP and ALTER are repeated here so that forms which kPostgresStructure does not list,
// such as CREATE FUNCTION, end in a refusal instead of passing as unknown words.
const char* const kPostgresCommands[] = {
    "ALTER",      "ANALYZE", "CALL",  "CHECKPOINT", "CLOSE",   "CLUSTER",  "COMMENT", "COPY",    "CREATE",
    "DEALLOCATE", "DECLARE", "DO",    "DROP",       "EXPLAIN", "FETCH",    "GRANT",   "IMPORT",  "LISTEN",
    "LOAD",       "LOCK",    "MOVE",  "NOTIFY",     "PREPARE", "REASSIGN", "REFRESH", "REINDEX", "REVOKE",
    "SECURITY",   "SHOW",    "TABLE", "UNLISTEN",   "VACUUM",  "VALUES",
};
const char* const kTransactionWords[] = {"BEGIN",   "COMMIT", "ROLLBACK", "SAVE", "SAVEPOINT",
                                         "RELEASE", "START",  "END",      "ABORT"};
const char* const kSettingWords[] = {"SET", "RESET", "DISCARD"};
// Looked for directly after CREATE.
const char* const kTemporaryWords[] = {"TEMP", "TEMPORARY", "LOCAL", "GLOBAL", "UNLOGGED"};
// Functions a PostgreSQL session may not call: the connection's settings and locks,
// the server's files and large objects, other databases, and queries given as text.
const char* const kRefusedPostgresFunctions[] = {"set_config", "loread", "lowrite"};
// A prefix refuses its whole family, harmless members such as pg_typeof included.
const char* const kRefusedPostgresPrefixes[] = {"pg_", "lo_", "dblink"};

bool isAnyWord(const sql::Token& token, std::span<const char* const> words) {
    for (const char* w : words)
        if (token.isWord(w)) return true;
    return false;
}

std::optional<std::string> judgePostgresFunction(const sql::Token& name) {
    const std::string function = name.value();
    // Searched for anywhere in the name, since PostgreSQL has both query_to_xml and
    // query_to_xml_and_xmlschema.
    bool refused = function.find("_to_xml") != std::string::npos;
    for (const char* f : kRefusedPostgresFunctions) refused = refused || sql::equalsIgnoreCase(f, function);
    for (const char* p : kRefusedPostgresPrefixes) refused = refused || startsWithIgnoreCase(function, p);
    if (!refused) return std::nullopt;
    return "this session may not call " + function +
           "(): it reaches the connection's settings or locks, the server's files or other queries";
}

// The order of the checks matters: plain statements leave first, transaction, setting and
// temporary words get their own reasons, allowed structure changes pass, and what remains of the
// known commands is refused.
std::optional<std::string> judgePostgresStatementWords(std::span<const sql::Token> statement) {
    // A query may be wrapped in parentheses: for "((SELECT 1))" first becomes 2 and SELECT is
    // judged.
    size_t first = 0;
    while (first < statement.size() && statement[first].isPunctuation('(')) ++first;
    // Nothing but opening parentheses, or no tokens: there is no verb to judge.
    if (first == statement.size()) return std::nullopt;
    const sql::Token& verb = statement[first];
    if (isAnyWord(verb, kPostgresStatements)) return std::nullopt;
    if (isAnyWord(verb, kTransactionWords)) return std::string(kTransactionRefusal);
    if (isAnyWord(verb, kSettingWords))
        return std::string("this session may not change the connection's settings: the connection is shared");
    // Null when the verb is the last token, as in a bare VACUUM; the uses below test it first.
    const sql::Token* object = first + 1 < statement.size() ? &statement[first + 1] : nullptr;
    // Without this, CREATE TEMP TABLE would still be refused further down, but with the general
    // message instead of the reason.
    if (verb.isWord("CREATE") && object && isAnyWord(*object, kTemporaryWords)) return std::string(kTemporaryRefusal);
    for (const StructureStatement& rule : kPostgresStructure) {
        if (!verb.isWord(rule.verb) || !object) continue;
        for (const char* o : rule.objects)
            if (object->isWord(o)) return std::nullopt;
    }
    if (!isAnyWord(verb, kPostgresCommands)) return std::nullopt;
    // CREATE FUNCTION f gives "this session may not run CREATE FUNCTION statements"; a second
    // token that is not an identifier is left out of the message.
    return "this session may not run " + sql::toUpperAscii(verb.text) +
           (object && object->kind == sql::TokenKind::Identifier ? " " + sql::toUpperAscii(object->text) : "") +
           " statements";
}

// For "qv_*" the star is cut off and "qv_" compared with the start of the table name; a pattern
// without a star must equal the whole name. Both ignore case.
bool matchesTable(const char* pattern, std::string_view table) {
    const std::string_view p(pattern);
    return p.ends_with('*') ? startsWithIgnoreCase(table, p.substr(0, p.size() - 1)) : sql::equalsIgnoreCase(p, table);
}

bool appliesTo(const ColumnRule& rule, std::string_view table, std::string_view column) {
    return sql::equalsIgnoreCase(rule.table, table) &&
           (std::string_view(rule.column) == "*" || sql::equalsIgnoreCase(rule.column, column));
}

std::optional<std::string> judgeWrite(const Caller& caller, int action, std::string_view table, const char* column,
                                      const char* trigger) {
    const std::string refusal = "only the administrator role may change table " + std::string(table);
    // Column rules apply to updates alone. Inserting or deleting a syslog row goes on to the table
    // rules, which do not list syslog.
    if (action == SQLITE_UPDATE && column) {
        for (const ColumnRule& rule : kColumnRules) {
            if (!appliesTo(rule, table, column)) continue;
            if (may(rule.who, caller)) return std::nullopt;
            // An update of syslog.masteraccount made by the stamping trigger passes here, while
            // the same update written by the session, even an administrator's, reaches the
            // refusal.
            if (rule.allowedInTrigger && trigger && std::string_view(trigger) == rule.allowedInTrigger)
                return std::nullopt;
            return "no session may change " + std::string(table) + "." + column + ": the server writes it";
        }
    }
    for (const TableRule& rule : kTableRules)
        if (matchesTable(rule.table, table)) return may(rule.who, caller) ? std::nullopt : std::optional(refusal);
    return std::nullopt;
}

std::optional<std::string> judgePragma(const char* pragma, const char* value) {
    const std::string_view name(pragma ? pragma : "");
    for (const char* p : kSchemaPragmas)
        if (sql::equalsIgnoreCase(p, name)) return std::nullopt;
    if (!value)
        for (const char* p : kReadablePragmas)
            if (sql::equalsIgnoreCase(p, name)) return std::nullopt;
    return "this session may not run PRAGMA " + std::string(name) + (value ? "=" + std::string(value) : "") +
           ": it would change the shared connection or the database's durability";
}

}  // namespace

std::optional<std::string> judge(const Caller& caller, int action, const char* first, const char* second,
                                 const char* trigger) {
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // For these codes SQLite passes the table first and, for an UPDATE, the column second.
        return judgeWrite(caller, action, first ? first : "", second, trigger);
    case SQLITE_PRAGMA:
        return judgePragma(first, second);
    // SQLite passes the function's name as the second argument here, not the first.
    case SQLITE_FUNCTION:
        for (const char* f : kRefusedFunctions)
            if (second && sql::equalsIgnoreCase(f, second)) return "this session may not load extensions";
        return std::nullopt;
    default:
        break;
    }
    for (const StatementRule& rule : kStatementRules) {
        if (rule.action != action) continue;
        if (may(rule.who, caller)) return std::nullopt;
        return std::string(rule.refusal);
    }
    return std::nullopt;
}

std::optional<std::string> judgePostgresStatement(std::span<const sql::Token> statement) {
    if (auto refusal = judgePostgresStatementWords(statement)) return refusal;
    // Writing the bound as i + 1 keeps an empty span from wrapping the unsigned size. In
    // pg_catalog.set_config(...) the name next to the parenthesis is set_config, so a schema
    // prefix does not hide the call.
    for (size_t i = 0; i + 1 < statement.size(); ++i)
        if (statement[i].isName() && statement[i + 1].isPunctuation('('))
            if (auto refusal = judgePostgresFunction(statement[i])) return refusal;
    return std::nullopt;
}

// Reads the same action codes and table argument as judge(), but reports an effect instead of a
// permission; a step without a table name counts as no change.
bool changesOperators(int action, const char* table) {
    return (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && table &&
           (sql::equalsIgnoreCase(table, "Operator") || sql::equalsIgnoreCase(table, "qv_account"));
}

}  // namespace quorvel::server
