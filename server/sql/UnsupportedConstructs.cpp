#include "sql/UnsupportedConstructs.h"

#include "sql/AsciiCase.h"
#include "sql/TokenNesting.h"
#include "sql/TranslateError.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quorvel::sql {
namespace {

constexpr std::array<std::string_view, 7> kRejectedWords = {"CONVERT", "TRY_CONVERT", "EXEC",   "EXECUTE",
                                                            "MERGE",   "PIVOT",       "UNPIVOT"};

// CAST targets whose SQLite conversion matches SQL Server's. Date types, lengths
// (SQLite never truncates) and DECIMAL scales (SQLite never rounds) do not.
constexpr std::array<std::string_view, 7> kCastableTypes = {"INT",     "INTEGER", "BIGINT", "SMALLINT",
                                                            "TINYINT", "FLOAT",   "REAL"};

bool isAnyWord(const Token& token, std::span<const std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return token.isWord(w); });
}

bool followedBy(std::span<const Token> tokens, size_t index, char punctuation) {
    return index + 1 < tokens.size() && tokens[index + 1].isPunctuation(punctuation);
}

// The type word after the AS that sits directly inside CAST( ... ).
const Token* castTarget(std::span<const Token> tokens, const Parentheses& parentheses, size_t castIndex) {
    const size_t open = castIndex + 1;
    const size_t close = parentheses.closing(open);
    for (size_t i = open + 1; i < close; ++i) {
        if (tokens[i].isPunctuation('('))
            i = parentheses.closing(i);
        else if (tokens[i].isWord("AS") && i + 1 < close)
            return &tokens[i + 1];
    }
    return nullptr;
}

void rejectCast(std::span<const Token> tokens, const Parentheses& parentheses, size_t index) {
    const Token* target = castTarget(tokens, parentheses, index);
    if (target == nullptr) throw TranslateError::unsupported("CAST without AS");
    if (!isAnyWord(*target, kCastableTypes)) throw TranslateError::unsupported("CAST AS " + toUpperAscii(target->text));
}

// INTO belongs to INSERT (and SQLite's REPLACE); elsewhere it is SELECT ... INTO or MERGE INTO.
bool isInsertInto(std::span<const Token> tokens, size_t intoIndex) {
    return intoIndex > 0 && (tokens[intoIndex - 1].isWord("INSERT") || tokens[intoIndex - 1].isWord("REPLACE"));
}

}  // namespace

void rejectUnsupportedConstruct(std::span<const Token> tokens, const Parentheses& parentheses, size_t index) {
    const Token& token = tokens[index];
    if (token.kind == TokenKind::Variable) throw TranslateError::unsupported("variable " + std::string(token.text));
    if (token.kind != TokenKind::Identifier) return;

    if (isAnyWord(token, kRejectedWords)) throw TranslateError::unsupported(toUpperAscii(token.text));
    // GO separates batches only when it starts a line; elsewhere it could be a name.
    if (token.isWord("GO") && (index == 0 || token.before == Spacing::NewLine)) {
        throw TranslateError::unsupported("GO batch separator");
    }
    if (token.isWord("WITH") && followedBy(tokens, index, '(')) throw TranslateError::unsupported("WITH (table hint)");
    if (token.isWord("INTO") && !isInsertInto(tokens, index)) throw TranslateError::unsupported("SELECT ... INTO");
    if (token.isWord("CAST") && followedBy(tokens, index, '(')) rejectCast(tokens, parentheses, index);
    // SQL Server reads [...] in a LIKE pattern as a character class; SQLite matches it literally.
    if (token.isWord("LIKE") && index + 1 < tokens.size() && tokens[index + 1].isStringLiteral() &&
        tokens[index + 1].value().find('[') != std::string::npos) {
        throw TranslateError::unsupported("LIKE pattern with [ ]");
    }
}

}  // namespace quorvel::sql
