#include "sql/QueryRewriter.h"

#include "common/SqlQuote.h"
#include "sql/AsciiCase.h"
#include "sql/DatePart.h"
#include "sql/DayComparison.h"
#include "sql/TokenNesting.h"
#include "sql/TranslateError.h"
#include "sql/UnsupportedConstructs.h"

#include <algorithm>
#include <optional>
#include <string>

namespace quorvel::sql {
namespace {

bool isAllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Tokens written without a blank between them must not fuse once their
// neighbours change: "select top(1)Name" loses the ')', "[a][b]" becomes
// two "quoted" names and N'a'N'b' two plain literals.
bool mustSeparate(char last, char first) {
    return (isWordChar(last) && isWordChar(first)) || (last == '\'' && first == '\'') || (last == '"' && first == '"');
}

// What one parenthesis level has seen; its TOP becomes a LIMIT at its end.
struct SelectScope {
    std::optional<std::string> limit;
    int selects = 0;
    bool setOperator = false;
    bool fromList = false;  // between FROM and the clause after it, where commas separate table sources
};

// Words that end a FROM list at its own parenthesis level. ON does not: a comma after
// its condition starts the next table source.
bool endsFromList(const Token& token) {
    for (const char* word : {"WHERE", "GROUP", "HAVING", "ORDER", "SELECT", "UNION", "EXCEPT", "INTERSECT"})
        if (token.isWord(word)) return true;
    return false;
}

class Rewriter {
public:
    Rewriter(std::span<const Token> tokens, Dialect dialect) : in_(tokens), parentheses_(tokens), dialect_(dialect) {}

    std::string run() {
        rewriteScope(0, in_.size());
        return std::move(out_);
    }

private:
    // Rewrites in_[begin, end), a range with balanced parentheses, as one select scope;
    // `tableList` when the parentheses stand where a table does (a subquery or a join list).
    void rewriteScope(size_t begin, size_t end, bool tableList = false) {
        SelectScope scope;
        scope.fromList = tableList;
        for (size_t i = begin; i < end;) i = rewriteAt(i, scope);
        if (!scope.limit) return;
        // A LIMIT at the end would cut the whole compound; SQL Server's TOP cuts only its own select.
        if (scope.selects > 1 || scope.setOperator)
            throw TranslateError::unsupported("TOP with UNION/EXCEPT/INTERSECT");
        emit("LIMIT", Spacing::Blank);
        emit(*scope.limit, Spacing::Blank);
    }

    // Appends text as a token written after `before`, keeping the caller's line layout.
    void emit(std::string_view text, Spacing before) {
        if (!out_.empty()) {
            if (before == Spacing::NewLine)
                out_ += '\n';
            else if (before == Spacing::Blank || mustSeparate(out_.back(), text.front()))
                out_ += ' ';
        }
        out_ += text;
    }
    void emit(const Token& token) { emit(token.text, token.before); }

    // Rewrites the construct starting at i; returns the index after it.
    size_t rewriteAt(size_t i, SelectScope& scope) {
        rejectUnsupportedConstruct(in_, parentheses_, i);
        const Token& token = in_[i];
        if (token.isPunctuation('(')) {
            const size_t close = parentheses_.closing(i);
            emit(token);
            rewriteScope(i + 1, close, i > 0 && isTableSourcePosition(in_[i - 1], scope));
            emit(in_[close]);
            return close + 1;
        }
        if (token.isWord("FROM")) scope.fromList = true;
        if (endsFromList(token)) scope.fromList = false;
        if (token.isWord("SELECT")) return rewriteSelectHead(i, scope);
        if (token.isWord("TOP")) throw TranslateError::unsupported("TOP outside SELECT");
        if (token.isWord("UNION") || token.isWord("EXCEPT") || token.isWord("INTERSECT")) scope.setOperator = true;
        if (dialect_ == Dialect::Postgres) {
            // SQL Server's (and SQLite's) common table expressions may refer to themselves unannounced.
            if (token.isWord("WITH") && (i == 0 || in_[i - 1].isWord("AS")) && i + 1 < in_.size() &&
                in_[i + 1].isName() && !in_[i + 1].isWord("RECURSIVE")) {
                emit(token);
                emit("RECURSIVE", Spacing::Blank);
                return i + 1;
            }
            if (token.isWord("LIKE")) return emitCaseInsensitiveLike(i, false);
            if (token.isWord("NOT") && i + 1 < in_.size() && in_[i + 1].isWord("LIKE"))
                return emitCaseInsensitiveLike(i, true);
        }
        if (token.kind == TokenKind::Identifier && i + 1 < in_.size() && in_[i + 1].isPunctuation('(')) {
            // SQL Server's scalar functions are no tables; SQLite would read this as one of its
            // table-valued functions, and the rewritten date functions not at all.
            if (i > 0 && isTableSourcePosition(in_[i - 1], scope))
                throw TranslateError::unsupported("function call as a table source");
            if (auto next = rewriteFunctionCall(i)) return *next;
        }
        emitTranslated(token);
        return i + 1;
    }

    // PostgreSQL's LIKE refuses the text columns' case-blind collation; a deterministic
    // collation with ILIKE matches as SQL Server's LIKE does, ignoring case. The
    // explicit collation of the left operand decides the whole comparison.
    size_t emitCaseInsensitiveLike(size_t i, bool negated) {
        emit("COLLATE", Spacing::Blank);
        emit("\"C\"", Spacing::Blank);
        if (negated) emit("NOT", Spacing::Blank);
        emit("ILIKE", Spacing::Blank);
        return i + (negated ? 2 : 1);
    }

    static bool isTableSourcePosition(const Token& previous, const SelectScope& scope) {
        return previous.isWord("FROM") || previous.isWord("JOIN") ||
               (scope.fromList && (previous.isPunctuation(',') || previous.isPunctuation('(')));
    }

    void emitTranslated(const Token& token) {
        switch (token.kind) {
        case TokenKind::QuotedIdentifier:
            return emit(quoteName(token.value(), dialect_), token.before);
        case TokenKind::String:
        case TokenKind::NString:
            // SQLite text is always Unicode, so N'' is plain ''.
            return emit(quoteLiteral(token.value()), token.before);
        default:
            return emit(token);
        }
    }

    // SELECT [DISTINCT|ALL] [TOP n | TOP (n)]: keeps the keywords and records n as the scope's limit.
    size_t rewriteSelectHead(size_t i, SelectScope& scope) {
        ++scope.selects;
        emit(in_[i++]);
        if (i < in_.size() && (in_[i].isWord("DISTINCT") || in_[i].isWord("ALL"))) emit(in_[i++]);
        if (i >= in_.size() || !in_[i].isWord("TOP")) return i;

        const bool parenthesised = ++i < in_.size() && in_[i].isPunctuation('(');
        if (parenthesised) ++i;
        if (i >= in_.size() || in_[i].kind != TokenKind::Number || !isAllDigits(in_[i].text)) {
            throw TranslateError::unsupported("TOP without a whole number");
        }
        scope.limit = std::string(in_[i++].text);
        if (parenthesised && (i >= in_.size() || !in_[i++].isPunctuation(')'))) {
            throw TranslateError::unsupported("TOP (expression)");
        }
        if (i < in_.size() && in_[i].isWord("PERCENT")) throw TranslateError::unsupported("TOP ... PERCENT");
        if (i < in_.size() && in_[i].isWord("WITH")) throw TranslateError::unsupported("TOP ... WITH TIES");
        return i;
    }

    // Rewrites name(...) where SQLite spells or behaves differently; nullopt leaves the call as written.
    std::optional<size_t> rewriteFunctionCall(size_t nameIndex) {
        const Token& name = in_[nameIndex];
        if (name.isWord("ISNULL")) {
            // SQLite reads ISNULL as the postfix "IS NULL" operator; PostgreSQL knows only COALESCE.
            emit(dialect_ == Dialect::Sqlite ? "ifnull" : "coalesce", name.before);
            return nameIndex + 1;
        }
        if (const auto day = dayComparisonAt(in_, parentheses_, nameIndex)) return emitDayRange(nameIndex, *day);
        const bool takesDatePart = name.isWord("DATEDIFF") || name.isWord("DATEADD") || name.isWord("DATEPART");
        // Date-time results carry SQLite's QDT collation so comparing them with text
        // literals compares instants rather than spellings; PostgreSQL's are timestamps.
        const bool returnsDateTime =
            dialect_ == Dialect::Sqlite && (name.isWord("DATEADD") || name.isWord("GETDATE"));
        if (!takesDatePart && !returnsDateTime) return std::nullopt;

        const size_t open = nameIndex + 1;
        const size_t close = parentheses_.closing(open);
        if (returnsDateTime) {
            rejectWhereNoExpressionFits(nameIndex, close);
            emit("(", name.before);
        }
        emit(name.text, returnsDateTime ? Spacing::None : name.before);
        emit(in_[open]);
        size_t argsBegin = open + 1;
        if (takesDatePart) {
            emitDatePart(name, argsBegin, close);
            ++argsBegin;
        }
        rewriteScope(argsBegin, close);
        emit(in_[close]);
        if (returnsDateTime) {
            emit("COLLATE", Spacing::Blank);
            emit("QDT", Spacing::Blank);
            emit(")", Spacing::None);
        }
        return close + 1;
    }

    // ( column COLLATE QDT >= qv_day_start(from) AND column COLLATE QDT < qv_day_start(until) ):
    // the collation compares instants, as DATEDIFF does, and matches the date columns' indexes.
    size_t emitDayRange(size_t nameIndex, const DayComparison& day) {
        emit("(", in_[nameIndex].before);
        const auto bound = [&](const char* op, int days) {
            for (size_t i = day.columnBegin; i < day.columnEnd; ++i) emitTranslated(in_[i]);
            if (dialect_ == Dialect::Sqlite) {
                emit("COLLATE", Spacing::Blank);
                emit("QDT", Spacing::Blank);
            }
            emit(op, Spacing::Blank);
            emit("qv_day_start(" + std::to_string(days) + ")", Spacing::Blank);
        };
        if (day.from) bound(">=", *day.from);
        if (day.from && day.until) emit("AND", Spacing::Blank);
        if (day.until) bound("<", *day.until);
        emit(")", Spacing::None);
        return day.end;
    }

    // A date-time result is rewritten as a parenthesised expression, which SQLite takes
    // wherever a value goes, but not after a qualifier nor before a window clause.
    void rejectWhereNoExpressionFits(size_t nameIndex, size_t close) {
        const std::string name = toUpperAscii(in_[nameIndex].text);
        if (nameIndex > 0 && in_[nameIndex - 1].isPunctuation('.'))
            throw TranslateError::unsupported(name + " with a qualifier");
        if (close + 1 < in_.size() && (in_[close + 1].isWord("OVER") || in_[close + 1].isWord("FILTER")))
            throw TranslateError::unsupported(name + " as a window function");
    }

    // SQL Server takes the date part as a bare word before the next argument; the
    // SQLite functions take it as text.
    void emitDatePart(const Token& function, size_t partIndex, size_t close) {
        const Token& part = in_[partIndex];
        const auto parsed = part.kind == TokenKind::Identifier ? parseDatePart(part.text) : std::nullopt;
        if (!parsed || partIndex + 1 >= close || !in_[partIndex + 1].isPunctuation(','))
            throw TranslateError::unsupported(toUpperAscii(function.text) + " date part " + std::string(part.text));
        emit(quoteLiteral(std::string(datePartName(*parsed))), part.before);
    }

    std::span<const Token> in_;
    Parentheses parentheses_;
    Dialect dialect_;
    std::string out_;
};

}  // namespace

std::string rewriteQuery(std::span<const Token> statement, Dialect dialect) {
    return Rewriter(statement, dialect).run();
}

}  // namespace quorvel::sql
