#include "sql/QueryRewriter.h"

#include "common/SqlQuote.h"
#include "sql/AsciiCase.h"
#include "sql/DatePart.h"
#include "sql/TokenNesting.h"
#include "sql/TranslateError.h"
#include "sql/UnsupportedConstructs.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace quorvel::sql {
namespace {

Token madeToken(TokenKind kind, std::string text, Spacing before) { return Token{kind, text, text, before}; }

bool isAllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What one parenthesis level has seen; its TOP becomes a LIMIT at its end.
struct SelectScope {
    std::optional<std::string> limit;
    int selects = 0;
    bool setOperator = false;
};

class Rewriter {
public:
    explicit Rewriter(std::span<const Token> tokens) : in_(tokens) {}

    std::vector<Token> run() {
        rewriteScope(0, in_.size());
        return std::move(out_);
    }

private:
    // Rewrites in_[begin, end), a range with balanced parentheses, as one select scope.
    void rewriteScope(size_t begin, size_t end) {
        SelectScope scope;
        for (size_t i = begin; i < end;) i = rewriteAt(i, scope);
        if (!scope.limit) return;
        // A LIMIT at the end would cut the whole compound; SQL Server's TOP cuts only its own select.
        if (scope.selects > 1 || scope.setOperator)
            throw TranslateError::unsupported("TOP with UNION/EXCEPT/INTERSECT");
        out_.push_back(madeToken(TokenKind::Identifier, "LIMIT", Spacing::Blank));
        out_.push_back(madeToken(TokenKind::Number, *scope.limit, Spacing::Blank));
    }

    // Rewrites the construct starting at i; returns the index after it.
    size_t rewriteAt(size_t i, SelectScope& scope) {
        rejectUnsupportedConstruct(in_, i);
        const Token& token = in_[i];
        if (token.isPunctuation('(')) {
            const size_t close = closingParen(in_, i);
            out_.push_back(token);
            rewriteScope(i + 1, close);
            out_.push_back(in_[close]);
            return close + 1;
        }
        if (token.isWord("SELECT")) return rewriteSelectHead(i, scope);
        if (token.isWord("TOP")) throw TranslateError::unsupported("TOP outside SELECT");
        if (token.isWord("UNION") || token.isWord("EXCEPT") || token.isWord("INTERSECT")) scope.setOperator = true;
        if (token.kind == TokenKind::Identifier && i + 1 < in_.size() && in_[i + 1].isPunctuation('(')) {
            if (auto next = rewriteFunctionCall(i)) return *next;
        }
        out_.push_back(translated(token));
        return i + 1;
    }

    static Token translated(const Token& token) {
        switch (token.kind) {
        case TokenKind::QuotedIdentifier:
            return Token{token.kind, quoteIdentifier(token.value), token.value, token.before};
        case TokenKind::String:
        case TokenKind::NString:
            // SQLite text is always Unicode, so N'' is plain ''.
            return Token{TokenKind::String, quoteLiteral(token.value), token.value, token.before};
        default:
            return token;
        }
    }

    // SELECT [DISTINCT|ALL] [TOP n | TOP (n)]: keeps the keywords and records n as the scope's limit.
    size_t rewriteSelectHead(size_t i, SelectScope& scope) {
        ++scope.selects;
        out_.push_back(in_[i++]);
        if (i < in_.size() && (in_[i].isWord("DISTINCT") || in_[i].isWord("ALL"))) out_.push_back(in_[i++]);
        if (i >= in_.size() || !in_[i].isWord("TOP")) return i;

        const bool parenthesised = ++i < in_.size() && in_[i].isPunctuation('(');
        if (parenthesised) ++i;
        if (i >= in_.size() || in_[i].kind != TokenKind::Number || !isAllDigits(in_[i].text)) {
            throw TranslateError::unsupported("TOP without a whole number");
        }
        scope.limit = in_[i++].text;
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
            // SQLite reads ISNULL as the postfix "IS NULL" operator.
            out_.push_back(madeToken(TokenKind::Identifier, "ifnull", name.before));
            return nameIndex + 1;
        }
        const bool takesDatePart = name.isWord("DATEDIFF") || name.isWord("DATEADD") || name.isWord("DATEPART");
        // Date-time results carry the QDT collation so comparing them with text
        // literals compares instants rather than spellings.
        const bool returnsDateTime = name.isWord("DATEADD") || name.isWord("GETDATE");
        if (!takesDatePart && !returnsDateTime) return std::nullopt;

        const size_t open = nameIndex + 1;
        const size_t close = closingParen(in_, open);
        if (returnsDateTime) out_.push_back(madeToken(TokenKind::Punctuation, "(", name.before));
        out_.push_back(madeToken(TokenKind::Identifier, name.text, returnsDateTime ? Spacing::None : name.before));
        out_.push_back(in_[open]);
        size_t argsBegin = open + 1;
        if (takesDatePart) out_.push_back(datePartLiteral(name, argsBegin++));
        rewriteScope(argsBegin, close);
        out_.push_back(in_[close]);
        if (returnsDateTime) {
            out_.push_back(madeToken(TokenKind::Identifier, "COLLATE", Spacing::Blank));
            out_.push_back(madeToken(TokenKind::Identifier, "QDT", Spacing::Blank));
            out_.push_back(madeToken(TokenKind::Punctuation, ")", Spacing::None));
        }
        return close + 1;
    }

    // SQL Server takes the date part as a bare word; the SQLite functions take it as text.
    Token datePartLiteral(const Token& function, size_t index) const {
        const Token& part = in_[index];
        const auto parsed = part.kind == TokenKind::Identifier ? parseDatePart(part.text) : std::nullopt;
        if (!parsed) throw TranslateError::unsupported(toUpperAscii(function.text) + " date part " + part.text);
        const std::string name(datePartName(*parsed));
        return Token{TokenKind::String, quoteLiteral(name), name, part.before};
    }

    std::span<const Token> in_;
    std::vector<Token> out_;
};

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

std::string render(const std::vector<Token>& tokens) {
    std::string text;
    for (const Token& token : tokens) {
        if (!text.empty()) {
            if (token.before == Spacing::NewLine)
                text += '\n';
            else if (token.before == Spacing::Blank || mustSeparate(text.back(), token.text.front()))
                text += ' ';
        }
        text += token.text;
    }
    return text;
}

}  // namespace

std::string rewriteQuery(std::span<const Token> statement) { return render(Rewriter(statement).run()); }

}  // namespace quorvel::sql
