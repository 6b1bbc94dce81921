#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::sql {

enum class TokenKind {
    Identifier,        // bare word, keyword or name; may hold non-ASCII (e.g. Chinese) letters
    QuotedIdentifier,  // [name] or "name"
    String,            // 'text'
    NString,           // N'text'
    Number,
    Variable,     // @name or @@name
    Operator,     // = <> != <= >= !< !> + - * / % & | ^ ~ ! < >
    Punctuation,  // ( ) , ; .
    Placeholder,  // ? : a parameter the server binds; only where the server builds the text itself
};

// Whether '?' is a bound parameter. Text from desks never has one: a '?' there would
// silently read as NULL, so it is refused.
enum class Placeholders { Refused, Allowed };

// What separated a token from the one before it; comments count as blanks.
// Kept so the translated text keeps the caller's line layout.
enum class Spacing { None, Blank, NewLine };

// A token is a view into the text it was read from, which must outlive it.
struct Token {
    TokenKind kind;
    Spacing before = Spacing::None;
    std::string_view text;  // exactly as written

    // The name or literal content with quoting removed; the text itself for unquoted kinds.
    std::string value() const;
    // True for a bare word equal to `word` ignoring ASCII case; quoted names never match keywords.
    bool isWord(std::string_view word) const;
    bool isPunctuation(char c) const;
    bool isName() const { return kind == TokenKind::Identifier || kind == TokenKind::QuotedIdentifier; }
    bool isStringLiteral() const { return kind == TokenKind::String || kind == TokenKind::NString; }
};

// Splits SQL Server text into tokens, dropping comments.
// Throws TranslateError on unterminated literals, names or comments, on characters SQL Server text cannot hold,
// and on text beyond the bounds of InputLimits.h.
std::vector<Token> tokenize(std::string_view text, Placeholders placeholders = Placeholders::Refused);

}  // namespace quorvel::sql
