#include "fuzz/TranslationCheck.h"

#include "sql/SqliteFunctions.h"
#include "sql/Tokenizer.h"
#include "sql/TranslateError.h"
#include "sql/Translator.h"

#include <algorithm>
#include <stdexcept>

namespace quorvel::fuzz {
namespace {

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
}

// SQLite's messages for text it cannot read at all, as opposed to names it does not know.
bool isSyntaxError(std::string_view message) {
    return message.find("syntax error") != std::string_view::npos ||
           message.find("unrecognized token") != std::string_view::npos ||
           message.find("incomplete input") != std::string_view::npos;
}

// The statements of `text` as SQLite's own reader ends them: at each ';' after which
// the text so far is complete (so not one inside a literal, a comment or a trigger body).
std::vector<std::string_view> sqliteStatements(std::string_view text) {
    std::vector<std::string_view> statements;
    size_t start = 0;
    for (size_t end = text.find(';'); end != std::string_view::npos; end = text.find(';', end + 1)) {
        const std::string candidate(text.substr(start, end + 1 - start));
        if (!sqlite3_complete(candidate.c_str())) continue;
        statements.push_back(text.substr(start, end + 1 - start));
        start = end + 1;
    }
    if (!isBlank(text.substr(start))) statements.push_back(text.substr(start));
    return statements;
}

// True when the text holds nothing but statement separators.
bool holdsNoStatement(std::string_view sqlServerText) {
    const auto tokens = sql::tokenize(sqlServerText);
    return std::all_of(tokens.begin(), tokens.end(), [](const sql::Token& t) { return t.isPunctuation(';'); });
}

// SQL Server nests block comments and SQLite does not: where one opens inside another,
// the two read different statements out of the same text.
bool mayNestComments(std::string_view text) {
    for (size_t open = text.find("/*"); open != std::string_view::npos;) {
        const size_t close = text.find("*/", open + 2);
        const size_t next = text.find("/*", open + 2);
        if (next != std::string_view::npos && (close == std::string_view::npos || next < close)) return true;
        if (close == std::string_view::npos) return false;
        open = text.find("/*", close + 2);
    }
    return false;
}

}  // namespace

TranslationCheck::TranslationCheck() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("cannot open an in-memory database");
    sql::registerSqlServerFunctions(db_);
}

TranslationCheck::~TranslationCheck() { sqlite3_close(db_); }

std::optional<std::string> TranslationCheck::check(std::string_view sqlServerText, Source source) {
    std::vector<std::string> translated;
    try {
        translated = sql::translate(sqlServerText).statements;
    } catch (const sql::TranslateError& e) {
        if (source == Source::Desk) return std::string("refused: ") + e.what();
        return std::nullopt;
    }
    return judge(sqlServerText, translated, source);
}

std::optional<std::string> TranslationCheck::judge(std::string_view sqlServerText,
                                                   const std::vector<std::string>& translated, Source source) {
    if (translated.empty() && !holdsNoStatement(sqlServerText)) return "no statement from text that holds one";
    const bool mustParse = source == Source::Desk || (parsesAsGiven(sqlServerText) && !mayNestComments(sqlServerText));
    for (const std::string& statement : translated) {
        if (isBlank(statement)) return "an empty statement";
        if (sqliteStatements(statement).size() != 1) return "more than one SQLite statement in: " + statement;
        const Prepared prepared = prepare(statement);
        if (prepared.empty) return "a statement SQLite finds empty: " + statement;
        if (mustParse && !prepared.parsed)
            return "SQLite cannot parse the translation: " + prepared.error + " in " + statement;
    }
    return std::nullopt;
}

TranslationCheck::Prepared TranslationCheck::prepare(std::string_view sqliteText) {
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sqliteText.data(), static_cast<int>(sqliteText.size()), &statement, nullptr);
    Prepared prepared{true, false, ""};
    if (rc != SQLITE_OK) {
        prepared.error = sqlite3_errmsg(db_);
        prepared.parsed = !isSyntaxError(prepared.error);
    } else {
        prepared.empty = statement == nullptr;
    }
    sqlite3_finalize(statement);
    return prepared;
}

// Whether SQLite reads every statement of the text without a syntax error, as if it
// were SQLite's own dialect; SQL Server's own forms (TOP, N'', ...) make it false.
bool TranslationCheck::parsesAsGiven(std::string_view sqlServerText) {
    const auto statements = sqliteStatements(sqlServerText);
    return std::all_of(statements.begin(), statements.end(),
                       [this](std::string_view statement) { return prepare(statement).parsed; });
}

}  // namespace quorvel::fuzz
