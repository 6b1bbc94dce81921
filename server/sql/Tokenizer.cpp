/*
 * Cuts SQL text into classified tokens and recovers the plain content of quoted ones. The lexer
 * alternates between skipping blanks and comments, whose width it stores on the following token,
 * and reading one token chosen by its first characters. Size, token count and nesting are limited
 * along the way, so later stages work on bounded input. Tokens are views into the source text with
 * quotes and prefixes intact; their value is unquoted on request.
 */
#include "sql/Tokenizer.h"

#include "sql/AsciiCase.h"
#include "sql/InputLimits.h"
#include "sql/TranslateError.h"

#include <array>
#include <string>

namespace quorvel::sql {

namespace {

// The content between the opening character and `close`, where a doubled `close` stands for itself.
std::string unquoted(std::string_view quoted, char close) {
    // Needs both delimiters present, or the size minus 2 would underflow. For 'it''s' the loop
    // covers indexes 1 to 5: at 3 it appends the quote and steps over its twin at 4, giving it's.
    // An opening '[' is not special inside a name.
    std::string content;
    content.reserve(quoted.size() - 2);
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        content += quoted[i];
        if (quoted[i] == close) ++i;
    }
    return content;
}

}  // namespace

std::string Token::value() const {
    switch (kind) {
    case TokenKind::String:
        return unquoted(text, '\'');
    case TokenKind::NString:
        return unquoted(text.substr(1), '\'');
    case TokenKind::QuotedIdentifier:
        return unquoted(text, text.front() == '[' ? ']' : '"');
    default:
        return std::string(text);
    }
}

// Quoted names have another kind, so [select] is not taken for the keyword.
bool Token::isWord(std::string_view word) const {
    return kind == TokenKind::Identifier && equalsIgnoreCase(text, word);
}

bool Token::isPunctuation(char c) const { return kind == TokenKind::Punctuation && text.size() == 1 && text[0] == c; }

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes >= 0x80 are parts of UTF-8 sequences; treating them as letters lets
// Chinese names and aliases through, just as SQLite's own tokenizer does.
bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool isIdentifierPart(char c) { return isIdentifierStart(c) || isDigit(c) || c == '$'; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Tried before the single characters; otherwise "<=" would come out as '<' and '='.
constexpr std::array<std::string_view, 6> kTwoCharOperators = {"<>", "!=", "<=", ">=", "!<", "!>"};
constexpr std::string_view kOneCharOperators = "=<>+-*/%&|^~!";
constexpr std::string_view kPunctuation = "(),;.";

class Lexer {
public:
    Lexer(std::string_view text, Placeholders placeholders) : text_(text), placeholders_(placeholders) {}

    std::vector<Token> run() {
        if (text_.size() > kMaxSqlBytes)
            throw TranslateError::tooLarge("text longer than " + std::to_string(kMaxSqlBytes) + " bytes");
        // SQLite stops reading at a NUL, so one inside a literal or comment would cut the statement short.
        if (text_.find('\0') != std::string_view::npos) throw TranslateError::unsupported("NUL character");
        std::vector<Token> tokens;
        while (true) {
            Spacing spacing = skipBlanksAndComments();
            if (pos_ >= text_.size()) return tokens;
            // Tested once another token is known to follow, so a text with exactly the maximum
            // passes, trailing blanks and comments included.
            if (tokens.size() == kMaxSqlTokens)
                throw TranslateError::tooLarge("more than " + std::to_string(kMaxSqlTokens) + " tokens");
            Token token = next();
            token.before = spacing;
            countNesting(token);
            tokens.push_back(token);
        }
    }

private:
    // Later stages walk nested scopes by recursion; bounding the depth here bounds their stack.
    void countNesting(const Token& token) {
        if (token.isPunctuation('(') && ++depth_ > kMaxSqlNesting)
            throw TranslateError::tooLarge("parentheses nested deeper than " + std::to_string(kMaxSqlNesting) +
                                           " levels");
        // A stray ')' leaves the depth at zero instead of driving it negative, which would let
        // later text nest deeper than the limit. Pairing is not judged here; the parenthesis
        // matching that runs on the tokens does that.
        if (token.isPunctuation(')') && depth_ > 0) --depth_;
    }

    // Since run() refuses NUL characters, '\0' here can mean nothing but the end of the text.
    // Scans such as the digit loop therefore stop without a bounds check of their own.
    char peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

    Spacing skipBlanksAndComments() {
        Spacing spacing = Spacing::None;
        auto widen = [&spacing](Spacing s) {
            if (s > spacing) spacing = s;
        };
        while (pos_ < text_.size()) {
            if (isBlank(peek())) {
                widen(peek() == '\n' ? Spacing::NewLine : Spacing::Blank);
                ++pos_;
            } else if (peek() == '-' && peek(1) == '-') {
                // A line comment ends at the line break, which the loop then records.
                while (pos_ < text_.size() && peek() != '\n') ++pos_;
                widen(Spacing::Blank);
            } else if (peek() == '/' && peek(1) == '*') {
                skipBlockComment();
                widen(Spacing::Blank);
            } else {
                break;
            }
        }
        return spacing;
    }

    // SQL Server block comments nest.
    void skipBlockComment() {
        int depth = 0;
        do {
            if (pos_ >= text_.size()) throw TranslateError::malformed("unterminated /* comment");
            if (peek() == '/' && peek(1) == '*') {
                ++depth;
                pos_ += 2;
            } else if (peek() == '*' && peek(1) == '/') {
                --depth;
                pos_ += 2;
            } else {
                ++pos_;
            }
        } while (depth > 0);
    }

    Token next() {
        const char c = peek();
        // Must come before the identifier test, which would otherwise take the N as a name and
        // leave a plain literal behind it.
        if ((c == 'N' || c == 'n') && peek(1) == '\'') return quoted(TokenKind::NString, 1, '\'', "string literal");
        if (c == '\'') return quoted(TokenKind::String, 0, '\'', "string literal");
        if (c == '[') return quoted(TokenKind::QuotedIdentifier, 0, ']', "[name]");
        if (c == '"') return quoted(TokenKind::QuotedIdentifier, 0, '"', "\"name\"");
        // A dot directly before a digit starts a number, so .5 is one token; other dots fall
        // through to punctuation.
        if (isDigit(c) || (c == '.' && isDigit(peek(1)))) return number();
        if (isIdentifierStart(c)) return word(TokenKind::Identifier, 0);
        if (c == '@') return variable();
        for (std::string_view op : kTwoCharOperators) {
            if (text_.substr(pos_, 2) == op) return take(TokenKind::Operator, 2);
        }
        if (kOneCharOperators.find(c) != std::string_view::npos) return take(TokenKind::Operator, 1);
        if (kPunctuation.find(c) != std::string_view::npos) return take(TokenKind::Punctuation, 1);
        if (c == '?' && placeholders_ == Placeholders::Allowed) return take(TokenKind::Placeholder, 1);
        // Bytes from 0x80 up were already taken as identifier starts, so the single byte quoted
        // here is a whole ASCII character.
        throw TranslateError::unsupported("character '" + std::string(1, c) + "'");
    }

    Token take(TokenKind kind, size_t length) {
        const Token token{kind, Spacing::None, text_.substr(pos_, length)};
        pos_ += length;
        return token;
    }

    // Reads a literal or name closed by `close`, where a doubled `close` stands for itself.
    Token quoted(TokenKind kind, size_t prefixLength, char close, std::string_view what) {
        const size_t start = pos_;
        // Moves past the prefix and the opening character, so the opening quote is not mistaken
        // for the closing one. In 'it''s' the quote after "it" is followed by another, so both are
        // skipped and reading goes on; an empty '' closes on the first round.
        pos_ += prefixLength + 1;
        while (true) {
            if (pos_ >= text_.size()) throw TranslateError::malformed("unterminated " + std::string(what));
            if (text_[pos_++] != close) continue;
            if (peek() != close) break;
            ++pos_;
        }
        return Token{kind, Spacing::None, text_.substr(start, pos_ - start)};
    }

    // Digits, optional fraction, optional exponent.
    Token number() {
        size_t length = 0;
        auto digits = [&] {
            while (isDigit(peek(length))) ++length;
        };
        digits();
        if (peek(length) == '.') {
            ++length;
            digits();
        }
        // An exponent counts only if a digit follows, directly or after a sign. In 1.5e-3 the 'e'
        // is at offset 3, the sign makes the step 2, and the digits end the token at length 6. In
        // 1e the letter is left over and the check below rejects the literal.
        const char afterE = peek(length + 1);
        if ((peek(length) == 'e' || peek(length) == 'E') &&
            (isDigit(afterE) || ((afterE == '+' || afterE == '-') && isDigit(peek(length + 2))))) {
            length += isDigit(afterE) ? 1 : 2;
            digits();
        }
        // Catches 0x... binary literals and the like, which SQLite would read differently.
        // The message names the whole word, so it never ends inside a character.
        if (isIdentifierPart(peek(length))) {
            while (isIdentifierPart(peek(length))) ++length;
            throw TranslateError::unsupported("number literal " + std::string(text_.substr(pos_, length)));
        }
        return take(TokenKind::Number, length);
    }

    // Letters, digits, '_' and '$' after `prefixLength` leading characters.
    Token word(TokenKind kind, size_t prefixLength) {
        size_t length = prefixLength;
        while (isIdentifierPart(peek(length))) ++length;
        return take(kind, length);
    }

    // The leading '@' or '@@' is passed as a prefix because '@' is no identifier character and
    // would stop the scan at once.
    Token variable() { return word(TokenKind::Variable, peek(1) == '@' ? 2 : 1); }

    std::string_view text_;
    Placeholders placeholders_;
    size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

// The returned tokens point into `text`, so the caller must keep that buffer alive and unchanged
// while using them.
std::vector<Token> tokenize(std::string_view text, Placeholders placeholders) {
    return Lexer(text, placeholders).run();
}

}  // namespace quorvel::sql
